// What a window half of the platform (the desktop one, a browser one) uses: the pages to show,
// the lock and version that say when to show them, and the doors through which it posts input.
// The game itself never includes this.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Pages: width 640, height 480, row after row. Hold pageLock() while reading page 0 from
// another thread; the game's own draws to page 0 take it too.
const Pixel* pagePixels(int page);
std::mutex& pageLock();
uint64_t shownPageVersion();  // grows with every change that may have touched a pixel of page 0
// The rectangles of page 0 touched by the changes after version `since`, appended to `out`
// (they may overlap); the whole page when those changes are too many or too far back to tell.
// Nothing when no pixel changed. Call with pageLock() held, and read the version under it too.
void shownPageChangesSince(uint64_t since, std::vector<Rect>& out);

// The window side plugs in here; without it the screen lives in memory only.
struct WindowHooks {
    int (*openWindow)(int width, int height) = nullptr;  // 0 on success
    // Called after each change to page 0, on the game thread; also after a frame that changed
    // no pixel of it, whose version then stays as it was.
    void (*shownPageChanged)() = nullptr;
};
void setWindowHooks(const WindowHooks& hooks);

// Input as the window side (or a test) reports it.
void postKey(const std::string& text);  // at most 15 queued; a new one pushes out the oldest
void setKeyHeld(int scanCode, bool down);
void releaseAllKeys();
void setMouse(const MouseState& mouse);

// The name of a program file as a window title: no folder, nothing from the last dot on.
std::string titleFromProgramPath(const std::string& path);

}  // namespace platform
