// The reach search: breadth first over the map, one flag a cell.
#include "world/reach.h"

#include "world/world.h"

namespace {

size_t indexOf(int32_t x, int32_t y) { return size_t(x) * mapSize + size_t(y); }

}  // namespace

Reach::Reach(int32_t x, int32_t y, Moves moves,
             const std::function<bool(int32_t, int32_t)>& allowed)
    : seen_(size_t(mapSize) * mapSize, false) {
    if (!insideMap(x, y)) {
        return;
    }
    static constexpr int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int farthest = moves == Moves::stepsAndJumps ? 2 : 1;
    seen_[indexOf(x, y)] = true;
    cells_.push_back({x, y});
    for (size_t next = 0; next < cells_.size(); ++next) {
        auto [fromX, fromY] = cells_[next];
        for (const auto& d : directions) {
            for (int cells = 1; cells <= farthest; ++cells) {
                int32_t toX = movedBy(fromX, d[0] * cells), toY = movedBy(fromY, d[1] * cells);
                // A cell that does not block lies in the map, so its flag can be read.
                if (cellBlocks(toX, toY) || seen_[indexOf(toX, toY)] ||
                    (allowed && !allowed(toX, toY))) {
                    continue;
                }
                seen_[indexOf(toX, toY)] = true;
                cells_.push_back({toX, toY});
            }
        }
    }
}

bool Reach::contains(int32_t x, int32_t y) const { return insideMap(x, y) && seen_[indexOf(x, y)]; }
