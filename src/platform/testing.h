// What only tests and checking tools use: a clock that moves when the game waits, a hook on
// every poll, the pictures' pixels, and the reset back to a just-started program. Tests feed
// input through the window side's doors, so that face comes with this one.
#pragma once

#include <functional>

#include "platform/window_side.h"

namespace platform {

// A clock that moves only when the game waits, and a hook run on every clock read, wait,
// pause and input read, from which a test script applies what is due at the virtual time.
void useVirtualClock(double start);
void useRealClock();
double virtualTime();
void setPollHook(std::function<void()> hook);

// Pictures: how many handles are live, and a picture's pixels (null for none).
int liveImageCount();
const Pixel* imagePixels(Image image);

// Whether keyed pictures may be drawn with the processor's wider moves where it has them (the
// default); off, they are drawn as on a processor without, so tests check both ways.
void allowWideMoves(bool allowed);

// Back to the state of a program that has just started: no screen, no pictures, empty input,
// and the data folder not yet looked for.
void resetPlatform();

}  // namespace platform
