// The window side's translations, without a window: SDL key codes to key texts and PC scan
// codes, SDL's buttons to the game's bits, and the letterboxed picture and its mouse mapping.
#include <gtest/gtest.h>

#include "platform/letterbox.h"
#include "platform/sdl/input.h"

namespace {

using platform::fitPicture;
using platform::Letterbox;
using platform::toScreenPixel;

struct KeyCase {
    SDL_Keycode key;
    Uint16 modifiers;
    // Empty where the key gives no text. The full-screen test reuses this type and leaves the
    // field empty without reading it.
    std::string text;
};

TEST(WindowKeys, TextsOfTypedAndUntypedKeys) {
    // Shift and Caps Lock cancel each other on letters, and Ctrl with c, the third letter, gives
    // byte 3. Keys without a character give two bytes, 0xFF and a second one that for the arrows
    // equals the PC scan code: 'H' is 72, up. F10's second byte is written \x44 because a plain D
    // after \xFF would be read as another hex digit. Keypad keys give digits with Num Lock on and
    // act as movement keys with it off, where the 5 gives nothing.
    const KeyCase cases[] = {
        {SDLK_a, KMOD_NONE, "a"},
        {SDLK_a, KMOD_LSHIFT, "A"},
        {SDLK_a, KMOD_CAPS, "A"},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, "a"},
        {SDLK_c, KMOD_LCTRL, "\x03"},
        {SDLK_1, KMOD_NONE, "1"},
        {SDLK_1, KMOD_LSHIFT, "!"},
        {SDLK_SLASH, KMOD_RSHIFT, "?"},
        {SDLK_QUOTE, KMOD_LSHIFT, "\""},
        {SDLK_SPACE, KMOD_NONE, " "},
        {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_BACKSPACE, KMOD_NONE, "\b"},
        {SDLK_TAB, KMOD_NONE, "\t"},
        {SDLK_UP, KMOD_NONE, "\xFFH"},
        {SDLK_DOWN, KMOD_LSHIFT, "\xFFP"},
        {SDLK_LEFT, KMOD_NONE, "\xFFK"},
        {SDLK_RIGHT, KMOD_NONE, "\xFFM"},
        {SDLK_HOME, KMOD_NONE, "\xFFG"},
        {SDLK_END, KMOD_NONE, "\xFFO"},
        {SDLK_PAGEUP, KMOD_NONE, "\xFFI"},
        {SDLK_PAGEDOWN, KMOD_NONE, "\xFFQ"},
        {SDLK_INSERT, KMOD_NONE, "\xFFR"},
        {SDLK_DELETE, KMOD_NONE, "\xFFS"},
        {SDLK_F1, KMOD_NONE, "\xFF;"},
        {SDLK_F4, KMOD_NONE, "\xFF>"},
        {SDLK_F10, KMOD_NONE, "\xFF\x44"},
        {SDLK_F11, KMOD_NONE, "\xFF\x85"},
        {SDLK_F12, KMOD_NONE, "\xFF\x86"},
        {SDLK_F4, KMOD_LALT, "\xFFk"},
        {SDLK_KP_8, KMOD_NONE, "\xFFH"},
        {SDLK_KP_8, KMOD_NUM, "8"},
        {SDLK_KP_PERIOD, KMOD_NONE, "\xFFS"},
        {SDLK_KP_5, KMOD_NONE, ""},
        {SDLK_LSHIFT, KMOD_LSHIFT, ""},
        {SDLK_CAPSLOCK, KMOD_NONE, ""},
        {SDLK_AUDIOPLAY, KMOD_NONE, ""},
    };
    for (const KeyCase& c : cases) {
        // The message names the key and its modifiers, since many of the texts compared here can't
        // be printed.
        EXPECT_EQ(platform::window::keyText(c.key, c.modifiers), c.text)
            << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
    }
}

TEST(WindowKeys, OnlyF11AndAltEnterSwitchTheScreen) {
    // F11 switches with or without Shift, while both Enter keys need an Alt, left or right. The
    // false cases hold each half apart: Enter without Alt, and Alt alone or with some other key.
    const std::pair<KeyCase, bool> cases[] = {
        {{SDLK_F11, KMOD_NONE, ""}, true},      {{SDLK_F11, KMOD_LSHIFT, ""}, true},
        {{SDLK_RETURN, KMOD_LALT, ""}, true},   {{SDLK_RETURN, KMOD_RALT, ""}, true},
        {{SDLK_KP_ENTER, KMOD_LALT, ""}, true}, {{SDLK_RETURN, KMOD_NONE, ""}, false},
        {{SDLK_RETURN, KMOD_LCTRL, ""}, false}, {{SDLK_F10, KMOD_NONE, ""}, false},
        {{SDLK_F12, KMOD_NONE, ""}, false},     {{SDLK_F4, KMOD_LALT, ""}, false},
        {{SDLK_SPACE, KMOD_LALT, ""}, false},   {{SDLK_LALT, KMOD_LALT, ""}, false},
    };
    for (const auto& [key, toggles] : cases) {
        EXPECT_EQ(platform::window::togglesFullscreen(key.key, key.modifiers), toggles)
            << SDL_GetKeyName(key.key) << " with modifiers " << key.modifiers;
    }
}

TEST(WindowKeys, PcScanCodes) {
    // Letter rows are checked at their two ends: Q to P is ten keys, 16 to 25, A to L nine, 30 to
    // 38, and Z to M seven, 44 to 50. Arrows share their numbers with the keypad, so up and keypad
    // 8 are both 72. F11 doesn't follow on from F10's 68, and a key without a PC code gives 0.
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},    {SDL_SCANCODE_1, 2},       {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},        {SDL_SCANCODE_P, 25},      {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_L, 38},        {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_RETURN, 28},   {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},      {SDL_SCANCODE_F11, 87},    {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_UP, 72},       {SDL_SCANCODE_DOWN, 80},   {SDL_SCANCODE_LEFT, 75},
        {SDL_SCANCODE_RIGHT, 77},    {SDL_SCANCODE_KP_8, 72},   {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_3, 81},     {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_AUDIOPLAY, 0},
    };
    for (const auto& [code, pc] : cases) {
        EXPECT_EQ(platform::window::pcScanCode(code), pc) << SDL_GetScancodeName(code);
    }
}

TEST(WindowMouse, ButtonBitsSwapMiddleAndRight) {
    EXPECT_EQ(platform::window::gameButtons(0), 0);
    EXPECT_EQ(platform::window::gameButtons(SDL_BUTTON_LMASK), 1);
    EXPECT_EQ(platform::window::gameButtons(SDL_BUTTON_RMASK), 2);
    EXPECT_EQ(platform::window::gameButtons(SDL_BUTTON_MMASK), 4);
    EXPECT_EQ(platform::window::gameButtons(SDL_BUTTON_X1MASK), 8);
    EXPECT_EQ(platform::window::gameButtons(SDL_BUTTON_X2MASK), 16);
    // SDL's mask for left and middle is 1 + 2 = 3; the middle button moves to bit 4, which makes
    // 5. Passing the mask through unchanged would pass the left-button check but fail here.
    EXPECT_EQ(platform::window::gameButtons(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK), 5);
}

TEST(WindowMouse, PictureFitsWithWholeFactorsWhereItCan) {
    struct Case {
        int width, height;
        Letterbox box;
    };
    // The factor is the smaller of what width and height allow, rounded down once it reaches 1.
    // For 1400 x 1000 that is 2, leaving bars of (1400 - 1280) / 2 = 60 and (1000 - 960) / 2 = 20.
    // Odd remainders round down: (1279 - 640) / 2 gives 319. At 320 x 480 the factor is 0.5, and
    // the picture sits at y = (480 - 240) / 2 = 120.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1400, 1000, {60, 20, 1280, 960}},  // room for 2, with bars on every side
        {1279, 959, {319, 239, 640, 480}},  // not quite 2: stays 1, centred
        {1920, 480, {640, 0, 640, 480}},
        {320, 480, {0, 120, 320, 240}},  // smaller than the screen: a fraction is all there is
        {640, 240, {160, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        Letterbox box = fitPicture(c.width, c.height);
        EXPECT_EQ(box.x, c.box.x) << c.width << " x " << c.height;
        EXPECT_EQ(box.y, c.box.y) << c.width << " x " << c.height;
        EXPECT_EQ(box.width, c.box.width) << c.width << " x " << c.height;
        EXPECT_EQ(box.height, c.box.height) << c.width << " x " << c.height;
    }
}

TEST(WindowMouse, WindowPositionsMapBackToScreenPixels) {
    // The picture lies at (60, 20) with factor 2, so each screen pixel covers two by two window
    // pixels.
    Letterbox doubled = fitPicture(1400, 1000);
    struct Case {
        int windowX, windowY;
        bool inside;
        int x, y;
    };
    // Subtract the corner, then halve and round down: (160 - 60) / 2 = 50 and (228 - 20) / 2 =
    // 104. The right and bottom edges are exclusive: 1339 is still column 639, while 1340 is
    // already in the bar.
    const Case cases[] = {
        {60, 20, true, 0, 0},      {61, 21, true, 0, 0},        {62, 22, true, 1, 1},
        {160, 228, true, 50, 104}, {1339, 979, true, 639, 479}, {59, 500, false, 0, 0},
        {1340, 500, false, 0, 0},  {700, 19, false, 0, 0},      {700, 980, false, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a coordinate that the call left unset would fail the comparison.
        int x = -7;
        int y = -7;
        bool inside = toScreenPixel(doubled, c.windowX, c.windowY, x, y);
        EXPECT_EQ(inside, c.inside) << c.windowX << ", " << c.windowY;
        // Coordinates are compared only for positions inside the picture; what they hold after a
        // false answer is not part of this test.
        if (c.inside && inside) {
            EXPECT_EQ(x, c.x) << c.windowX << ", " << c.windowY;
            EXPECT_EQ(y, c.y) << c.windowX << ", " << c.windowY;
        }
    }
    int x = 0;
    int y = 0;
    // At half size each window pixel stands for two screen pixels and gives the first of them: 319
    // * 2 = 638 and (359 - 120) * 2 = 478.
    ASSERT_TRUE(toScreenPixel(fitPicture(320, 480), 319, 359, x, y));
    EXPECT_EQ(x, 638);
    EXPECT_EQ(y, 478);
}

// A high-DPI window: the pointer comes in the window's units, the picture fits its pixels.
TEST(WindowMouse, UnitsOfAHighDpiWindowMapThroughItsPixels) {
    struct Case {
        // The window's size in pointer units, its size in pixels, then the pointer's position in
        // units.
        int unitWidth, unitHeight, pixelWidth, pixelHeight, windowX, windowY;
        bool inside;
        int x, y;
    };
    // Units are scaled to pixels before the letterbox is taken off. In the 2000 x 1600 case, 180
    // units are pixel 360, and (360 - 40) / 3 rounds down to 106; 19 units are pixel 38, left of
    // the picture. The last case is a window of no size, which must answer false although there is
    // nothing to divide by.
    const Case cases[] = {
        {640, 480, 640, 480, 50, 104, true, 50, 104},
        {640, 480, 1280, 960, 25, 52, true, 25, 52},  // twice the pixels, all of them picture
        {640, 480, 1280, 960, 639, 479, true, 639, 479},
        {1000, 800, 2000, 1600, 180, 160, true, 106,
         80},                                          // the pixels fit 3 whole steps, at (40, 80)
        {1000, 800, 2000, 1600, 19, 80, false, 0, 0},  // left of the picture's 40 pixels
        {700, 500, 1400, 1000, 30, 10, true, 0, 0},    // the 1400 x 1000 bars, in units
        {700, 500, 1400, 1000, 80, 114, true, 50, 104},
        {700, 500, 1400, 1000, 29, 250, false, 0, 0},
        {0, 0, 0, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -7;
        int y = -7;
        // This overload takes both sizes and fits the picture itself, so no Letterbox is passed
        // in.
        bool inside = toScreenPixel(c.unitWidth, c.unitHeight, c.pixelWidth, c.pixelHeight,
                                    c.windowX, c.windowY, x, y);
        EXPECT_EQ(inside, c.inside)
            << c.pixelWidth << " pixels, " << c.windowX << ", " << c.windowY;
        if (c.inside && inside) {
            EXPECT_EQ(x, c.x) << c.pixelWidth << " pixels, " << c.windowX << ", " << c.windowY;
            EXPECT_EQ(y, c.y) << c.pixelWidth << " pixels, " << c.windowX << ", " << c.windowY;
        }
    }
}

}  // namespace
