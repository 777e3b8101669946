// Puts the in-memory platform back as a program finds it at start (testing.h says what is kept);
// tests run case after case.
#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

void resetPlatform() {
    resetScreen();
    resetImages();
    resetPictureFiles();
    resetInput();
    resetTiming();
    resetMoves();
    resetDataFolder();
    resetDataFiles();
    stopWatchingData();
    seedRandom(1);
}

}  // namespace platform
