// Translating SDL's keys and mouse into the game's terms. Typed characters follow a US layout's
// Shift; keys that type nothing get the two-byte texts of the PC keyboard's extended codes.
#include "platform/sdl/input.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace platform::window {

namespace {

template <typename From, typename To>
struct Pair {
    From from;
    To to;
};

// Looks a key up in a table of pairs; `none` when it is not there.
template <typename From, typename To, size_t n>
To lookUp(const Pair<From, To> (&table)[n], From key, To none) {
    for (const auto& pair : table) {
        if (pair.from == key) {
            return pair.to;
        }
    }
    return none;
}

constexpr Pair<SDL_Keycode, char> extendedCodes[] = {
    {SDLK_UP, 'H'},     {SDLK_DOWN, 'P'},   {SDLK_LEFT, 'K'},   {SDLK_RIGHT, 'M'},
    {SDLK_HOME, 'G'},   {SDLK_END, 'O'},    {SDLK_PAGEUP, 'I'}, {SDLK_PAGEDOWN, 'Q'},
    {SDLK_INSERT, 'R'}, {SDLK_DELETE, 'S'}, {SDLK_F1, ';'},     {SDLK_F2, '<'},
    {SDLK_F3, '='},     {SDLK_F4, '>'},     {SDLK_F5, '?'},     {SDLK_F6, '@'},
    {SDLK_F7, 'A'},     {SDLK_F8, 'B'},     {SDLK_F9, 'C'},     {SDLK_F10, 'D'},
    {SDLK_F11, '\x85'}, {SDLK_F12, '\x86'},
};

constexpr Pair<SDL_Keycode, const char*> controlTexts[] = {
    {SDLK_RETURN, "\r"},
    {SDLK_ESCAPE, "\x1b"},
    {SDLK_BACKSPACE, "\b"},
    {SDLK_TAB, "\t"},
};

// The keypad as the grey keys it stands for: with Num Lock on, and with it off.
struct KeypadKey {
    SDL_Keycode key;
    SDL_Keycode numLockOn;
    SDL_Keycode numLockOff;
};
constexpr KeypadKey keypad[] = {
    {SDLK_KP_0, SDLK_0, SDLK_INSERT},
    {SDLK_KP_1, SDLK_1, SDLK_END},
    {SDLK_KP_2, SDLK_2, SDLK_DOWN},
    {SDLK_KP_3, SDLK_3, SDLK_PAGEDOWN},
    {SDLK_KP_4, SDLK_4, SDLK_LEFT},
    {SDLK_KP_5, SDLK_5, SDLK_UNKNOWN},
    {SDLK_KP_6, SDLK_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_7, SDLK_HOME},
    {SDLK_KP_8, SDLK_8, SDLK_UP},
    {SDLK_KP_9, SDLK_9, SDLK_PAGEUP},
    {SDLK_KP_PERIOD, SDLK_PERIOD, SDLK_DELETE},
    {SDLK_KP_ENTER, SDLK_RETURN, SDLK_RETURN},
    {SDLK_KP_DIVIDE, SDLK_SLASH, SDLK_SLASH},
    {SDLK_KP_MULTIPLY, SDLK_ASTERISK, SDLK_ASTERISK},
    {SDLK_KP_MINUS, SDLK_MINUS, SDLK_MINUS},
    {SDLK_KP_PLUS, SDLK_PLUS, SDLK_PLUS},
};

const KeypadKey* keypadKey(SDL_Keycode key) {
    for (const KeypadKey& k : keypad) {
        if (k.key == key) {
            return &k;
        }
    }
    return nullptr;
}

char shiftedOnUsLayout(char c) {
    static constexpr char plain[] = "1234567890-=[]\\;',./`";
    static constexpr char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(plain, c);
    return at ? shifted[at - plain] : c;
}

// A key whose SDL code is a printable ASCII character: that character, with Shift (and Caps
// Lock for letters) and Ctrl applied as a PC keyboard would.
std::string typedCharacter(SDL_Keycode key, Uint16 modifiers) {
    char c = static_cast<char>(key);
    bool shift = modifiers & KMOD_SHIFT;
    if (c >= 'a' && c <= 'z') {
        if (modifiers & KMOD_CTRL) {
            return std::string(1, static_cast<char>(c - 'a' + 1));
        }
        bool upper = shift != static_cast<bool>(modifiers & KMOD_CAPS);
        return std::string(1, upper ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return std::string(1, shift ? shiftedOnUsLayout(c) : c);
}

// Set-1 scan codes; the grey keys share the keypad's, as they do on the PC.
constexpr Pair<SDL_Scancode, int> pcCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_RCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_RALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
};

}  // namespace

std::string keyText(SDL_Keycode key, Uint16 modifiers) {
    if (key == SDLK_F4 && (modifiers & KMOD_ALT)) {
        return keyCloseRequest;  // as the window's close button gives it
    }
    if (const KeypadKey* k = keypadKey(key)) {
        // As on a PC, Shift turns Num Lock round for the keypad and shifts nothing on it: with
        // Num Lock on, Shift+8 there is Up, never "*".
        bool numLock =
            static_cast<bool>(modifiers & KMOD_NUM) != static_cast<bool>(modifiers & KMOD_SHIFT);
        key = numLock ? k->numLockOn : k->numLockOff;
        modifiers &= ~KMOD_SHIFT;
    }
    if (const char* text = lookUp(controlTexts, key, static_cast<const char*>(nullptr))) {
        return text;
    }
    if (char code = lookUp(extendedCodes, key, '\0')) {
        return std::string{'\xFF', code};
    }
    if (key >= ' ' && key <= '~') {
        return typedCharacter(key, modifiers);
    }
    return {};
}

bool togglesFullscreen(SDL_Keycode key, Uint16 modifiers) {
    bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    return key == SDLK_F11 || (enter && (modifiers & KMOD_ALT));
}

int pcScanCode(SDL_Scancode code) { return lookUp(pcCodes, code, 0); }

int gameButtons(Uint32 sdlButtons) {
    constexpr Pair<Uint32, int> bits[] = {
        {SDL_BUTTON_LMASK, 1},  {SDL_BUTTON_RMASK, 2},   {SDL_BUTTON_MMASK, 4},
        {SDL_BUTTON_X1MASK, 8}, {SDL_BUTTON_X2MASK, 16},
    };
    int buttons = 0;
    for (const auto& bit : bits) {
        if (sdlButtons & bit.from) {
            buttons |= bit.to;
        }
    }
    return buttons;
}

}  // namespace platform::window
