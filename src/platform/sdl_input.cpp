// Translating SDL's keys and mouse into the game's terms. Typed characters follow a US layout's
// Shift; keys that type nothing get the two-byte texts of the PC keyboard's extended codes.
#include "platform/sdl_input.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace platform::window {

namespace {

// Turns SDL key codes, scan codes, button masks and window positions into the values the game
// reads, with functions that keep no state between calls. A key press has two separate
// translations: its text, which depends on the modifiers, and its PC scan code, which depends on
// the physical key alone. Text is found in a fixed order: keypad keys become their main-keyboard
// equivalents, then control keys, extended codes and printable characters are tried. For the
// mouse, the box that fitPicture works out is what toScreenPixel needs to map a window position
// back into the picture.
constexpr char extendedPrefix = '\xFF';

// The braces build a string of these two characters; parentheses would take the prefix as a repeat
// count.
std::string extended(char code) { return std::string{extendedPrefix, code}; }

// The extended code of a key that types nothing, or 0 when the key is not one of those.
char extendedCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return 'H';
        case SDLK_DOWN: return 'P';
        case SDLK_LEFT: return 'K';
        case SDLK_RIGHT: return 'M';
        case SDLK_HOME: return 'G';
        case SDLK_END: return 'O';
        case SDLK_PAGEUP: return 'I';
        case SDLK_PAGEDOWN: return 'Q';
        case SDLK_INSERT: return 'R';
        case SDLK_DELETE: return 'S';
        // F11 and F12 do not continue the code run of F1 to F10, so they are listed singly.
        case SDLK_F11: return '\x85';
        case SDLK_F12: return '\x86';
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        // Both sides run consecutively: F1 gives ';', F3 gives '=' and F10, nine further on, gives
        // 'D'.
        return static_cast<char>(';' + (key - SDLK_F1));
    }
    return 0;
}

// The keypad types digits with Num Lock on and moves like the grey keys with it off.
SDL_Keycode keypadKey(SDL_Keycode key, bool numLock) {
    static constexpr SDL_Keycode digits[10] = {SDLK_0, SDLK_1, SDLK_2, SDLK_3, SDLK_4,
                                               SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9};
    // Indexed by the digit on the key, in step with digits. Keypad 5 moves nothing: SDLK_UNKNOWN
    // passes every test in keyText and ends as empty text.
    static constexpr SDL_Keycode moves[10] = {SDLK_INSERT, SDLK_END,  SDLK_DOWN,   SDLK_PAGEDOWN,
                                              SDLK_LEFT,   SDLK_UNKNOWN, SDLK_RIGHT, SDLK_HOME,
                                              SDLK_UP,     SDLK_PAGEUP};
    switch (key) {
        case SDLK_KP_ENTER: return SDLK_RETURN;
        case SDLK_KP_DIVIDE: return SDLK_SLASH;
        case SDLK_KP_MULTIPLY: return SDLK_ASTERISK;
        case SDLK_KP_MINUS: return SDLK_MINUS;
        case SDLK_KP_PLUS: return SDLK_PLUS;
        case SDLK_KP_PERIOD: return numLock ? SDLK_PERIOD : SDLK_DELETE;
        default: break;
    }
    // SDL numbers the keypad 1 to 9 and then 0, so 0 needs its own test; the formula below would
    // give it index 10, past the end of both tables.
    if (key == SDLK_KP_0) {
        return numLock ? digits[0] : moves[0];
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        int n = key - SDLK_KP_1 + 1;
        return numLock ? digits[n] : moves[n];
    }
    // Keys outside the keypad pass through unchanged, so keyText can send every key here.
    return key;
}

char shiftedOnUsLayout(char c) {
    static constexpr char plain[] = "1234567890-=[]\\;',./`";
    // Must stay aligned with plain, character for character: '7' is at index 6 in both, giving
    // '&'. Characters not in plain, such as space, come back as they are.
    static constexpr char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(plain, c);
    return at ? shifted[at - plain] : c;
}

// Keys whose SDL code is a printable ASCII character: the character itself, with Shift (and
// Caps Lock for letters) and Ctrl applied as a PC keyboard would.
std::string typedCharacter(SDL_Keycode key, Uint16 modifiers) {
    // The cast loses nothing, because keyText calls this only for codes from space to '~'.
    char c = static_cast<char>(key);
    bool shift = modifiers & KMOD_SHIFT;
    if (c >= 'a' && c <= 'z') {
        // Tested before Shift and Caps Lock, so Ctrl+C and Ctrl+Shift+C both give byte 3.
        if (modifiers & KMOD_CTRL) {
            return std::string(1, static_cast<char>(c - 'a' + 1));
        }
        // Shift and Caps Lock cancel out: either one alone gives a capital, both together a small
        // letter.
        bool upper = shift != static_cast<bool>(modifiers & KMOD_CAPS);
        return std::string(1, upper ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return std::string(1, shift ? shiftedOnUsLayout(c) : c);
}

}  // namespace

std::string keyText(SDL_Keycode key, Uint16 modifiers) {
    // Comes first, or Alt+F4 would give the plain F4 text.
    if (key == SDLK_F4 && (modifiers & KMOD_ALT)) {
        return extended('k');  // the close request, as the window's close button gives it
    }
    // Has to precede the lookups below, which know only main-keyboard and grey keys: this is how
    // keypad Enter reaches "\r".
    key = keypadKey(key, modifiers & KMOD_NUM);
    switch (key) {
        case SDLK_RETURN: return "\r";
        case SDLK_ESCAPE: return "\x1b";
        case SDLK_BACKSPACE: return "\b";
        case SDLK_TAB: return "\t";
        default: break;
    }
    if (char code = extendedCode(key)) {
        return extended(code);
    }
    if (key >= ' ' && key <= '~') {
        return typedCharacter(key, modifiers);
    }
    return {};
}

int pcScanCode(SDL_Scancode code) {
    // Rows of the PC keyboard in set-1 order; the grey keys share the keypad's codes.
    struct Run {
        SDL_Scancode first;
        SDL_Scancode last;
        int pcFirst;
    };
    static constexpr Run runs[] = {
        {SDL_SCANCODE_1, SDL_SCANCODE_9, 2},        {SDL_SCANCODE_F1, SDL_SCANCODE_F10, 59},
        {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, 79},
    };
    // SDL numbers each of these runs consecutively too, so the offset carries over: key 3 gives 2
    // + 2 = 4, keypad 2 gives 79 + 1 = 80.
    for (const Run& run : runs) {
        if (code >= run.first && code <= run.last) {
            return run.pcFirst + (code - run.first);
        }
    }
    // Letters in alphabetical order; the PC numbers them along the rows of a QWERTY keyboard.
    static constexpr int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        // C is two after A, so it takes letters[2], which is 46.
        return letters[code - SDL_SCANCODE_A];
    }
    switch (code) {
        case SDL_SCANCODE_ESCAPE: return 1;
        case SDL_SCANCODE_0: return 11;
        case SDL_SCANCODE_MINUS: return 12;
        case SDL_SCANCODE_EQUALS: return 13;
        case SDL_SCANCODE_BACKSPACE: return 14;
        case SDL_SCANCODE_TAB: return 15;
        case SDL_SCANCODE_LEFTBRACKET: return 26;
        case SDL_SCANCODE_RIGHTBRACKET: return 27;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 28;
        case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 29;
        case SDL_SCANCODE_SEMICOLON: return 39;
        case SDL_SCANCODE_APOSTROPHE: return 40;
        case SDL_SCANCODE_GRAVE: return 41;
        case SDL_SCANCODE_LSHIFT: return 42;
        case SDL_SCANCODE_BACKSLASH: return 43;
        case SDL_SCANCODE_COMMA: return 51;
        case SDL_SCANCODE_PERIOD: return 52;
        case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 53;
        case SDL_SCANCODE_RSHIFT: return 54;
        case SDL_SCANCODE_KP_MULTIPLY: return 55;
        case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 56;
        case SDL_SCANCODE_SPACE: return 57;
        case SDL_SCANCODE_CAPSLOCK: return 58;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 69;
        case SDL_SCANCODE_SCROLLLOCK: return 70;
        case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 71;
        case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 72;
        case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 73;
        case SDL_SCANCODE_KP_MINUS: return 74;
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 75;
        case SDL_SCANCODE_KP_5: return 76;
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 77;
        case SDL_SCANCODE_KP_PLUS: return 78;
        // Keypad 1, 2 and 3 share these three codes but have already returned from the runs above.
        case SDL_SCANCODE_END: return 79;
        case SDL_SCANCODE_DOWN: return 80;
        case SDL_SCANCODE_PAGEDOWN: return 81;
        case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 82;
        case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 83;
        case SDL_SCANCODE_F11: return 87;
        case SDL_SCANCODE_F12: return 88;
        default: return 0;
    }
}

int gameButtons(Uint32 sdlButtons) {
    int buttons = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) {
        buttons |= 1;
    }
    // SDL's mask has middle as 2 and right as 4, the reverse of the game's, so it cannot be passed
    // on as it is: left and right together are 5 in SDL and 3 here.
    if (sdlButtons & SDL_BUTTON_RMASK) {
        buttons |= 2;
    }
    if (sdlButtons & SDL_BUTTON_MMASK) {
        buttons |= 4;
    }
    if (sdlButtons & SDL_BUTTON_X1MASK) {
        buttons |= 8;
    }
    if (sdlButtons & SDL_BUTTON_X2MASK) {
        buttons |= 16;
    }
    return buttons;
}

// Uses the largest whole multiple of the screen that fits, or shrinks the picture in proportion
// when the window is smaller than the screen.
Letterbox fitPicture(int windowWidth, int windowHeight) {
    Letterbox box;
    // The tighter direction decides: room for 3 widths but only 2 heights gives 2. Zero means not
    // even one full-size picture fits.
    int whole = std::min(windowWidth / screenWidth, windowHeight / screenHeight);
    if (whole >= 1) {
        box.width = screenWidth * whole;
        box.height = screenHeight * whole;
    } else if (windowWidth * screenHeight <= windowHeight * screenWidth) {
        // Width is the limit here and height follows from it. The minimum of 1 keeps the box from
        // vanishing in a tiny window, so toScreenPixel can divide by its sides.
        box.width = std::max(windowWidth, 1);
        box.height = std::max(windowWidth * screenHeight / screenWidth, 1);
    } else {
        box.width = std::max(windowHeight * screenWidth / screenHeight, 1);
        box.height = std::max(windowHeight, 1);
    }
    // Centres the picture; with 5 spare pixels, 2 go before it and 3 after.
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

// The position must be in the same units the box was fitted in. On false, x and y are left
// untouched.
bool toScreenPixel(const Letterbox& box, int windowX, int windowY, int& x, int& y) {
    // Positions left of or above the picture must be refused before dividing: division rounds
    // towards zero, so a pixel just outside would otherwise count as column or row 0.
    if (box.width <= 0 || box.height <= 0 || windowX < box.x || windowY < box.y) {
        return false;
    }
    // 64-bit products: a window thousands of pixels wide must not overflow.
    int64_t px = int64_t{windowX - box.x} * screenWidth / box.width;
    // Multiplying first keeps the precision: at double size, offset 5 lands on row 2.
    int64_t py = int64_t{windowY - box.y} * screenHeight / box.height;
    // Catches the right and bottom bars: an offset equal to the box's width gives exactly
    // screenWidth, one past the last column.
    if (px >= screenWidth || py >= screenHeight) {
        return false;
    }
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    return true;
}

}  // namespace platform::window
