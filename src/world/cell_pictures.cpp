// The ground an overlay stands on, found from its neighbours.
#include "world/cell_pictures.h"

#include <array>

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
