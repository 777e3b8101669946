// The cells around the player that are seen and that live: the frame draws them and the enemies
// in them move. One rule for both, so what moves is always what is drawn.
#pragma once

#include <cstdint>

constexpr int cellPixels = 32;
constexpr int32_t viewColumns = 21;  // the last one lies just past the screen's right edge
constexpr int32_t viewRows = 13;
constexpr int32_t playerColumnInView = 10;
constexpr int32_t playerRowInView = 6;

// Cells in view, all bounds inclusive: always 21 columns by 13 rows, pushed right and down at
// the map's left and top edges, never held in at the right and bottom.
struct ViewWindow {
    int32_t left, right, top, bottom;

    bool contains(int32_t x, int32_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

ViewWindow viewWindowAround(int32_t x, int32_t y);  // what a player in cell (x, y) sees
ViewWindow viewWindow();                            // around playerX, playerY as they stand now
