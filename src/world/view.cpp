// The view window around the player.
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

ViewWindow viewWindow() {
    int64_t left = std::max<int64_t>(int64_t(playerX) - playerColumnInView, 0);
    int64_t top = std::max<int64_t>(int64_t(playerY) - playerRowInView, 0);
    return ViewWindow{int32_t(left), heldToRange(left + viewColumns - 1), int32_t(top),
                      heldToRange(top + viewRows - 1)};
}
