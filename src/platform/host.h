// The other face of the in-memory platform: what the window side and the tests use to feed it
// input, to read its pages back and to stand in for the clock. The game itself never includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace platform {

// Pages: width 640, height 480, row after row. Hold pageLock() while reading page 0 from
// another thread; the game's own draws to page 0 take it too.
const Pixel* pagePixels(int page);
std::mutex& pageLock();
uint64_t shownPageVersion();  // grows whenever page 0 changes

// The window side plugs in here; without it the screen lives in memory only.
struct WindowHooks {
    int (*openWindow)(int width, int height) = nullptr;  // 0 on success
    void (*shownPageChanged)() = nullptr;  // called after each change to page 0, on the game thread
};
void setWindowHooks(const WindowHooks& hooks);

// Input as the window side (or a test) reports it.
void postKey(const std::string& text);  // at most 15 queued; a new one pushes out the oldest
void setKeyHeld(int scanCode, bool down);
void releaseAllKeys();
void setMouse(const MouseState& mouse);

// Tests: a clock that moves only when the game waits, and a hook run on every clock read, wait,
// pause and input read, from which a test script applies what is due at the virtual time.
void useVirtualClock(double start);
void useRealClock();
double virtualTime();
void setPollHook(std::function<void()> hook);

// Pictures, for tests: how many handles are live, and a picture's pixels (null for none).
int liveImageCount();
const Pixel* imagePixels(Image image);

// Back to the state of a program that has just started: no screen, no pictures, empty input.
void resetPlatform();

// The name of a program file as a window title: no folder, nothing from the last dot on.
std::string titleFromProgramPath(const std::string& path);

}  // namespace platform
