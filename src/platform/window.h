// The program's one call into a window half: the desktop one (sdl/window.cpp) or the browser one.
// Each shows page 0 and feeds the keyboard and mouse to the in-memory platform.
#pragma once

namespace platform {

// Runs `game` while the window half keeps the window and its events; the window opens when the
// game opens its screen, titled after the program file. Returns 0 when the game returns. When
// no window can be opened it prints the reason and ends the process with status 1.
int runInWindow(const char* programPath, void (*game)());

}  // namespace platform
