// Start-up as the program runs it: Esc held while the world loads ends the game there, before
// its first frame, whether it comes before the first file or while the pictures are read; and
// a missing or empty world said in one line on standard error, with what to do.
#include "game/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// What the line says, by what the working directory holds; the game still starts and shows
// its black screen (the run below), the line only says why and what to do instead.
TEST(StartupTest, AMissingOrEmptyWorldIsSaidWithWhatToDo) {
    namespace fs = std::filesystem;
    const fs::path shipped = "/opt/tile games/share/tilewalker";
    struct Case {
        const char* name;
        std::vector<std::string> files;  // under the scratch folder; a name ending in / a folder
        const char* enter;               // the working directory, under the scratch folder
        fs::path shipped;
        std::vector<std::string> says;  // empty: no line at all
    };
    const Case cases[] = {
        {"no data folder", {}, ".", {}, {"no data folder in @", "tilewalker ~/worlds/mine"}},
        {"no data folder, an installed world",
         {},
         ".",
         shipped,
         {"no data folder in @", "tilewalker '/opt/tile games/share/tilewalker',"}},
        {"started in the data folder", {"data/map.txt"}, "data", shipped, {"tilewalker ."}},
        {"an empty data folder", {"data/"}, ".", {}, {"the data folder @/data holds none"}},
        {"only other files",
         {"Data/readme.txt", "Data/7.bmp"},
         ".",
         shipped,
         {"the data folder @/Data holds none", "tilewalker '/opt/tile games/share/tilewalker',"}},
        {"a map", {"data/map.txt"}, ".", shipped, {}},
        {"a map in capitals", {"DATA/MAP.TXT"}, ".", {}, {}},
        {"one tile picture", {"data/T9.bmp"}, ".", {}, {}},
        {"the kinds alone", {"data/enemy.txt"}, ".", {}, {}},
    };
    fs::path previous = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ScratchFolder scratch("startup-line");
        fs::path root = fs::canonical(scratch.path());
        for (const std::string& file : c.files) {
            if (file.back() == '/') {
                fs::create_directories(root / file);
            } else {
                fs::create_directories((root / file).parent_path());
                writeFile(root / file, std::string("0,0\n"));
            }
        }
        fs::current_path(root / c.enter);
        platform::resetPlatform();
        std::string line = missingWorldLine(c.shipped);
        fs::current_path(previous);
        EXPECT_EQ(line.empty(), c.says.empty()) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        for (std::string part : c.says) {
            if (size_t at = part.find('@'); at != std::string::npos) {
                part.replace(at, 1, root.string());
            }
            EXPECT_NE(line.find(part), std::string::npos) << part << " not in: " << line;
        }
        if (c.shipped.empty()) {
            EXPECT_EQ(line.find("shipped"), std::string::npos) << line;
        }
    }
    platform::resetPlatform();
}

// The run prints the line once and goes on to its first frame, black without a world; a world
// that is there gets no line.
TEST(StartupTest, TheLineComesOnceOnStandardErrorAndTheGameStillLoads) {
    for (bool withWorld : {false, true}) {
        SCOPED_TRACE(withWorld ? "a world" : "no world");
        resetAll();
        DataFolder data;
        if (withWorld) {
            data.file("map.txt", "0,0\n");
        } else {
            std::filesystem::remove_all(data.path());
        }
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(loadGame());
        std::string said = ::testing::internal::GetCapturedStderr();
        if (!withWorld) {
            EXPECT_EQ(rgb(320, 200), 0u) << dumpPage();
        }
        if (withWorld) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said.rfind("tilewalker: no data folder in ", 0), 0u) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        }
        releaseImages();
    }
    platform::resetPlatform();
}

}  // namespace
