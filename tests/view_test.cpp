// The view around any cell, as the tools ask for it: the very window a player standing there
// would have, whoever stands where.
#include "world/view.h"

#include <gtest/gtest.h>

#include <limits>

#include "world/world.h"

namespace {

TEST(ViewWindowAroundTest, IsThePlayersViewFromThatCellAndLeavesThePlayerWhereHeIs) {
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    constexpr int32_t least = std::numeric_limits<int32_t>::min();
    const int32_t places[][2] = {{500, 500}, {3, 500},   {500, 2},  {0, 0},           {10, 6},
                                 {995, 500}, {500, 997}, {-50, -7}, {most, most - 3}, {least, 7}};
    // The player stands far from each place asked about, so a window of his would differ.
    const int32_t players[][2] = {{250, 750}, {999, 0}};
    for (const auto& place : places) {
        playerX = place[0];
        playerY = place[1];
        ViewWindow expected = viewWindow();
        for (const auto& player : players) {
            playerX = player[0];
            playerY = player[1];
            ViewWindow view = viewWindowAround(place[0], place[1]);
            SCOPED_TRACE(testing::Message() << "at " << place[0] << ", " << place[1]);
            EXPECT_EQ(view.left, expected.left);
            EXPECT_EQ(view.right, expected.right);
            EXPECT_EQ(view.top, expected.top);
            EXPECT_EQ(view.bottom, expected.bottom);
            EXPECT_EQ(playerX, player[0]);
            EXPECT_EQ(playerY, player[1]);
        }
    }
}

}  // namespace
