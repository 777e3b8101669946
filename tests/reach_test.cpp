// The reach search on small drawn maps: what steps and jumps land on, what blocks them, and
// that the search stays inside the map at its edges.
#include "world/reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "world/world.h"

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// Draws rows of tile codes from the top left corner on a map of walls; '.' leaves a cell empty.
void drawMap(const std::vector<std::string>& rows, char rest = '9') {
    resetWorld();
    // The map is stored by column, so the outer index is x and the inner one y. Filling all of it
    // first means that cells beyond the drawn rows hold `rest`; with the default '9' a drawing is
    // enclosed by walls even where its own border is left out.
    for (auto& column : worldMap) {
        column.fill(tileCode(rest));
    }
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            char c = rows[y][x];
            // Rows are read as text, y first, while the map takes x first, so this line swaps the
            // two: the third character of the second row lands at worldMap[2][1].
            worldMap[x][y] = tileCode(c == '.' ? '\0' : c);
        }
    }
}

// Takes its own copy and orders it by x, then y, so that comparisons don't depend on the order in
// which the search finds cells. Duplicates stay and would still fail a comparison.
Cells sorted(Cells cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::pair<int32_t, int32_t> start;
    Moves moves;
    // Includes the start cell itself, which counts as reached without a move.
    Cells reached;
};

TEST(Reach, LandsOnlyWhereNothingBlocksAndJumpsOverAnything) {
    const std::string high(1, char(0xC8));  // a byte above 127: above "4", so it blocks
    // In the first case the jump from x = 1 clears the wall at 2 and lands on 3, and a step
    // reaches 4. A jump from 4 over 5 would land on the wall at 6, so the search ends there.
    const Case cases[] = {
        {"a jump clears one wall, not two",
         {"9999999", "9090099", "9999999"},
         {1, 1},
         Moves::stepsAndJumps,
         {{1, 1}, {3, 1}, {4, 1}}},
        {"the hazard is jumped, never landed on",
         {"99999", "90709", "99999"},
         {1, 1},
         Moves::stepsAndJumps,
         {{1, 1}, {3, 1}}},
        {"steps alone stop at a wall", {"99999", "90909", "99999"}, {1, 1}, Moves::steps, {{1, 1}}},
        {"a high byte blocks like any code above 4",
         {"99999", "90" + high + "09", "99999"},
         {1, 1},
         Moves::steps,
         {{1, 1}}},
        {"every digit up to 4 is walked on",
         {"9999999", "9012349", "9999999"},
         {1, 1},
         Moves::steps,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"an empty cell is walked on",
         {"9999", "90.9", "9999"},
         {1, 1},
         Moves::steps,
         {{1, 1}, {2, 1}}},
        {"steps go up and to the left",
         {"99999", "90009", "99909", "99999"},
         {3, 2},
         Moves::steps,
         {{3, 2}, {3, 1}, {2, 1}, {1, 1}}},
        {"jumps go up and to the left",
         {"99999", "99909", "99999", "90909", "99999"},
         {3, 3},
         Moves::stepsAndJumps,
         {{3, 3}, {1, 3}, {3, 1}}},
        {"moves turn at corners, up and down too",
         {"99999", "90999", "90009", "99909", "99999"},
         {1, 1},
         Moves::steps,
         {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawMap(c.rows);
        Reach reach(c.start.first, c.start.second, c.moves);
        EXPECT_EQ(sorted(reach.cells()), sorted(c.reached));
        EXPECT_EQ(reach.count(), int64_t(c.reached.size()));
        // The one point of order that is held fixed: the start comes first in cells().
        EXPECT_EQ(reach.cells().front(), c.start);
        for (auto [x, y] : c.reached) {
            EXPECT_TRUE(reach.contains(x, y)) << x << "," << y;
        }
    }
}

// Cells off the map block: a search from a corner neither wraps round nor reads outside.
TEST(Reach, StopsAtTheMapEdges) {
    // With no walls at all each cell must be counted exactly once. The cast comes before the
    // product so that it is worked out in 64 bits.
    drawMap({}, '0');
    EXPECT_EQ(Reach(0, 0, Moves::stepsAndJumps).count(), int64_t(mapSize) * mapSize);

    drawMap({});
    // Opens three cells around the last corner, which itself stays a wall. The way leads left,
    // then down; a jump over the corner from either end would land one past the map.
    worldMap[mapSize - 1][mapSize - 2] = worldMap[mapSize - 2][mapSize - 2] = tileCode('0');
    worldMap[mapSize - 2][mapSize - 1] = tileCode('0');
    Reach corner(mapSize - 1, mapSize - 2, Moves::stepsAndJumps);
    EXPECT_EQ(sorted(corner.cells()), sorted({{mapSize - 1, mapSize - 2},
                                              {mapSize - 2, mapSize - 2},
                                              {mapSize - 2, mapSize - 1}}));
    EXPECT_FALSE(corner.contains(mapSize, mapSize - 2));
    EXPECT_FALSE(corner.contains(-1, 0));
}

TEST(Reach, AStartOffTheMapReachesNothing) {
    drawMap({"000"});
    // The first start is one step from the open cell (0, 0), yet must not enter the map from
    // outside. At INT32_MAX even adding 1 to a coordinate would overflow, so the start has to be
    // checked before any move is worked out.
    for (auto [x, y] : Cells{{-1, 0}, {0, mapSize}, {INT32_MAX, INT32_MAX}}) {
        Reach reach(x, y, Moves::stepsAndJumps);
        EXPECT_EQ(reach.count(), 0);
        EXPECT_FALSE(reach.contains(x, y));
    }
}

TEST(Reach, AllowedCellsLimitWhereMovesLand) {
    drawMap({"99999999", "90000009", "99999999"});
    // The cells up to x = 6 are open, but the predicate refuses 4 and beyond, so neither the step
    // from 3 to 4 nor the jumps from 2 to 4 and 3 to 5 may land.
    Reach reach(1, 1, Moves::stepsAndJumps, [](int32_t x, int32_t) { return x <= 3; });
    EXPECT_EQ(sorted(reach.cells()), sorted({{1, 1}, {2, 1}, {3, 1}}));
}

}  // namespace
