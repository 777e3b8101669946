// The death screen: its two texts over the frame where the player died, the click box and its
// edges, which mouse reads count, and the frame at the start point afterwards.
#include "play/death.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display/frame.h"
#include "game/startup.h"
#include "harness.h"
#include "play/main_loop.h"
#include "play_script.h"

using namespace harness;
using platform::MouseState;

namespace {

std::vector<Pixel> pageCopy() {
    const Pixel* page = platform::pagePixels(0);
    return {page, page + platform::screenWidth * platform::screenHeight};
}

// A point in the box, with the left button: the click that ends any death.
constexpr MouseState okayClick{50, 104, 1};
constexpr double rescueTime = 2.0;

class DeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        play::paintWorld();
        // Near the top left corner, so the player is drawn where his cell is: (96, 96) here and
        // (256, 96) on the start point.
        playerX = playerY = 3;
        spawnX = 8;
        spawnY = 3;
    }
};

TEST_F(DeathTest, TheTextsStandOverTheFrameWhereThePlayerDiedUntilTheStartPointIsDrawn) {
    std::vector<Pixel> deathScreen;
    Script script;
    script.at(0.5, [&] { deathScreen = pageCopy(); });
    script.mouseAt(1.0, okayClick);
    script.install(5);
    playerDies();

    EXPECT_EQ(playerX, 8);
    EXPECT_EQ(playerY, 3);
    EXPECT_FALSE(play::diedTextShown() || play::okayTextShown()) << dumpPage();
    EXPECT_EQ(rgb(270, 110), play::playerColour & 0xFFFFFF) << "drawn on the start point";
    EXPECT_EQ(rgb(110, 110), play::groundColour & 0xFFFFFF) << dumpPage();

    // What the death screen must be: the frame around the cell of death, and white exactly where
    // the two texts' glyphs fall.
    playerX = playerY = 3;
    drawFrame();
    std::vector<Pixel> expected = pageCopy();
    platform::fillRect(0, 0, 639, 479, platform::black);
    platform::drawText(20, 20, "You died!");
    platform::drawText(40, 100, "Okay");
    std::vector<Pixel> glyphs = pageCopy();
    int whitePixels = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] == platform::white) {
            expected[i] = platform::white;
            ++whitePixels;
        }
    }
    ASSERT_GT(whitePixels, 0);
    ASSERT_EQ(deathScreen.size(), expected.size());
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (deathScreen[i] != expected[i] && wrong++ < 5) {
            ADD_FAILURE() << "pixel (" << i % 640 << ", " << i / 640 << ") is " << std::hex
                          << deathScreen[i] << ", not " << expected[i];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(expected[110 * 640 + 110] & 0xFFFFFF, play::playerColour & 0xFFFFFF)
        << "the player where he died";
}

// Mouse states at given times during one death starting at 0; a click on "Okay" at 2 s rescues
// the cases that must not end.
struct ClickCase {
    const char* name;
    std::vector<std::pair<double, MouseState>> mouse;
    double endsAt;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ClickBoxTest : public DeathTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickBoxTest, TheWaitEndsAtTheFirstReadShowingAButtonInTheBox) {
    Script script;
    for (const auto& [time, state] : GetParam().mouse) {
        script.mouseAt(time, state);
    }
    script.mouseAt(rescueTime, okayClick);
    script.install(5);
    playerDies();
    EXPECT_GE(platform::virtualTime(), GetParam().endsAt);
    EXPECT_LT(platform::virtualTime(), GetParam().endsAt + 0.003);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, ClickBoxTest,
    ::testing::Values(
        ClickCase{"TopLeftCorner", {{0.5, {40, 100, 1}}}, 0.5},
        ClickCase{"BottomRightCorner", {{0.5, {72, 110, 1}}}, 0.5},
        ClickCase{"LeftOfTheBox", {{0.5, {39, 100, 1}}}, rescueTime},
        ClickCase{"AboveTheBox", {{0.5, {40, 99, 1}}}, rescueTime},
        ClickCase{"RightOfTheBox", {{0.5, {73, 110, 1}}}, rescueTime},
        ClickCase{"BelowTheBox", {{0.5, {72, 111, 1}}}, rescueTime},
        ClickCase{"RightButton", {{0.5, {50, 104, 2}}}, 0.5},
        ClickCase{"MiddleButton", {{0.5, {50, 104, 4}}}, 0.5},
        ClickCase{"FourthButton", {{0.5, {50, 104, 8}}}, 0.5},
        ClickCase{"FifthButton", {{0.5, {50, 104, 16}}}, 0.5},
        ClickCase{"NoButton", {{0.5, {50, 104, 0}}}, rescueTime},
        ClickCase{"InactiveWindow", {{0.5, {-1, -1, -1}}}, rescueTime},
        ClickCase{"PressedOutsideThenMovedIn", {{0.5, {30, 104, 1}}, {0.8, {50, 104, 1}}}, 0.8},
        ClickCase{
            "ReleasedBeforeMovingIn", {{0.5, {30, 104, 1}}, {0.8, {50, 104, 0}}}, rescueTime}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeathTest, KeysDoNotEndTheWaitAndStayQueued) {
    Script script;
    script.at(0.5, [] {
        platform::postKey(keyCloseRequest);
        platform::postKey(keyUp);
    });
    script.mouseAt(1.0, okayClick);
    script.install(5);
    EXPECT_TRUE(playerDies());
    EXPECT_GE(platform::virtualTime(), 1.0);
    EXPECT_EQ(platform::readKey(), keyCloseRequest);
    EXPECT_EQ(platform::readKey(), keyUp);
}

// A mend: a start point that kills at once brings the death screen back after every click, so
// Esc held while the screen waits ends the game, as it does between frames. Until then the
// screen is as it always was; after it the player is not moved and nothing more is drawn.
TEST_F(DeathTest, EscHeldWhileTheScreenWaitsEndsTheDeathWithoutARespawn) {
    play::PageWatch watch;
    Script script;
    script.at(0.5, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(5);
    EXPECT_FALSE(playerDies());
    EXPECT_GE(platform::virtualTime(), 0.5);
    EXPECT_LT(platform::virtualTime(), 0.503);
    EXPECT_EQ(playerX, 3);
    EXPECT_EQ(playerY, 3);
    EXPECT_TRUE(play::diedTextShown() && play::okayTextShown()) << dumpPage();
    ASSERT_FALSE(watch.changes().empty());
    EXPECT_EQ(watch.changes().back().shown, play::Shown::okayText);
}

TEST_F(DeathTest, AButtonStillHeldFromThePreviousDeathEndsTheNextAtItsFirstRead) {
    play::PageWatch watch;
    Script script;
    script.mouseAt(0.5, okayClick);
    // Lets a game that wrongly waits for a fresh press finish, and fail, instead of hanging.
    script.mouseAt(3.0, {50, 104, 0}).mouseAt(3.1, okayClick);
    script.install(5);
    playerDies();
    const double firstEnd = platform::virtualTime();
    EXPECT_GE(firstEnd, 0.5);
    playerDies();
    EXPECT_EQ(platform::virtualTime(), firstEnd);
    EXPECT_EQ(watch.deathScreens(), 2) << "the second death screen was drawn all the same";
}

TEST_F(DeathTest, TwoDeathsInTheLoopEachWaitForAClickOfTheirOwn) {
    playerX = playerY = 500;
    spawnX = spawnY = 500;
    worldMap[501][500] = tileCode('7');
    play::PageWatch watch;
    bool secondWaiting = false;
    Script script;
    script.keyAtFrame(0, keyRight);
    script.clickAt(0.5, okayClick.x, okayClick.y);  // let go at 0.55
    script.at(0.7, [] { platform::postKey(keyRight); });
    script.at(1.2, [&] { secondWaiting = play::okayTextShown(); });
    script.clickAt(1.5, okayClick.x, okayClick.y);
    script.at(1.8, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(5);
    runMainLoop();

    EXPECT_EQ(watch.deathScreens(), 2);
    EXPECT_TRUE(secondWaiting) << "the first death's click does not end the second";
    EXPECT_EQ(playerX, 500);
    EXPECT_EQ(playerY, 500);
}

// The whole game on a world whose start point kills: by lava, or by an enemy standing on it.
// Esc held on the first death screen ends the game at once, with every picture let go.
TEST(DeathEscTest, EscOnTheDeathScreenEndsTheGameWhateverKilled) {
    struct Case {
        const char* name;
        std::string map;
        std::string enemies;
    };
    const std::string ground = "000000\n000000\n000000\n000000\n000000\n";
    const Case cases[] = {
        {"lava on the start point", "5,5\n" + ground + "000007\n", ""},
        {"an enemy on the start point", "5,5\n" + ground + "000000\n", "5,5,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        DataFolder data;
        data.file("map.txt", c.map);
        data.file("enemyloc.txt", c.enemies);
        data.kinds(1);
        play::PageWatch watch;
        Script script;
        script.at(1.0, [] { platform::setKeyHeld(platform::scanEscape, true); });
        script.install(5);
        runGame();
        EXPECT_GE(platform::virtualTime(), 1.0);
        EXPECT_LT(platform::virtualTime(), 1.003) << "the game ended while the screen waited";
        EXPECT_EQ(watch.deathScreens(), 1);
        EXPECT_EQ(platform::liveImageCount(), 0) << "the pictures are let go";
    }
}

}  // namespace
