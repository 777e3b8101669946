// The browser's keys give what the desktop's give: the same key texts and PC scan codes for the
// same keys, held side by side with the desktop half's own translation.
#include "platform/web_keys.h"

#include <gtest/gtest.h>

#include "platform/sdl_input.h"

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
