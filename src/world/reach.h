// Where a walker can get to on the loaded map: the player by steps and two-cell jumps, an
// enemy by steps alone. Shared by the world checker and the generator, which both ask it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

enum class Moves { steps, stepsAndJumps };

class Reach {
public:
    // Every cell reachable from (x, y): a move lands only on a cell that does not block, and a
    // jump passes over anything. `allowed`, when given, also limits where a move may land. A
    // start outside the map reaches nothing, not even itself.
    Reach(int32_t x, int32_t y, Moves moves,
          const std::function<bool(int32_t, int32_t)>& allowed = {});

    bool contains(int32_t x, int32_t y) const;
    int64_t count() const { return int64_t(cells_.size()); }
    // The cells in the order they were found, nearest first, the start first of all.
    const std::vector<std::pair<int32_t, int32_t>>& cells() const { return cells_; }

private:
    std::vector<bool> seen_;  // column after column, as the map is held
    std::vector<std::pair<int32_t, int32_t>> cells_;
};
