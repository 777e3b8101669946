// The game's one source of chance.
#include "world/random_source.h"

#include "platform/platform.h"

void seedRandomFromClock() {
    platform::seedRandom(static_cast<int32_t>(static_cast<int64_t>(platform::clockSeconds())));
    platform::nextRandom();
}

double drawRandom() { return platform::nextRandom() / 32768.0; }
