// Start-up as the program runs it: Esc held while the world loads ends the game there, before
// its first frame, whether it comes before the first file or while the pictures are read.
#include "game/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "world/pictures.h"

using namespace harness;

namespace {

// Page 0 with only the four loading lines on it, as a fresh screen shows them.
uint64_t loadingLinesOnly() {
    resetAll();
    for (const char* line :
         {"Loading game...", " - Loading map...", " - Loading enemies...", " - Loading tiles..."}) {
        platform::printLine(line);
    }
    return pageHash();
}

TEST(StartupTest, EscHeldWhileLoadingEndsTheGameBeforeItsFirstFrame) {
    const uint64_t linesOnly = loadingLinesOnly();
    struct Case {
        const char* name;
        bool fromTheStart;  // else from the moment the first picture file is open
    };
    for (const Case& c : {Case{"from the start", true}, Case{"from the first picture", false}}) {
        SCOPED_TRACE(c.name);
        resetAll();
        DataFolder data;
        // Longer than one read of the map file, so that a read cut short would show.
        std::string map = "0,0\n";
        for (int y = 0; y < 100; ++y) {
            map += std::string(1000, '5') + "\n";
        }
        data.file("map.txt", map);
        data.kinds(2);
        data.picture("0.bmp", 0xFF102030);
        data.picture("t5.bmp", 0xFF405060);
        if (c.fromTheStart) {
            platform::setKeyHeld(platform::scanEscape, true);
        } else {
            platform::setPictureOpenedHook(
                [](const std::string&) { platform::setKeyHeld(platform::scanEscape, true); });
        }
        EXPECT_FALSE(loadGame());
        EXPECT_TRUE(platform::leftWhileLoading());
        EXPECT_EQ(pageHash(), linesOnly) << "no frame is drawn; " << dumpPage();
        if (c.fromTheStart) {
            EXPECT_TRUE(worldMap[0][0].empty()) << "nothing is read once Esc is held";
        } else {
            EXPECT_EQ(worldMap[999][99].byte(), '5') << "the map was read before Esc";
            const Pixel* kind = platform::imagePixels(enemyTypes[0].image);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(kind[0], platform::keyColour) << "the read is cut right after the open";
        }
        const Pixel* tile = platform::imagePixels(tileImages[5]);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile[0], platform::keyColour) << "the picture is not read";
        releaseImages();
        EXPECT_EQ(platform::liveImageCount(), 0);
    }
    platform::resetPlatform();
    EXPECT_FALSE(platform::leftWhileLoading()) << "a new run has not left yet";
}

// The whole run: with Esc held from the start the game ends without its frame loop and lets
// every picture go.
TEST(StartupTest, EscHeldFromTheStartEndsTheRunWithThePicturesReleased) {
    const uint64_t linesOnly = loadingLinesOnly();
    resetAll();
    DataFolder data;
    data.file("map.txt", "0,0\n0000\n");
    data.kinds(3);
    platform::setKeyHeld(platform::scanEscape, true);
    Script script;
    script.install(5);
    runGame();
    EXPECT_EQ(platform::virtualTime(), 0.0) << "no frame was waited out";
    EXPECT_EQ(pageHash(), linesOnly) << dumpPage();
    EXPECT_EQ(platform::liveImageCount(), 0);
}

}  // namespace
