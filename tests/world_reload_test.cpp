// The whole game under --watch, headless: files of the data folder changed between frames, and
// what the following frames show, where the player stands and what standard error says.
#include "play/world_reload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/startup.h"
#include "harness.h"
#include "play_script.h"
#include "world/view.h"

using namespace harness;
namespace fs = std::filesystem;

namespace {

// Each tile digit its own colour, none white and none the player's.
constexpr Pixel digitColours[] = {0xFF2040A0, 0xFF20A040, 0xFFA0A020, 0xFF8020A0};
constexpr Pixel playerColour = 0xFFC03020;
constexpr int32_t startX = 50, startY = 50;

// A map of `size` x `size` cells of `digit`, with the start point and a few cells changed.
std::string mapText(char digit, int size = 100, int32_t spawnX = startX, int32_t spawnY = startY,
                    std::vector<std::pair<int, int>> others = {}, char other = '1') {
    std::string text = std::to_string(spawnX) + "," + std::to_string(spawnY) + "\n";
    for (int y = 0; y < size; ++y) {
        std::string row(size_t(size), digit);
        for (auto [x, at] : others) {
            if (at == y) {
                row[size_t(x)] = other;
            }
        }
        text += row + "\n";
    }
    return text;
}

// The world's files written into `folder`, as a world maker's tools would save them.
void writeWorld(const fs::path& folder, const std::string& map,
                const std::vector<Pixel>& colours = {digitColours[0], digitColours[1],
                                                     digitColours[2], digitColours[3]}) {
    fs::create_directories(folder);
    writeFile(folder / "map.txt", map);
    for (size_t n = 0; n < colours.size(); ++n) {
        writeFile(folder / numbered("t", int64_t(n)).append(".bmp"),
                  bmpFile(solidPicture(colours[n]), 32, 32));
    }
    writeFile(folder / "guy.bmp", bmpFile(solidPicture(playerColour), 32, 32));
}

// The screen cell that shows map cell (x, y) while the player stands away from the map's edges.
Pixel shownAt(int32_t x, int32_t y) {
    int column = x - playerX + playerColumnInView;
    int row = y - playerY + playerRowInView;
    bool onScreen = column >= 0 && column < 20 && row >= 0 && row < 13;
    return onScreen ? pixel(column * 32 + 16, row * 32 + 16) : 0;
}

// The one colour of every cell on screen but the player's, or 0 when they differ: a frame made
// of two worlds.
Pixel wholeGround() {
    Pixel first = pixel(16, 16);
    for (int row = 0; row < 13; ++row) {
        for (int column = 0; column < 20; ++column) {
            if (row == playerRowInView && column == playerColumnInView) {
                continue;
            }
            if (pixel(column * 32 + 16, row * 32 + 16) != first) {
                return 0;
            }
        }
    }
    return first;
}

class WorldReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        writeWorld(folder.path(), mapText('0'));
        watchWorldFiles(true);
    }
    void TearDown() override {
        watchWorldFiles(false);
        platform::setPictureOpenedHook(nullptr);
    }

    // Runs the game until Esc at `lastFrame`, with the page's colour at map cell (x, y) seen
    // before each frame up to it: index n holds what frame n - 1 left on screen.
    std::vector<Pixel> runSeeing(Script& script, int lastFrame, int32_t x, int32_t y) {
        std::vector<Pixel> seen(size_t(lastFrame) + 1, 0);
        for (int n = 1; n <= lastFrame; ++n) {
            script.atFrame(n, [&seen, n, x, y] { seen[size_t(n)] = shownAt(x, y); });
        }
        script.escAtFrame(lastFrame);
        script.install();
        runGame();
        return seen;
    }

    DataFolder folder;
};

// A save noticed at frame 10 has settled 100 ms later, by frame 12's start: frame 11 still
// shows the old cell, frame 12 the new one, with the player where they walked to.
TEST_F(WorldReloadTest, NewCellsShowOnTheFrameAfterTheChangeSettles) {
    Script script;
    script.keyAtFrame(2, keyRight).keyAtFrame(4, keyRight);
    script.atFrame(10, [&] {
        writeFile(folder.path() / "map.txt", mapText('0', 100, startX, startY, {{53, 50}}));
    });
    std::vector<Pixel> seen = runSeeing(script, 16, 53, 50);
    for (int n = 6; n <= 12; ++n) {
        EXPECT_EQ(seen[size_t(n)], digitColours[0]) << "frame " << n - 1 << "\n" << dumpPage();
    }
    for (int n = 13; n <= 16; ++n) {
        EXPECT_EQ(seen[size_t(n)], digitColours[1]) << "frame " << n - 1 << "\n" << dumpPage();
    }
    EXPECT_EQ(playerX, startX + 2);
    EXPECT_EQ(playerY, startY);
}

TEST_F(WorldReloadTest, WithoutWatchASaveChangesNothing) {
    watchWorldFiles(false);
    Script script;
    script.atFrame(3, [&] { writeFile(folder.path() / "map.txt", mapText('1', 100, 10, 10)); });
    std::vector<Pixel> seen = runSeeing(script, 12, 51, 50);
    EXPECT_EQ(seen[12], digitColours[0]) << dumpPage();
    EXPECT_EQ(playerX, startX);
}

// A map that no longer reaches the player's cell sends them to its start point; pictures come
// new with it.
TEST_F(WorldReloadTest, PlayerOffTheNewMapGoesToItsStartPoint) {
    Script script;
    script.keyAtFrame(2, keyRight);
    script.atFrame(5, [&] {
        writeWorld(folder.path(), mapText('2', 30, 20, 21),
                   {digitColours[0], digitColours[1], digitColours[3]});
    });
    runSeeing(script, 10, 51, 50);
    EXPECT_EQ(playerX, 20);
    EXPECT_EQ(playerY, 21);
    EXPECT_EQ(wholeGround(), digitColours[3]) << dumpPage();
}

// Saves that cannot be a world: the old one stays on screen, one line says why, and the next
// good save is played.
struct BrokenSave {
    const char* name;
    void (*spoil)(const fs::path& data);
    const char* said;
};

void PrintTo(const BrokenSave& c, std::ostream* out) { *out << c.name; }

const BrokenSave brokenSaves[] = {
    {"MapRemoved", [](const fs::path& data) { fs::remove(data / "map.txt"); }, "map.txt"},
    {"PictureCutShort",
     [](const fs::path& data) {
         writeFile(data / "map.txt", mapText('1'));
         std::vector<unsigned char> bmp = bmpFile(solidPicture(digitColours[1]), 32, 32);
         bmp.resize(20);
         writeFile(data / "t1.bmp", bmp);
     },
     "t1.bmp"},
    {"MapIsAFolder",
     [](const fs::path& data) {
         fs::remove(data / "map.txt");
         fs::create_directory(data / "map.txt");
     },
     "map.txt"},
};

class BrokenSaveTest : public WorldReloadTest, public ::testing::WithParamInterface<BrokenSave> {};

TEST_P(BrokenSaveTest, KeepsTheOldWorldUntilTheNextChange) {
    const BrokenSave& c = GetParam();
    Script script;
    script.keyAtFrame(2, keyDown);
    script.atFrame(5, [&] { c.spoil(folder.path()); });
    script.atFrame(12, [&] {
        EXPECT_EQ(wholeGround(), digitColours[0]) << dumpPage();
        EXPECT_EQ(playerY, startY + 1);
        fs::remove_all(folder.path());
        writeWorld(folder.path(), mapText('2'));
    });
    testing::internal::CaptureStderr();
    std::vector<Pixel> seen = runSeeing(script, 18, 51, 51);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen[18], digitColours[2]) << dumpPage();
    EXPECT_EQ(playerY, startY + 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("not played"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Saves, BrokenSaveTest, ::testing::ValuesIn(brokenSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that lands while the game reads the one before is caught half read: that world is
// dropped, and the one after it played. Every frame shows one world whole.
TEST_F(WorldReloadTest, NoFrameShowsTwoWorlds) {
    Script script;
    bool secondSaveDone = false;
    script.atFrame(4, [&] {
        writeFile(folder.path() / "map.txt", mapText('1'));
        platform::setPictureOpenedHook([&](const std::string& name) {
            if (name == "Data\\guy.bmp" && !secondSaveDone) {
                secondSaveDone = true;
                writeFile(folder.path() / "map.txt", mapText('2'));
            }
        });
    });
    std::vector<Pixel> grounds;
    platform::WindowHooks hooks;
    script.install();
    script.escAtFrame(20);
    // Every change of page 0 is looked at as it happens.
    static std::vector<Pixel>* seen = nullptr;
    seen = &grounds;
    hooks.shownPageChanged = [] { seen->push_back(wholeGround()); };
    platform::setWindowHooks(hooks);
    runGame();
    platform::setWindowHooks({});
    ASSERT_TRUE(secondSaveDone);
    std::vector<Pixel> worlds;
    for (Pixel ground : grounds) {
        EXPECT_NE(ground, 0u) << "a frame of two worlds";
        if (ground == platform::black) {
            continue;  // the screen as it opens, before the first frame
        }
        if (worlds.empty() || worlds.back() != ground) {
            worlds.push_back(ground);
        }
    }
    EXPECT_EQ(worlds, (std::vector<Pixel>{digitColours[0], digitColours[2]}));
}

// A death screen waiting for its click is left by a new world, as the click would leave it.
TEST_F(WorldReloadTest, WaitingDeathScreenIsLeftByANewWorld) {
    writeFile(folder.path() / "map.txt", mapText('0', 100, startX, startY, {{51, 50}}, '7'));
    Script script;
    script.keyAtFrame(2, keyRight);
    script.at(2.0, [&] {
        EXPECT_TRUE(play::okayTextShown()) << dumpPage();
        writeFile(folder.path() / "map.txt", mapText('1', 100, 40, 41));
    });
    script.at(3.0, [&] {
        EXPECT_FALSE(play::okayTextShown()) << dumpPage();
        EXPECT_EQ(wholeGround(), digitColours[1]) << dumpPage();
        EXPECT_EQ(playerX, 40);
        EXPECT_EQ(playerY, 41);
    });
    script.escAtFrame(40);
    script.install();
    runGame();
}

// The import puts a whole new folder in place of the old, by an exchange or by two renames;
// either way the new world is read, and saves into the new folder are followed too.
void exchangeFolders(const fs::path& built, const fs::path& data) {
    ASSERT_EQ(::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, data.c_str(), RENAME_EXCHANGE), 0);
    fs::remove_all(built);
}

void renameTwice(const fs::path& built, const fs::path& data) {
    fs::rename(data, data.string() + ".old");
    fs::rename(built, data);
    fs::remove_all(data.string() + ".old");
}

struct FolderSwap {
    const char* name;
    void (*swap)(const fs::path& built, const fs::path& data);
};

void PrintTo(const FolderSwap& c, std::ostream* out) { *out << c.name; }

class FolderSwapTest : public WorldReloadTest, public ::testing::WithParamInterface<FolderSwap> {};

TEST_P(FolderSwapTest, NewFolderIsReadAndFollowed) {
    fs::path built = folder.path().string() + ".new";
    Script script;
    script.atFrame(4, [&] {
        writeWorld(built, mapText('3'));
        GetParam().swap(built, folder.path());
    });
    script.atFrame(6, [&] { EXPECT_EQ(wholeGround(), digitColours[3]) << dumpPage(); });
    script.atFrame(8, [&] { writeFile(folder.path() / "map.txt", mapText('2')); });
    std::vector<Pixel> seen = runSeeing(script, 14, 51, 50);
    EXPECT_EQ(seen[14], digitColours[2]) << dumpPage();
}

INSTANTIATE_TEST_SUITE_P(Ways, FolderSwapTest,
                         ::testing::Values(FolderSwap{"Exchanged", exchangeFolders},
                                           FolderSwap{"RenamedTwice", renameTwice}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
