// Browser key names to the game's key texts and PC scan codes. The browser has already applied
// the layout and Shift to `key`, and Num Lock to the keypad's, so only Ctrl and the keys that
// type nothing are left to translate.
#include "platform/web/keys.h"

#include "platform/platform.h"

namespace platform::web {

namespace {

// One row of a translation table; `from` views a string literal, so the tables own nothing and can
// be constexpr.
template <typename To>
struct Pair {
    std::string_view from;
    To to;
};

// Scans from the top and gives the first match, or `none`. `To` is deduced from both the table and
// `none`, so the two types must agree exactly: hence the cast nullptr and the '\0' in keyText.
// `none` must not occur as a value in the table, or a hit would read as a miss.
template <typename To, size_t n>
To lookUp(const Pair<To> (&table)[n], std::string_view key, To none) {
    for (const auto& pair : table) {
        if (pair.from == key) {
            return pair.to;
        }
    }
    return none;
}

// The second byte after 255. Up to F10 it is the key's scan code as a character ('H' is 72, as
// ArrowUp in pcCodes); F11 and F12 differ from their scan codes 87 and 88.
constexpr Pair<char> extendedCodes[] = {
    {"ArrowUp", 'H'}, {"ArrowDown", 'P'}, {"ArrowLeft", 'K'}, {"ArrowRight", 'M'}, {"Home", 'G'},
    {"End", 'O'},     {"PageUp", 'I'},    {"PageDown", 'Q'},  {"Insert", 'R'},     {"Delete", 'S'},
    {"F1", ';'},      {"F2", '<'},        {"F3", '='},        {"F4", '>'},         {"F5", '?'},
    {"F6", '@'},      {"F7", 'A'},        {"F8", 'B'},        {"F9", 'C'},         {"F10", 'D'},
    {"F11", '\x85'},  {"F12", '\x86'},
};

constexpr Pair<const char*> controlTexts[] = {
    {"Enter", "\r"},
    {"Escape", "\x1b"},
    {"Backspace", "\b"},
    {"Tab", "\t"},
};

// Set-1 scan codes by the key's place; the grey keys share the keypad's, as on the PC.
constexpr Pair<int> pcCodes[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"NumpadEnter", 28},
    {"ControlLeft", 29},
    {"ControlRight", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"NumpadDivide", 53},
    {"ShiftRight", 54},
    {"NumpadMultiply", 55},
    {"AltLeft", 56},
    {"AltRight", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"NumLock", 69},
    {"ScrollLock", 70},
    {"Home", 71},
    {"Numpad7", 71},
    {"ArrowUp", 72},
    {"Numpad8", 72},
    {"PageUp", 73},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"ArrowLeft", 75},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"ArrowRight", 77},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"End", 79},
    {"Numpad1", 79},
    {"ArrowDown", 80},
    {"Numpad2", 80},
    {"PageDown", 81},
    {"Numpad3", 81},
    {"Insert", 82},
    {"Numpad0", 82},
    {"Delete", 83},
    {"NumpadDecimal", 83},
    {"F11", 87},
    {"F12", 88},
};

// Matched against the event's `code`, so the space bar is "Space" here, while keyText gets it as "
// ".
constexpr std::string_view pageKeys[] = {
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space",
    "PageUp",  "PageDown",  "Home",      "End",        "Backspace",
};

}  // namespace

std::string keyText(std::string_view key, bool ctrl, bool alt) {
    // Must come before the tables, where F4 would match as an ordinary function key; Alt changes
    // nothing else here.
    if (key == "F4" && alt) {
        return keyCloseRequest;  // as the desktop gives Alt+F4
    }
    if (const char* text = lookUp(controlTexts, key, static_cast<const char*>(nullptr))) {
        return text;
    }
    // Braces make a string of these two characters; parentheses would mean a count and a fill
    // character.
    if (char code = lookUp(extendedCodes, key, '\0')) {
        return std::string{'\xFF', code};
    }
    // Named keys left over, such as "Shift", and characters outside ASCII, several bytes in UTF-8,
    // end here; the size test first keeps key[0] from being read on an empty key.
    if (key.size() != 1 || key[0] < ' ' || key[0] > '~') {
        return {};
    }
    char c = key[0];
    // Ctrl and a letter give 1 to 26 whatever the case: 'C' | 0x20 is 'c', 99 - 97 + 1 = 3. Other
    // characters ignore Ctrl.
    if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        return std::string(1, static_cast<char>((c | 0x20) - 'a' + 1));
    }
    return std::string(1, c);
}

// The 0 for an unlisted key makes setKey in window.cpp ignore it.
int pcScanCode(std::string_view code) { return lookUp(pcCodes, code, 0); }

bool keptFromBrowser(std::string_view code) {
    for (std::string_view key : pageKeys) {
        if (key == code) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::web
