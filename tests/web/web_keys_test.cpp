// The browser's keys give what the desktop's give: the same key texts and PC scan codes for the
// same keys, held side by side with the desktop half's own translation.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sdl/input.h"
#include "platform/web/keys.h"

namespace {

namespace web = platform::web;
namespace desktop = platform::window;

// One key as each half sees it: SDL's key code and modifiers, the browser's `key` with its
// Ctrl and Alt.
struct SameKey {
    SDL_Keycode sdlKey;
    Uint16 modifiers;
    const char* browserKey;
    bool ctrl;
    bool alt;
};

TEST(WebKeys, TextsAreTheDesktops) {
    const SameKey cases[] = {
        {SDLK_UP, KMOD_NONE, "ArrowUp", false, false},
        {SDLK_DOWN, KMOD_LSHIFT, "ArrowDown", false, false},
        {SDLK_LEFT, KMOD_NONE, "ArrowLeft", false, false},
        {SDLK_RIGHT, KMOD_NONE, "ArrowRight", false, false},
        {SDLK_SPACE, KMOD_NONE, " ", false, false},
        {SDLK_ESCAPE, KMOD_NONE, "Escape", false, false},
        {SDLK_RETURN, KMOD_NONE, "Enter", false, false},
        {SDLK_BACKSPACE, KMOD_NONE, "Backspace", false, false},
        {SDLK_TAB, KMOD_NONE, "Tab", false, false},
        {SDLK_a, KMOD_NONE, "a", false, false},
        {SDLK_a, KMOD_LSHIFT, "A", false, false},
        {SDLK_c, KMOD_LCTRL, "c", true, false},
        {SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, "C", true, false},
        {SDLK_1, KMOD_LSHIFT, "!", false, false},
        {SDLK_1, KMOD_LCTRL, "1", true, false},
        {SDLK_HOME, KMOD_NONE, "Home", false, false},
        {SDLK_END, KMOD_NONE, "End", false, false},
        {SDLK_PAGEUP, KMOD_NONE, "PageUp", false, false},
        {SDLK_PAGEDOWN, KMOD_NONE, "PageDown", false, false},
        {SDLK_INSERT, KMOD_NONE, "Insert", false, false},
        {SDLK_DELETE, KMOD_NONE, "Delete", false, false},
        {SDLK_F1, KMOD_NONE, "F1", false, false},
        {SDLK_F10, KMOD_NONE, "F10", false, false},
        {SDLK_F11, KMOD_NONE, "F11", false, false},
        {SDLK_F12, KMOD_NONE, "F12", false, false},
        {SDLK_F4, KMOD_LALT, "F4", false, true},
        // The keypad: the browser names what it types with Num Lock on or off.
        {SDLK_KP_8, KMOD_NONE, "ArrowUp", false, false},
        {SDLK_KP_8, KMOD_NUM, "8", false, false},
        {SDLK_KP_ENTER, KMOD_NONE, "Enter", false, false},
        {SDLK_KP_5, KMOD_NONE, "Clear", false, false},
        {SDLK_LSHIFT, KMOD_LSHIFT, "Shift", false, false},
        {SDLK_CAPSLOCK, KMOD_NONE, "CapsLock", false, false},
        {SDLK_AUDIOPLAY, KMOD_NONE, "MediaPlayPause", false, false},
    };
    for (const SameKey& c : cases) {
        EXPECT_EQ(web::keyText(c.browserKey, c.ctrl, c.alt),
                  desktop::keyText(c.sdlKey, c.modifiers))
            << "browser key " << c.browserKey;
    }
}

// Every key of a US keyboard that types a character, each with every modifier that can change
// what it types: the browser reports the character the layout gives, the desktop the key's own
// code and the modifiers, and both halves must queue the same text.
TEST(WebKeys, EveryPrintableCharacterGivesTheDesktopsText) {
    const std::string plain = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ";
    const std::string shifted = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ";
    ASSERT_EQ(plain.size(), shifted.size());
    const Uint16 modifierSets[] = {KMOD_NONE,  KMOD_LSHIFT,
                                   KMOD_CAPS,  KMOD_CAPS | KMOD_LSHIFT,
                                   KMOD_LCTRL, KMOD_LCTRL | KMOD_LSHIFT,
                                   KMOD_LALT,  KMOD_LALT | KMOD_LSHIFT,
                                   KMOD_NUM,   KMOD_RCTRL | KMOD_RALT};
    for (size_t i = 0; i < plain.size(); ++i) {
        bool letter = plain[i] >= 'a' && plain[i] <= 'z';
        for (Uint16 modifiers : modifierSets) {
            bool shift = modifiers & KMOD_SHIFT;
            bool upper = letter ? shift != static_cast<bool>(modifiers & KMOD_CAPS) : shift;
            std::string browserKey(1, upper ? shifted[i] : plain[i]);
            EXPECT_EQ(web::keyText(browserKey, modifiers & KMOD_CTRL, modifiers & KMOD_ALT),
                      desktop::keyText(SDL_Keycode(plain[i]), modifiers))
                << "key '" << plain[i] << "' typing '" << browserKey << "', modifiers "
                << modifiers;
        }
    }
    // Every printable character is typed by some key here, so none can be lost on one side only.
    for (char c = ' '; c <= '~'; ++c) {
        EXPECT_TRUE(plain.find(c) != std::string::npos || shifted.find(c) != std::string::npos)
            << "no key types '" << c << "'";
    }
}

// Every key that types nothing and that the desktop gives a text for, under each modifier: the
// same text from the browser's name for it. Only Alt turns F4 into a close request.
TEST(WebKeys, EveryNamedKeyGivesTheDesktopsText) {
    const std::pair<SDL_Keycode, const char*> named[] = {
        {SDLK_UP, "ArrowUp"},
        {SDLK_DOWN, "ArrowDown"},
        {SDLK_LEFT, "ArrowLeft"},
        {SDLK_RIGHT, "ArrowRight"},
        {SDLK_HOME, "Home"},
        {SDLK_END, "End"},
        {SDLK_PAGEUP, "PageUp"},
        {SDLK_PAGEDOWN, "PageDown"},
        {SDLK_INSERT, "Insert"},
        {SDLK_DELETE, "Delete"},
        {SDLK_F1, "F1"},
        {SDLK_F2, "F2"},
        {SDLK_F3, "F3"},
        {SDLK_F4, "F4"},
        {SDLK_F5, "F5"},
        {SDLK_F6, "F6"},
        {SDLK_F7, "F7"},
        {SDLK_F8, "F8"},
        {SDLK_F9, "F9"},
        {SDLK_F10, "F10"},
        {SDLK_F11, "F11"},
        {SDLK_F12, "F12"},
        {SDLK_RETURN, "Enter"},
        {SDLK_ESCAPE, "Escape"},
        {SDLK_BACKSPACE, "Backspace"},
        {SDLK_TAB, "Tab"},
    };
    const Uint16 modifierSets[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT,
                                   KMOD_RALT, KMOD_CAPS,   KMOD_NUM};
    for (const auto& [sdlKey, browserKey] : named) {
        for (Uint16 modifiers : modifierSets) {
            std::string desktop = desktop::keyText(sdlKey, modifiers);
            EXPECT_FALSE(desktop.empty()) << browserKey;
            EXPECT_EQ(web::keyText(browserKey, modifiers & KMOD_CTRL, modifiers & KMOD_ALT),
                      desktop)
                << "browser key " << browserKey << ", modifiers " << modifiers;
        }
    }
    EXPECT_EQ(web::keyText("F4", false, false), std::string("\xFF>"));
    EXPECT_EQ(web::keyText("F4", false, true), platform::keyCloseRequest);
}

// The keypad with Num Lock on and off, as the browser names what each key then types: Shift
// turns Num Lock round there, as on a PC, and shifts none of its characters.
TEST(WebKeys, EveryKeypadKeyGivesTheDesktopsText) {
    struct KeypadCase {
        SDL_Keycode key;
        const char* numLockOn;
        const char* numLockOff;
    };
    const KeypadCase keypad[] = {
        {SDLK_KP_0, "0", "Insert"},      {SDLK_KP_1, "1", "End"},
        {SDLK_KP_2, "2", "ArrowDown"},   {SDLK_KP_3, "3", "PageDown"},
        {SDLK_KP_4, "4", "ArrowLeft"},   {SDLK_KP_5, "5", "Clear"},
        {SDLK_KP_6, "6", "ArrowRight"},  {SDLK_KP_7, "7", "Home"},
        {SDLK_KP_8, "8", "ArrowUp"},     {SDLK_KP_9, "9", "PageUp"},
        {SDLK_KP_PERIOD, ".", "Delete"}, {SDLK_KP_ENTER, "Enter", "Enter"},
        {SDLK_KP_DIVIDE, "/", "/"},      {SDLK_KP_MULTIPLY, "*", "*"},
        {SDLK_KP_MINUS, "-", "-"},       {SDLK_KP_PLUS, "+", "+"},
    };
    const Uint16 modifierSets[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_RSHIFT | KMOD_LCTRL};
    for (const KeypadCase& c : keypad) {
        for (bool numLock : {true, false}) {
            for (Uint16 modifiers : modifierSets) {
                bool shift = modifiers & KMOD_SHIFT;
                const char* browserKey = numLock != shift ? c.numLockOn : c.numLockOff;
                Uint16 held = modifiers | (numLock ? KMOD_NUM : KMOD_NONE);
                EXPECT_EQ(web::keyText(browserKey, modifiers & KMOD_CTRL, false),
                          desktop::keyText(c.key, held))
                    << "keypad key " << browserKey << ", modifiers " << held;
            }
        }
    }
}

TEST(WebKeys, ScanCodesAreTheDesktops) {
    const std::pair<SDL_Scancode, const char*> cases[] = {
        {SDL_SCANCODE_ESCAPE, "Escape"},
        {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_UP, "ArrowUp"},
        {SDL_SCANCODE_KP_8, "Numpad8"},
        {SDL_SCANCODE_DOWN, "ArrowDown"},
        {SDL_SCANCODE_LEFT, "ArrowLeft"},
        {SDL_SCANCODE_RIGHT, "ArrowRight"},
        {SDL_SCANCODE_A, "KeyA"},
        {SDL_SCANCODE_Z, "KeyZ"},
        {SDL_SCANCODE_1, "Digit1"},
        {SDL_SCANCODE_0, "Digit0"},
        {SDL_SCANCODE_RETURN, "Enter"},
        {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
        {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
        {SDL_SCANCODE_RSHIFT, "ShiftRight"},
        {SDL_SCANCODE_RCTRL, "ControlRight"},
        {SDL_SCANCODE_RALT, "AltRight"},
        {SDL_SCANCODE_F1, "F1"},
        {SDL_SCANCODE_F12, "F12"},
        {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
        {SDL_SCANCODE_GRAVE, "Backquote"},
        {SDL_SCANCODE_SLASH, "Slash"},
    };
    for (const auto& [sdl, browser] : cases) {
        EXPECT_EQ(web::pcScanCode(browser), desktop::pcScanCode(sdl)) << "browser code " << browser;
        EXPECT_NE(web::pcScanCode(browser), 0) << browser;
    }
    EXPECT_EQ(web::pcScanCode("MetaLeft"), 0);
    EXPECT_EQ(web::pcScanCode(""), 0);
}

// What would scroll the page or go back stays with the game; Tab and the browser's own keys do
// not, so the keyboard can still leave the canvas and reload the page.
TEST(WebKeys, PageKeepsOnlyTheKeysThatWouldMoveIt) {
    for (const char* code : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space", "PageUp",
                             "PageDown", "Home", "End", "Backspace"}) {
        EXPECT_TRUE(web::keptFromBrowser(code)) << code;
    }
    for (const char* code : {"Tab", "F5", "F12", "KeyR", "Escape"}) {
        EXPECT_FALSE(web::keptFromBrowser(code)) << code;
    }
}

}  // namespace
