// A small linear congruential generator: a 32-bit seed, fifteen bits out per draw.
#include "platform/platform.h"

namespace platform {

namespace {
uint32_t state = 1;
}

void seedRandom(int32_t seed) { state = static_cast<uint32_t>(seed); }

int nextRandom() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace platform
