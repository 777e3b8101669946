// How SDL's keyboard and mouse become what the game reads: key texts, PC scan codes, button bits,
// and where the 640 x 480 picture sits inside a window of any size.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::window {

// The text a key-down queues: one byte for a typed character, byte 255 and a code character for
// a key that types nothing, empty for a key the game has no text for (Shift alone, media keys).
std::string keyText(SDL_Keycode key, Uint16 modifiers);

// The key's scan code in the classic PC set (Esc 1, Space 57, Up 72); 0 for none.
int pcScanCode(SDL_Scancode code);

// SDL's button mask as the game counts buttons: 1 left, 2 right, 4 middle, 8 and 16 the extras.
int gameButtons(Uint32 sdlButtons);

// The picture's place in a window: whole-number scale factors when the window has room for one,
// a smaller fraction only when it is smaller than the screen; centred, aspect kept.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Letterbox fitPicture(int windowWidth, int windowHeight);

// A window position as a pixel of the game's screen; false when it lies outside the picture.
bool toScreenPixel(const Letterbox& box, int windowX, int windowY, int& x, int& y);

}  // namespace platform::window
