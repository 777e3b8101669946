// What a window half of the platform (the desktop one, a browser one) uses: the pages to show,
// the lock and version that say when to show them, and the doors through which it posts input.
// The game itself never includes this.
#pragma once

#include <cstdint>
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

// The name of a program file as a window title: no folder, nothing from the last dot on.
std::string titleFromProgramPath(const std::string& path);

}  // namespace platform
