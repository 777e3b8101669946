// The shipped world played for half a minute of virtual time from a fixed seed, every change of
// page 0 hashed and held against the record, so that any change to what the game draws shows.
// REPLAY_RECORD=1 writes the record anew (scripts/record-replay does that).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/startup.h"
#include "harness.h"

using namespace harness;

namespace {

const std::filesystem::path recordPath =
    std::filesystem::path(TEST_SOURCE_DIR) / "replay" / "shipped_world.txt";
const std::filesystem::path shippedWorld = std::filesystem::path(TEST_SOURCE_DIR).parent_path();

constexpr double playedSeconds = 30;

struct PageRecord {
    double time;
    int32_t x, y;
    uint64_t hash;
};

std::string lineOf(size_t index, const PageRecord& page) {
    std::ostringstream line;
    line << index << " t=" << page.time << " player=" << page.x << "," << page.y << " " << std::hex
         << page.hash;
    return line.str();
}

std::vector<std::string> readRecord() {
    std::vector<std::string> lines;
    std::ifstream in(recordPath);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Watches page 0 from the window side's hook, as a window would, and writes out the first page
// that differs from the record.
struct Replay {
    static Replay*& current() {
        static Replay* replay = nullptr;
        return replay;
    }

    static void pageChanged() {
        Replay& r = *current();
        PageRecord page{platform::virtualTime(), playerX, playerY, pageHash()};
        std::string line = lineOf(r.seen.size(), page);
        size_t index = r.seen.size();
        if (r.firstDifference.empty() &&
            (index >= r.expected.size() || r.expected[index] != line)) {
            auto bmp = std::filesystem::temp_directory_path() / "replay-first-difference.bmp";
            writePage(bmp.string());
            r.firstDifference = "page change " + line + "\n  recorded: " +
                                (index < r.expected.size() ? r.expected[index] : "(none)") +
                                "\n  page written to " + bmp.string();
        }
        r.seen.push_back(line);
    }

    std::vector<std::string> expected;
    std::vector<std::string> seen;
    std::string firstDifference;
};

// Keys from a fixed sequence, one every other frame so that each acts; a click on "Okay" four
// times a second, which only a death screen reads.
void scriptThePlay(Script& script) {
    uint32_t state = 12345;
    const std::string keys[] = {keyRight, keyRight, keyDown, keyLeft, keyUp, keySpace, keyDown};
    for (double t = 0.5 / 12; t < playedSeconds; t += 2.0 / 12) {
        state = state * 1103515245u + 12345u;
        std::string key = keys[(state >> 16) % 7];
        script.at(t, [key] { platform::postKey(key); });
    }
    for (double t = 0.25; t < playedSeconds; t += 0.25) {
        script.clickAt(t, 50, 104);
    }
    script.at(playedSeconds, [] { platform::setKeyHeld(platform::scanEscape, true); });
}

TEST(ReplayTest, TheShippedWorldDrawsAsRecorded) {
    resetAll();
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(shippedWorld);
    bool recording = std::getenv("REPLAY_RECORD") != nullptr;

    Replay replay;
    if (!recording) {
        replay.expected = readRecord();
        ASSERT_FALSE(replay.expected.empty())
            << "no record at " << recordPath << "; make it with scripts/record-replay";
    }
    Replay::current() = &replay;
    platform::WindowHooks hooks;
    hooks.shownPageChanged = &Replay::pageChanged;
    platform::setWindowHooks(hooks);
    {
        Script script;
        scriptThePlay(script);
        script.install(playedSeconds + 60);
        runGame();
    }
    platform::setWindowHooks({});
    Replay::current() = nullptr;
    std::filesystem::current_path(previous);

    if (recording) {
        std::ofstream out(recordPath);
        for (const auto& line : replay.seen) {
            out << line << "\n";
        }
        GTEST_SKIP() << "recorded " << replay.seen.size() << " page changes to " << recordPath;
    }
    EXPECT_EQ(replay.firstDifference, "");
    EXPECT_EQ(replay.seen.size(), replay.expected.size());
}

}  // namespace
