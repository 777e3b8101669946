// Which pictures a map cell shows: a digit its own tile, an overlay its picture over the ground
// most of its neighbours hold. The frame draws by these rules, and the tools show worlds by them.
#pragma once

#include <cstdint>

#include "world/world.h"

constexpr int groundDigits = 8;            // only "0" to "7" serve as ground
constexpr int tilePictures = 10;           // "0" to "9" each show a tile of their own
constexpr int overlaySlot = tilePictures;  // what "r" looks up; it never holds a picture
static_assert(overlaySlot < tileSlots);

// Inline: the frame asks these of every cell on screen, and a call apiece cost a still frame a
// fifth more (3.2 against 2.6 us).
inline bool isOverlay(const TileCode& code) {  // "5" and "r", drawn over their ground
    return code.text[0] == '5' || code.text[0] == 'r';
}

inline int tileSlotFor(const TileCode& code) {  // the slot of tileImages a code shows, or -1
    char c = code.text[0];
    if (c >= '0' && c < '0' + tilePictures) {
        return c - '0';
    }
    return c == 'r' ? overlaySlot : -1;
}

inline Image tileImageFor(const TileCode& code) {  // the empty handle for codes without one
    int slot = tileSlotFor(code);
    return slot < 0 ? Image{} : tileImages[size_t(slot)];
}

int groundDigitFor(int32_t x, int32_t y);  // the digit 0 to 7 most of the eight neighbours hold
