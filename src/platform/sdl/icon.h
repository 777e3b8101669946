// The window's icon: the player figure, built into the program so that it shows whatever the
// data folder holds.
#pragma once

#include <SDL.h>

namespace platform::window {

// The figure as a 32 x 32 surface, its key-coloured pixels clear; nullptr when SDL fails.
// The caller frees it.
SDL_Surface* createPlayerIcon();

}  // namespace platform::window
