// How SDL's keyboard and mouse become what the game reads: key texts, PC scan codes and button
// bits.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::window {

// The text a key-down queues: one byte for a typed character, byte 255 and a code character for
// a key that types nothing, empty for a key the game has no text for (Shift alone, media keys).
std::string keyText(SDL_Keycode key, Uint16 modifiers);

// F11 and Alt+Enter switch between the window and full screen. The window side keeps them to
// itself: no key text, no held key.
bool togglesFullscreen(SDL_Keycode key, Uint16 modifiers);

// The key's scan code in the classic PC set (Esc 1, Space 57, Up 72); 0 for none.
int pcScanCode(SDL_Scancode code);

// SDL's button mask as the game counts buttons: 1 left, 2 right, 4 middle, 8 and 16 the extras.
int gameButtons(Uint32 sdlButtons);

}  // namespace platform::window
