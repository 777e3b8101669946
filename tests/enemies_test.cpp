// The enemy update on its own: steps, turns and the forced step, blocking and the map's edges,
// the view window's borders, one draw per enemy processed, and kills on contact.
#include "play/enemies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "play_script.h"
#include "world/random_source.h"

using namespace harness;
using namespace play;

namespace {

// Runs the enemy update one call at a time and checks what it leaves in the enemy table, the
// player's position and the count of death screens. A test places enemies in slots, fixes their
// actions with seedDraws where the action matters, updates, and compares cells. SetUp resets the
// shared world first, so whatever a test puts in the map or the table must come after it. Headings
// run 0 up, 1 right, 2 down, 3 left, and up means a smaller y. Cases that reach a death also
// install scripted clicks, because the update waits inside the death screen until one arrives.
struct Cell {
    int32_t x, y;
    bool operator==(const Cell&) const = default;
};

// Lets a failed comparison print both cells as coordinates.
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.x << ", " << c.y << ")";
}

Cell at(const Enemy& enemy) { return {enemy.x, enemy.y}; }

// Overwrites the whole slot, so nothing from an earlier case in the same test survives, and marks
// the enemy active. The reference points into the table itself, so it shows what later updates do
// to the enemy.
Enemy& place(int slot, Cell cell, int heading = 0, int turnPending = 0) {
    enemies[slot] = Enemy{cell.x, cell.y, 0, int8_t(heading), int8_t(turnPending), 1};
    return enemies[slot];
}

class EnemiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        // In mid-map the view window is not pushed in by an edge: columns 490 to 510, rows 494 to
        // 506. The start point lies far outside it, so a respawn cannot be mistaken for staying
        // put.
        playerX = playerY = 500;
        spawnX = spawnY = 100;
    }
};

// The other cases rely on seeds that yield chosen actions. If the generator or the mapping
// changes, this one shows that the seeds are at fault and not the enemy rules.
TEST_F(EnemiesTest, TheSeedsGiveTheDrawsTheCasesAskFor) {
    const std::vector<int> wanted{turnLeft, standStill, step, turnRight, alsoStep};
    platform::seedRandom(seedFor(wanted));
    for (int action : wanted) {
        // The action is the draw times five with the fraction cut off: a draw of 0.5 gives 2.5, so
        // action 2.
        EXPECT_EQ(int(5 * drawRandom()), action);
    }
}

TEST_F(EnemiesTest, UntilTheFirstTurnEveryStepGoesUp) {
    Enemy& enemy = place(0, {505, 503});
    // Both step actions move the enemy one cell, so three updates take y from 503 to 500. Column
    // 505 keeps it clear of the player.
    seedDraws({step, alsoStep, step});
    for (int update = 0; update < 3; ++update) {
        updateEnemies();
    }
    EXPECT_EQ(at(enemy), (Cell{505, 500}));
    EXPECT_EQ(enemy.heading, 0);
}

struct TurnCase {
    int heading;
    int action;
    int turnedTo;
};

TEST_F(EnemiesTest, TurnsGoAQuarterRoundAndWrapWithoutMoving) {
    // A left turn takes one from the heading and a right turn adds one, modulo 4: 0 turned left
    // gives 3, and 3 turned right gives 0.
    for (const TurnCase& c : {TurnCase{0, turnLeft, 3}, TurnCase{3, turnRight, 0},
                              TurnCase{1, turnLeft, 0}, TurnCase{2, turnRight, 3}}) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + ", action " +
                     std::to_string(c.action));
        Enemy& enemy = place(0, {505, 503}, c.heading);
        seedDraws({c.action});
        updateEnemies();
        EXPECT_EQ(enemy.heading, c.turnedTo);
        EXPECT_EQ(enemy.turnPending, 1);
        EXPECT_EQ(at(enemy), (Cell{505, 503}));
    }
}

TEST_F(EnemiesTest, ATurnForcesTheNextStepWhateverTheDraw) {
    Enemy& enemy = place(0, {505, 503});
    // The second draw is still used up, although the pending turn overrides it; the third update
    // therefore gets standStill.
    seedDraws({turnRight, turnLeft, standStill});
    updateEnemies();
    EXPECT_EQ(enemy.heading, 1);
    updateEnemies();
    EXPECT_EQ(at(enemy), (Cell{506, 503})) << "the turn left drawn is overridden by a step";
    EXPECT_EQ(enemy.heading, 1);
    EXPECT_EQ(enemy.turnPending, 0);
    updateEnemies();
    EXPECT_EQ(at(enemy), (Cell{506, 503})) << "then the draw counts again";
}

TEST_F(EnemiesTest, ABlockedForcedStepKeepsTheHeadingAndClearsTheTurn) {
    Enemy& enemy = place(0, {505, 503});
    // The map is indexed by x first, so this is the cell to the right of the enemy, the one it
    // faces after turning right.
    worldMap[506][503] = tileCode('9');
    // In order: turn to heading 1, a forced step that is blocked, a drawn step that is blocked,
    // then a left turn back to heading 0.
    seedDraws({turnRight, step, step, turnLeft});
    updateEnemies();
    updateEnemies();
    EXPECT_EQ(at(enemy), (Cell{505, 503}));
    EXPECT_EQ(enemy.heading, 1);
    EXPECT_EQ(enemy.turnPending, 0);
    updateEnemies();
    EXPECT_EQ(at(enemy), (Cell{505, 503})) << "a drawn step is blocked the same way";
    EXPECT_EQ(enemy.heading, 1);
    updateEnemies();
    EXPECT_EQ(enemy.heading, 0) << "only a turn gets it away";
    EXPECT_EQ(enemy.turnPending, 1);
}

TEST_F(EnemiesTest, ThePlayersBlockingRuleStopsEnemiesTooTheHazardIncluded) {
    struct CodeCase {
        char code;
        bool blocks;
    };
    for (const CodeCase& c :
         {CodeCase{'9', true}, CodeCase{'5', true}, CodeCase{'7', true}, CodeCase{'r', true},
          CodeCase{'\xC8', true}, CodeCase{'4', false}, CodeCase{' ', false}, CodeCase{0, false}}) {
        SCOPED_TRACE("code byte " + std::to_string(int(static_cast<unsigned char>(c.code))));
        Enemy& enemy = place(0, {505, 503});
        // The cell straight above, where heading 0 leads. Each case writes it anew, so the code
        // before it has no effect.
        worldMap[505][502] = tileCode(c.code);
        seedDraws({step});
        updateEnemies();
        EXPECT_EQ(at(enemy), (Cell{505, c.blocks ? 503 : 502}));
    }
}

// Whether an enemy is processed, shown by a pending turn: a processed enemy clears it (and tries
// its forced step up), one left out keeps everything.
struct WindowCase {
    const char* name;
    Cell player;
    Cell enemy;
    // Only the value 1 counts as active; the cases with 0 and 2 are both left out.
    int active;
    bool processed;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class WindowTest : public EnemiesTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, OnlyActiveEnemiesInsideTheWindowTakeATurn) {
    const WindowCase& c = GetParam();
    playerX = c.player.x;
    playerY = c.player.y;
    // No draws are seeded here, because a pending turn forces a step whatever is drawn. The flag
    // is cleared even when that step is blocked, so it shows processing where the position might
    // not.
    Enemy& enemy = place(0, c.enemy, 0, 1);
    enemy.active = int8_t(c.active);
    updateEnemies();
    EXPECT_EQ(enemy.turnPending, c.processed ? 0 : 1);
    if (!c.processed) {
        EXPECT_EQ(at(enemy), c.enemy);
        EXPECT_EQ(enemy.heading, 0);
    }
}

// The window reaches 10 columns and 6 rows from the player. For a player at (3, 2) it is pushed in
// to columns 0 to 20 and rows 0 to 12. At the right and bottom it is not pushed: a player at
// column 995 has a border at 1005, beyond the last map column 999, and an enemy there is still
// processed.
INSTANTIATE_TEST_SUITE_P(
    Borders, WindowTest,
    ::testing::Values(WindowCase{"Inside", {500, 500}, {505, 503}, 1, true},
                      WindowCase{"OnTheRightBorder", {500, 500}, {510, 500}, 1, true},
                      WindowCase{"PastTheRightBorder", {500, 500}, {511, 500}, 1, false},
                      WindowCase{"OnTheLeftBorder", {500, 500}, {490, 500}, 1, true},
                      WindowCase{"PastTheLeftBorder", {500, 500}, {489, 500}, 1, false},
                      WindowCase{"OnTheTopBorder", {500, 500}, {500, 494}, 1, true},
                      WindowCase{"PastTheTopBorder", {500, 500}, {500, 493}, 1, false},
                      WindowCase{"OnTheBottomBorder", {500, 500}, {500, 506}, 1, true},
                      WindowCase{"PastTheBottomBorder", {500, 500}, {500, 507}, 1, false},
                      WindowCase{"PushedRightAtTheLeftEdge", {3, 2}, {20, 12}, 1, true},
                      WindowCase{"PastThePushedRightBorder", {3, 2}, {21, 12}, 1, false},
                      WindowCase{"PastThePushedBottomBorder", {3, 2}, {20, 13}, 1, false},
                      WindowCase{"PastTheMapsRightEdge", {995, 500}, {1005, 500}, 1, true},
                      WindowCase{"OnePastThat", {995, 500}, {1006, 500}, 1, false},
                      WindowCase{"PastTheMapsBottomEdge", {500, 995}, {500, 1001}, 1, true},
                      WindowCase{"InactiveSlot", {500, 500}, {505, 503}, 0, false},
                      WindowCase{"ActiveOtherThanOne", {500, 500}, {505, 503}, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawn step at the map's edges; off the map counts as blocked.
struct EdgeCase {
    const char* name;
    Cell player;
    Cell enemy;
    int heading;
    Cell after;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class EdgeTest : public EnemiesTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, AStepOffTheMapIsUndone) {
    const EdgeCase& c = GetParam();
    playerX = c.player.x;
    playerY = c.player.y;
    Enemy& enemy = place(0, c.enemy, c.heading);
    seedDraws({step});
    updateEnemies();
    EXPECT_EQ(at(enemy), c.after);
    EXPECT_EQ(enemy.heading, c.heading);
}

// Only the destination decides. From (1003, 500) a step up leads to (1003, 499), still off the
// map, and is undone; from (1000, 500) a step left leads to column 999 and stands. The player is
// placed so that each enemy lies inside the window.
INSTANTIATE_TEST_SUITE_P(
    MapEdges, EdgeTest,
    ::testing::Values(EdgeCase{"LeftEdge", {5, 5}, {0, 5}, 3, {0, 5}},
                      EdgeCase{"TopEdge", {5, 5}, {5, 0}, 0, {5, 0}},
                      EdgeCase{"RightEdge", {995, 500}, {999, 500}, 1, {999, 500}},
                      EdgeCase{"BottomEdge", {500, 995}, {500, 999}, 2, {500, 999}},
                      EdgeCase{"PlacedPastTheMapStaysOff", {995, 500}, {1003, 500}, 0, {1003, 500}},
                      EdgeCase{
                          "PlacedPastTheMapStepsBackOn", {995, 500}, {1000, 500}, 3, {999, 500}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemiesTest, EveryProcessedEnemyTakesOneDrawAndNoOtherDoes) {
    Enemy& outside = place(0, {600, 600});
    Enemy& pending = place(1, {505, 503}, 0, 1);
    Enemy& last = place(2, {495, 503});
    // Drawn right, the pending enemy spends "turn left" on its forced step and the last one
    // stands still; a draw for the enemy outside, or none for the pending one, turns the last.
    seedDraws({turnLeft, standStill, turnRight});
    updateEnemies();
    EXPECT_EQ(at(outside), (Cell{600, 600}));
    EXPECT_EQ(at(pending), (Cell{505, 502}));
    EXPECT_EQ(pending.heading, 0);
    EXPECT_EQ(at(last), (Cell{495, 503}));
    // A draw spent on the outside enemy would hand this one "turn right" and heading 1; no draw
    // for the pending one would hand it "turn left" and heading 3.
    EXPECT_EQ(last.heading, 0);
    EXPECT_EQ(last.turnPending, 0);
}

TEST_F(EnemiesTest, AnEnemyThatStepsOntoThePlayerKillsOnlyAtItsNextTurn) {
    Enemy& enemy = place(0, {500, 501});
    // Contact is tested before the move. The first update finds the enemy at (500, 501), then
    // steps it onto the player; the second finds it there and kills.
    seedDraws({step, standStill});
    PageWatch watch;
    Script script;
    // The point lies in the death screen's click box, so this ends the wait that the second update
    // enters.
    script.clickAt(1.0, 50, 104);
    script.install(5);
    updateEnemies();
    EXPECT_EQ(at(enemy), (Cell{500, 500}));
    EXPECT_EQ(watch.deathScreens(), 0);
    updateEnemies();
    EXPECT_EQ(watch.deathScreens(), 1);
    EXPECT_EQ(playerX, 100);
    EXPECT_EQ(playerY, 100);
}

// Enemy 0 stands on the player and kills; enemy 1 stands elsewhere. Each turns right or steps
// after its contact test; a later enemy counts against the window from before the kill.
struct KillCase {
    const char* name;
    Cell secondEnemy;
    Cell spawn;
    int deaths;
    bool secondProcessed;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KillTest : public EnemiesTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillTest, AKillLeavesTheEnemysTurnAndTheOldWindowStanding) {
    const KillCase& c = GetParam();
    spawnX = c.spawn.x;
    spawnY = c.spawn.y;
    Enemy& killer = place(0, {500, 500});
    Enemy& second = place(1, c.secondEnemy);
    // The killer takes the first draw. The second enemy gets the turn only if it is processed, so
    // its heading tells whether it was.
    seedDraws({step, turnRight});
    PageWatch watch;
    Script script;
    // At most two deaths are expected, so there is a click to spare.
    script.clickAt(0.5, 50, 104).clickAt(1.5, 50, 104).clickAt(2.5, 50, 104);
    script.install(5);
    updateEnemies();

    EXPECT_EQ(watch.deathScreens(), c.deaths);
    EXPECT_EQ(playerX, c.spawn.x);
    EXPECT_EQ(playerY, c.spawn.y);
    EXPECT_EQ(at(killer), (Cell{500, 499})) << "the killer still takes its step";
    EXPECT_EQ(second.heading, c.secondProcessed ? 1 : 0);
    EXPECT_EQ(at(second), c.secondEnemy);
}

// Contact uses the player's current cell, but the window stays the old one. In the first case the
// player has already left for (100, 100), so the second enemy only turns. In the second he lands
// on it at (505, 502) and dies again. In the third he lands on it at (100, 100), outside columns
// 490 to 510, so it is skipped and there is one death.
INSTANTIATE_TEST_SUITE_P(
    Contact, KillTest,
    ::testing::Values(
        KillCase{"TwoOnThePlayersCell", {500, 500}, {100, 100}, 1, true},
        KillCase{"SecondOnTheStartPointInsideTheOldWindow", {505, 502}, {505, 502}, 2, true},
        KillCase{"SecondOnTheStartPointOutsideTheOldWindow", {100, 100}, {100, 100}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
