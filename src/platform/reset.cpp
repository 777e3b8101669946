// Puts the in-memory platform back as a program finds it at start; tests run case after case.
#include "platform/host.h"
#include "platform/screen_state.h"

namespace platform {

void resetPlatform() {
    resetScreen();
    resetImages();
    resetInput();
    resetTiming();
    seedRandom(1);
}

}  // namespace platform
