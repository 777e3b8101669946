// The view window around a cell, and around the player.
#include "world/view.h"

#include <algorithm>
#include <limits>

#include "world/world.h"

namespace {

// Bounds are worked out wide so that a player far past the map cannot overflow them; a right
// or bottom edge beyond the integer range is held at its top, which contains() reads the same.
int32_t heldToRange(int64_t value) {
    return int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

ViewWindow viewWindowAround(int32_t x, int32_t y) {
    int64_t left = std::max<int64_t>(int64_t(x) - playerColumnInView, 0);
    int64_t top = std::max<int64_t>(int64_t(y) - playerRowInView, 0);
    return ViewWindow{int32_t(left), heldToRange(left + viewColumns - 1), int32_t(top),
                      heldToRange(top + viewRows - 1)};
}

ViewWindow viewWindow() { return viewWindowAround(playerX, playerY); }
