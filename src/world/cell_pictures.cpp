// The pictures of a map cell: its code's tile, and the ground an overlay stands on.
#include "world/cell_pictures.h"

#include <array>

bool isOverlay(const TileCode& code) {
    return !code.empty() && (code.text[0] == '5' || code.text[0] == 'r');
}

int tileSlotFor(const TileCode& code) {
    char c = code.text[0];
    if (c >= '0' && c < '0' + tilePictures) {
        return c - '0';
    }
    return c == 'r' ? overlaySlot : -1;
}

Image tileImageFor(const TileCode& code) {
    int slot = tileSlotFor(code);
    return slot < 0 ? Image{} : tileImages[size_t(slot)];
}

// Neighbours off the map hold no code, so they count for nothing.
int groundDigitFor(int32_t x, int32_t y) {
    static constexpr int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    std::array<int, groundDigits> counts{};
    for (const auto& step : around) {
        int64_t nx = int64_t(x) + step[0];
        int64_t ny = int64_t(y) + step[1];
        if (nx < 0 || nx >= mapSize || ny < 0 || ny >= mapSize) {
            continue;
        }
        TileCode code = cellAt(int32_t(nx), int32_t(ny));
        if (!code.empty() && code.text[0] >= '0' && code.text[0] < '0' + groundDigits) {
            ++counts[code.text[0] - '0'];
        }
    }
    // Only a greater count replaces the best, so a tie goes to the lower digit.
    int best = 0;
    for (int digit = 1; digit < groundDigits; ++digit) {
        if (counts[digit] > counts[best]) {
            best = digit;
        }
    }
    return best;
}
