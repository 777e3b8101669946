// Drawing one frame: the view around the player, the player, the enemies in view and the
// black strip, built on page 1 and copied whole onto page 0.
#pragma once

#include <cstdint>

#include "world/world.h"

// Cells in view, all bounds inclusive: always 21 columns by 13 rows, pushed right and down at
// the map's left and top edges, never held in at the right and bottom.
struct ViewWindow {
    int32_t left, right, top, bottom;

    bool contains(int32_t x, int32_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

ViewWindow viewWindow();  // around playerX, playerY as they stand now

Image tileImageFor(const TileCode& code);  // the empty handle for codes without a picture
int groundDigitFor(int32_t x, int32_t y);  // the digit 0 to 7 most of the eight neighbours hold
void drawFrame();
