// The frame loop driven headless: the key latch, steps and jumps against the tile rules, deaths
// on the hazard, the order of drawing and enemies, and the pace of the frames.
#include "play/main_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "play_script.h"

using namespace harness;
using play::PageWatch;

namespace {

// Runs runMainLoop on virtual time with scripted input and checks where the player ends up, when
// deaths show and when frames are drawn. A test first sets the shared globals (player, start
// point, map cells, enemies), then fills a Script with keys, clicks and callbacks, installs it and
// calls the loop, which returns once Escape is held at the start of a frame. Callbacks sample the
// globals or the page while the loop runs; PageWatch keeps the drawing times and death screens for
// the checks afterwards. The latch, move and hazard rules are tables of cases, while enemies and
// timing have tests of their own.
struct Position {
    int32_t x, y;
    bool operator==(const Position&) const = default;
};

// Lets a failed comparison print coordinates; it has to stay in Position's namespace for
// GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

// Reads the globals at the moment of the call, so a callback must call it itself rather than
// capture an earlier result.
Position player() { return {playerX, playerY}; }

// The map is indexed by x first, then y. Nothing here checks the range, so cases at the map's edge
// place no cells.
void putCell(int32_t x, int32_t y, char code) { worldMap[x][y] = tileCode(code); }

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so that the positions set below it are what the loop starts from.
        // Player and start point share a cell here; a test that must recognise a respawn moves the
        // start point away.
        resetAll();
        playerX = playerY = 500;
        spawnX = spawnY = 500;
    }
};

// One case of the latch: key texts queued before given frames, and the move each frame makes,
// one character a frame: "." none, "UDLR" a step, "udlr" a jump.
struct LatchCase {
    // Also becomes the GoogleTest case name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    std::vector<std::pair<int, std::string>> keys;
    // Its length sets how many frames run, so trailing dots add frames in which nothing may move.
    std::string moves;
};

// Rows grow downwards, so up subtracts from y. A character outside the eight moves counts as
// standing still, so a mistyped one does not fail by itself.
Position afterMove(Position p, char move) {
    switch (move) {
        case 'U':
            return {p.x, p.y - 1};
        case 'D':
            return {p.x, p.y + 1};
        case 'L':
            return {p.x - 1, p.y};
        case 'R':
            return {p.x + 1, p.y};
        case 'u':
            return {p.x, p.y - 2};
        case 'd':
            return {p.x, p.y + 2};
        case 'l':
            return {p.x - 2, p.y};
        case 'r':
            return {p.x + 2, p.y};
        default:
            return p;
    }
}

void PrintTo(const LatchCase& c, std::ostream* out) { *out << c.name; }

class LatchTest : public MainLoopTest, public ::testing::WithParamInterface<LatchCase> {};

// The position is checked after each frame rather than only at the end, so a key that acts a frame
// early or late fails even if the final cell is right. "U.D" expects (500, 499), (500, 499), (500,
// 500).
TEST_P(LatchTest, EachFrameMovesAsTheLatchAllows) {
    const LatchCase& c = GetParam();
    const int frames = int(c.moves.size());
    Script script;
    for (const auto& [frame, text] : c.keys) {
        script.keyAtFrame(frame, text);
    }
    std::vector<Position> seen(frames);
    for (int frame = 0; frame < frames; ++frame) {
        // The start of frame + 1 is the first moment at which the frame's move is complete. The
        // frame number is captured by value because the callbacks run after this loop has ended;
        // seen is already at full size and outlives the run.
        script.atFrame(frame + 1, [&seen, frame] { seen[frame] = player(); });
    }
    // With frames = 3, frames 0 to 2 run, and the last sample falls due at the start of frame 3,
    // where the loop ends.
    script.escAtFrame(frames);
    script.install(10);
    runMainLoop();

    Position expected{500, 500};
    for (int frame = 0; frame < frames; ++frame) {
        expected = afterMove(expected, c.moves[frame]);
        EXPECT_EQ(seen[frame], expected) << "after frame " << frame;
    }
}

// escText is the typed character, which is separate from the held Escape key that ends the loop:
// its case plays on for several frames after it.
const std::string letter = "a", escText = "\x1B", enter = "\r", functionKey = "\xFF;";

// A frame that finds no key clears the latch; until then each frame takes one key without acting
// on it. In the queued repeats case Right acts in frame 0, frames 1 to 4 use up the four repeats,
// and frame 5 takes Up, still latched. Frame 6 finds nothing and clears the latch, so Down acts in
// frame 7. A letter also discards the keys behind it but leaves the latch clear, so Left acts in
// the very next frame.
INSTANTIATE_TEST_SUITE_P(
    Keys, LatchTest,
    ::testing::Values(
        LatchCase{"KeysBehindAnActingOneInItsFrameAreThrownAway",
                  {{0, keyUp}, {0, keyRight}, {0, keyLeft}, {2, keyDown}},
                  "U.D"},
        LatchCase{"ALetterFirstThrowsAwayTheArrowsBehindIt",
                  {{0, letter}, {0, keyUp}, {0, keyRight}, {1, keyLeft}},
                  ".L"},
        LatchCase{
            "AHeldKeysRepeatsDoNotAct",
            {{0, keyRight}, {1, keyRight}, {2, keyRight}, {3, keyRight}, {4, keyRight}, {6, keyUp}},
            "R.....U"},
        LatchCase{"RepeatsLeftInTheQueueGoOneAFrame",
                  {{0, keyRight},
                   {1, keyRight},
                   {1, keyRight},
                   {2, keyRight},
                   {2, keyRight},
                   {5, keyUp},
                   {7, keyDown}},
                  "R......D"},
        LatchCase{"SpaceBeforeAnyArrowMovesNothingButSetsTheLatch",
                  {{0, keySpace}, {1, keyRight}, {3, keyRight}},
                  "...R"},
        LatchCase{"SpaceJumpsTheWayTheLastArrowWent",
                  {{0, keyDown},
                   {2, keySpace},
                   {4, keyLeft},
                   {6, keySpace},
                   {8, keyUp},
                   {10, keySpace},
                   {12, keyRight},
                   {14, keySpace},
                   {16, keySpace}},
                  "D.d.L.l.U.u.R.r.r"},
        LatchCase{"OtherTextsDoNothingAndLeaveTheLatchClear",
                  {{0, keyCloseRequest},
                   {1, escText},
                   {2, enter},
                   {3, functionKey},
                   {4, letter},
                   {5, keyUp}},
                  ".....U"}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps and jumps against the map: cells relative to the start, keys two frames apart so the
// latch clears between them.
struct MoveCase {
    const char* name;
    Position start;
    std::vector<std::pair<Position, char>> cells;
    std::vector<std::string> keys;
    // An absolute map position, unlike the cells above.
    Position expected;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class MoveTest : public MainLoopTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, OnlyTheLandingCellCounts) {
    const MoveCase& c = GetParam();
    playerX = c.start.x;
    playerY = c.start.y;
    for (const auto& [at, code] : c.cells) {
        putCell(c.start.x + at.x, c.start.y + at.y, code);
    }
    PageWatch watch;
    Script script;
    for (size_t i = 0; i < c.keys.size(); ++i) {
        script.keyAtFrame(int(2 * i), c.keys[i]);
    }
    // The last key gets its own frame and one empty frame before the loop ends: two keys go to
    // frames 0 and 2, and Escape is held at frame 4.
    script.escAtFrame(int(2 * c.keys.size()));
    script.install(5);
    runMainLoop();

    EXPECT_EQ(player(), c.expected);
    // Shows that the result came from the move rules and not from a death and respawn.
    EXPECT_EQ(watch.deathScreens(), 0);
}

// A jump needs an arrow first to set its direction. For the hazard at (500, 499), Down goes to
// 501, Up returns to 500 facing up, and Space lands on 498; Up alone would have stepped onto the
// hazard. A blocked jump is undone as a whole: from 501 towards a block at 503 the player stays at
// 501, not 502. '\xC8' is negative where char is signed, and must block all the same.
INSTANTIATE_TEST_SUITE_P(
    Cells, MoveTest,
    ::testing::Values(
        MoveCase{
            "AStepOntoABlockingCellIsUndone", {500, 500}, {{{1, 0}, '9'}}, {keyRight}, {500, 500}},
        MoveCase{"FourDoesNotBlockFiveDoes",
                 {500, 500},
                 {{{1, 0}, '4'}, {{2, 0}, '5'}},
                 {keyRight, keyRight},
                 {501, 500}},
        MoveCase{"LettersAndHighBytesBlock",
                 {500, 500},
                 {{{0, -1}, 'r'}, {{0, 1}, '\xC8'}},
                 {keyUp, keyDown},
                 {500, 500}},
        MoveCase{"AJumpPassesOverABlockingCell",
                 {500, 500},
                 {{{1, 0}, '9'}},
                 {keyRight, keySpace},
                 {502, 500}},
        MoveCase{"AJumpPassesOverTheHazard",
                 {500, 500},
                 {{{0, -1}, '7'}},
                 {keyDown, keyUp, keySpace},
                 {500, 498}},
        MoveCase{"AJumpOntoABlockingCellGoesBackWhole",
                 {500, 500},
                 {{{3, 0}, '9'}},
                 {keyRight, keySpace},
                 {501, 500}},
        MoveCase{"TheLeftEdgeHolds", {0, 5}, {}, {keyLeft}, {0, 5}},
        MoveCase{"TheTopEdgeHolds", {5, 0}, {}, {keyUp}, {5, 0}},
        MoveCase{"TheRightEdgeHolds", {999, 5}, {}, {keyRight}, {999, 5}},
        MoveCase{"TheBottomEdgeHolds", {5, 999}, {}, {keyDown}, {5, 999}},
        MoveCase{"AJumpOffTheLeftEdgeStaysPut", {1, 5}, {}, {keyLeft, keySpace}, {0, 5}},
        MoveCase{"AJumpOffTheRightEdgeStaysPut", {998, 5}, {}, {keyRight, keySpace}, {999, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// A step onto "7" from (500, 500), the start point ten cells to the right holding `spawnCode`;
// after the click, Space jumps by the arrow that led onto the hazard.
struct HazardCase {
    const char* name;
    char spawnCode;
    Position afterDeath;
    Position afterSpace;
};

void PrintTo(const HazardCase& c, std::ostream* out) { *out << c.name; }

class HazardTest : public MainLoopTest, public ::testing::WithParamInterface<HazardCase> {};

// The death moves the player to the start point before the blocking test runs, so that test judges
// the start cell. If it blocks, the step is undone to (500, 500), the cell before the hazard, and
// not to the start point.
TEST_P(HazardTest, AStepOntoTheHazardDiesThenTheBlockingTestLooksAtTheStartPoint) {
    const HazardCase& c = GetParam();
    putCell(501, 500, '7');
    spawnX = 510;
    putCell(spawnX, spawnY, c.spawnCode);
    PageWatch watch;
    Position seenAfterDeath{};
    Script script;
    script.keyAtFrame(0, keyRight);
    script.clickAt(0.5, 50, 104);
    // Sampled after the click has ended the death and before Space is posted, so the respawn and
    // the jump are checked apart. The gaps of a tenth of a second or more are longer than a frame.
    script.at(0.7, [&] { seenAfterDeath = player(); });
    script.at(0.8, [] { platform::postKey(keySpace); });
    script.at(1.2, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(5);
    runMainLoop();

    // A single death also shows that the hazard test does not fire again after the respawn, even
    // with a hazard at the start point.
    EXPECT_EQ(watch.deathScreens(), 1);
    EXPECT_EQ(seenAfterDeath, c.afterDeath);
    EXPECT_EQ(player(), c.afterSpace);
}

// '7' counts as blocking too, so a hazard start point sends the player back just as '9' does. From
// (500, 500) Space then jumps over the hazard at 501 and lands on 502.
INSTANTIATE_TEST_SUITE_P(
    SpawnCells, HazardTest,
    ::testing::Values(HazardCase{"FreeStartPoint", '0', {510, 500}, {512, 500}},
                      HazardCase{"BlockingStartPoint", '9', {500, 500}, {502, 500}},
                      HazardCase{"HazardStartPoint", '7', {500, 500}, {502, 500}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a death by stepping, a kill by an enemy leaves the player on the start cell even if that
// cell blocks, so the hazard there is met in the next frame.
TEST_F(MainLoopTest, AfterAKillOntoAHazardStartPointEachFrameKillsAgainUntilAKeyMovesOff) {
    enemies[0] = Enemy{500, 500, 0, 0, 0, 1};
    spawnX = 510;
    putCell(spawnX, spawnY, '7');
    PageWatch watch;
    Script script;
    // The enemy kills in frame 0. Frame 1 starts at once on the hazard and dies while the click
    // is still held, which ends that death at once; frame 2 dies and waits for the next click,
    // behind which Left is queued: frame 3 steps off before its hazard test.
    script.clickAt(0.5, 50, 104);
    script.clickAt(1.0, 50, 104).at(1.0, [] { platform::postKey(keyLeft); });
    script.clickAt(2.0, 50, 104);  // a fourth death would end here
    script.at(2.5, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(5);
    runMainLoop();

    std::vector<double> deaths;
    for (const auto& change : watch.changes()) {
        if (change.shown == play::Shown::okayText) {
            deaths.push_back(change.time);
            // The death is already counted here, so size 1 means the first one. It shows the
            // player where the enemy caught him; the later ones show him at the start point.
            EXPECT_EQ(change.playerX, deaths.size() == 1 ? 500 : 510);
        }
    }
    ASSERT_EQ(deaths.size(), 3u);
    EXPECT_EQ(deaths[0], 0.0);
    EXPECT_NEAR(deaths[1], 0.5, 0.003);
    // The second death ends without any waiting, so its frame still lasts its full time before the
    // next begins.
    EXPECT_NEAR(deaths[2], deaths[1] + frameSeconds, 1e-9);
    EXPECT_EQ(player(), (Position{509, 500}));
}

TEST_F(MainLoopTest, AStepOntoAnEnemyDiesInThatSameFrame) {
    enemies[0] = Enemy{501, 500, 0, 0, 0, 1};
    // Away from both the player and the enemy, so that the final position proves the respawn.
    spawnX = spawnY = 100;
    PageWatch watch;
    Script script;
    script.keyAtFrame(0, keyRight);
    script.clickAt(0.5, 50, 104);
    script.at(0.8, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(5);
    runMainLoop();

    ASSERT_EQ(watch.deathScreens(), 1);
    for (const auto& change : watch.changes()) {
        if (change.shown == play::Shown::okayText) {
            EXPECT_EQ(change.time, 0.0) << "the death comes in frame 0";
            EXPECT_EQ(change.playerX, 501);
        }
    }
    EXPECT_EQ(player(), (Position{100, 100}));
}

// The enemy's first draw makes it step up and its second keeps it still. Cells are 32 pixels high,
// so the sample at y 200 lies in its old row (192 to 223) and the one at y 170 in its new row (160
// to 191).
TEST_F(MainLoopTest, TheFrameShowsTheEnemiesWhereTheyStoodBeforeTheirUpdate) {
    play::paintWorld();
    enemies[0] = Enemy{505, 500, 0, 0, 0, 1};
    play::seedDraws({play::step, play::standStill});
    // The enemy at (505, 500) is drawn at (480, 192); one row up it is drawn at (480, 160).
    uint32_t atStart = 0, atStartAbove = 0, afterMove = 0, afterMoveBelow = 0;
    int32_t rowAfterFrame0 = 0;
    Script script;
    // When frame 1 starts, the page still holds frame 0's picture while enemies already holds the
    // result of frame 0's update. Reading both here shows their order.
    script.atFrame(1, [&] {
        atStart = rgb(490, 200);
        atStartAbove = rgb(490, 170);
        rowAfterFrame0 = enemies[0].y;
    });
    script.atFrame(2, [&] {
        afterMove = rgb(490, 170);
        afterMoveBelow = rgb(490, 200);
    });
    script.escAtFrame(2);
    script.install(5);
    runMainLoop();

    EXPECT_EQ(rowAfterFrame0, 499) << "frame 0's update moved the enemy up";
    // The mask drops the top byte, leaving the three colour bytes to compare.
    EXPECT_EQ(atStart, play::enemyColour & 0xFFFFFF) << "but frame 0 drew it before it moved";
    EXPECT_EQ(atStartAbove, play::groundColour & 0xFFFFFF);
    EXPECT_EQ(afterMove, play::enemyColour & 0xFFFFFF) << "frame 1 draws it where it went";
    EXPECT_EQ(afterMoveBelow, play::groundColour & 0xFFFFFF) << dumpPage();
}

TEST_F(MainLoopTest, FramesStartATwelfthApartAndEscCountsOnlyWhenHeldAtAFrameStart) {
    PageWatch watch;
    Script script;
    // Held and let go within frame 2's wait: frame 3 does not see it.
    script.holdKeyAtFrame(3, platform::scanEscape, true);
    // If the key were still down when frame 3 starts, the loop would end there with three frame
    // times instead of six.
    script.at(script.frameTime(3) + 0.01,
              [] { platform::setKeyHeld(platform::scanEscape, false); });
    script.escAtFrame(6);
    script.install(5);
    runMainLoop();

    std::vector<double> frames = watch.frameTimes();
    ASSERT_EQ(frames.size(), 6u);
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_NEAR(frames[frame], frame * frameSeconds, 1e-9) << "frame " << frame;
    }
    // Six frames of a twelfth make 0.5 seconds: the loop looks at Escape again only after the last
    // frame's wait.
    EXPECT_NEAR(platform::virtualTime(), 6 * frameSeconds, 1e-9) << "frame 5 waits its time out";
}

// Frame 2 dies at about 0.167 and waits for the click at 1.0. If the lost time were made up, a
// burst of extra frames would follow the click; instead one starts at once and the rest keep the
// normal pace from there.
TEST_F(MainLoopTest, TheFrameAfterADeathStartsAtOnceAndTheLostTimeIsNotMadeUp) {
    putCell(501, 500, '7');
    PageWatch watch;
    Script script;
    script.keyAtFrame(2, keyRight);
    script.clickAt(1.0, 50, 104);
    // Frames after the click start near 1.083, 1.167 and 1.25; the next, near 1.333, finds Escape
    // held. That gives the nine drawing times expected below.
    script.at(1.3, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(5);
    runMainLoop();

    // Frames 0 and 1, then frame 2 drawn by the death screen and again after the respawn.
    std::vector<double> frames = watch.frameTimes();
    // Stops the test on a wrong count, since the checks below index up to frames[8].
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_NEAR(frames[0], 0, 1e-9);
    EXPECT_NEAR(frames[1], frameSeconds, 1e-9);
    EXPECT_NEAR(frames[2], 2 * frameSeconds, 1e-9);
    const double click = frames[3];
    EXPECT_GE(click, 1.0);
    EXPECT_LT(click, 1.003) << "the wait ends at the first mouse read after the click";
    // Exact equality is meant: virtual time must not advance at all between these drawings.
    EXPECT_EQ(frames[4], click) << "the rest of frame 2 draws without waiting";
    EXPECT_EQ(frames[5], click) << "frame 3 starts at once";
    for (int later = 1; later <= 3; ++later) {
        EXPECT_NEAR(frames[5 + later], click + later * frameSeconds, 1e-9);
    }
}

}  // namespace
