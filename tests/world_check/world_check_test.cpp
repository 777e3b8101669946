// world-check on small data folders written here: its exit status and the lines of its report
// that a world maker relies on. Also the shipped world, and the generator that writes it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bmp_writer.h"
#include "platform/bmp.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

std::string shellQuoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

Outcome run(const std::string& command) {
    Outcome result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, n);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

Outcome checkFolder(const fs::path& folder) {
    return run(shellQuoted(WORLD_CHECK) + " " + shellQuoted(folder));
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bmptest::Bytes solidBmp(uint32_t rgb) {
    bmptest::BmpForm form;
    form.width = 32;
    form.height = 32;
    return bmptest::bmpFile(form, std::vector<uint32_t>(32 * 32, rgb));
}

// A scratch folder that holds one data folder, deliberately not named "data", removed at the end.
class WorldFolder {
public:
    WorldFolder() {
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = fs::temp_directory_path() / ("world-check-test-" + std::to_string(stamp));
        fs::create_directories(root_ / "world");
    }
    ~WorldFolder() {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    WorldFolder(const WorldFolder&) = delete;
    WorldFolder& operator=(const WorldFolder&) = delete;

    fs::path root() const { return root_; }
    fs::path path() const { return root_ / "world"; }

    void file(const std::string& name, const std::string& content) const {
        std::ofstream(path() / name, std::ios::binary) << content;
    }
    void picture(const std::string& name, const bmptest::Bytes& bytes) const {
        std::ofstream(path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Every picture the game reads for `kinds` kind records, each one solid colour.
    void allPictures(int kinds) const {
        for (int n = 0; n < 10; ++n) {
            picture(std::string("t") + std::to_string(n) + ".bmp",
                    solidBmp(0x101010u * uint32_t(n + 1)));
        }
        for (int k = 0; k < kinds; ++k) {
            picture(std::to_string(k) + ".bmp", solidBmp(0x804020));
        }
        picture("guy.bmp", solidBmp(0xFF8000));
    }

private:
    fs::path root_;
};

// A corridor walled in two cells deep all round: from the start at (2, 2) a step reaches (3, 2),
// a jump over the wall at (4, 2) lands on (5, 2), a jump over the lava at (6, 2) on (7, 2), and
// a step (8, 2). Five cells in all; the lava itself is never reached.
const std::string corridorRows =
    "99999999999\n"
    "99999999999\n"
    "99009070099\n"
    "99999999999\n"
    "99999999999\n";

void writeCorridorWorld(const WorldFolder& world, const std::string& start = "2,2") {
    world.file("map.txt", start + "\n" + corridorRows);
    world.file("enemyloc.txt", "8,2,1\n");
    world.file("enemy.txt", "Slime\n1,2,3,4,5\nBat\n6,7,8,9,10\n");
    world.allPictures(2);
}

bool has(const Outcome& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

TEST(WorldCheckVerdict, StartPointDecidesTheExitStatus) {
    struct Case {
        const char* start;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"2,2", 0, "\nplayable\n"},
        {"4,2", 1, "not playable: the start point is on \"9\", which blocks"},
        {"6,2", 1, "not playable: the start point is on the hazard \"7\": it kills"},
        {"1000,2", 1, "not playable: the start point lies outside the map"},
        {"-1,2", 1, "not playable: the start point lies outside the map"},
        {"2,999", 0, "tile nothing (an empty cell)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        WorldFolder world;
        writeCorridorWorld(world, c.start);
        Outcome r = checkFolder(world.path());
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_TRUE(has(r, c.says)) << r.output;
        EXPECT_TRUE(has(r, "start point: " + std::string(c.start))) << r.output;
    }
}

TEST(WorldCheckReach, CountsStepsAndJumpsButNeverTheHazard) {
    WorldFolder world;
    writeCorridorWorld(world);
    Outcome r = checkFolder(world.path());
    EXPECT_TRUE(has(r, "reachable from the start point by steps and jumps: 5 cells\n")) << r.output;
    EXPECT_TRUE(has(r, "start point: 2,2, tile \"0\"\n")) << r.output;
    EXPECT_TRUE(has(r, "rows: 5; longest line: 11 characters (row 0)")) << r.output;
    EXPECT_TRUE(has(r, "pictures: all read")) << r.output;
    EXPECT_TRUE(has(r, "kinds used: 1 (1)\n")) << r.output;
}

TEST(WorldCheckFolder, UnreadableFoldersExitWithTwo) {
    WorldFolder world;
    world.file("enemy.txt", "Slime\n1,2,3,4,5\n");
    Outcome noMap = checkFolder(world.path());
    EXPECT_EQ(noMap.status, 2) << noMap.output;
    EXPECT_TRUE(has(noMap, "there is no map.txt in")) << noMap.output;

    Outcome missing = checkFolder(world.root() / "nowhere");
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_TRUE(has(missing, "there is no folder")) << missing.output;

    Outcome notFolder = checkFolder(world.path() / "enemy.txt");
    EXPECT_EQ(notFolder.status, 2) << notFolder.output;
    EXPECT_TRUE(has(notFolder, "is not a folder")) << notFolder.output;
}

TEST(WorldCheckFolder, FindsFilesInAnyLetterCaseAsTheGameDoes) {
    WorldFolder world;
    world.file("MAP.TXT", "2,2\n" + corridorRows);
    Outcome r = checkFolder(world.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "reachable from the start point by steps and jumps: 5 cells")) << r.output;
    EXPECT_TRUE(has(r, "enemyloc.txt: missing")) << r.output;
    EXPECT_TRUE(has(r, "t0.bmp: missing")) << r.output;
}

TEST(WorldCheckFolder, DefaultsToTheDataFolderOfTheWorkingDirectory) {
    WorldFolder world;
    fs::create_directory(world.root() / "Data");
    std::ofstream(world.root() / "Data" / "map.txt") << "2,2\n" << corridorRows;
    Outcome found = run("cd " + shellQuoted(world.root()) + " && " + shellQuoted(WORLD_CHECK));
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_TRUE(has(found, "5 cells")) << found.output;

    Outcome none = run("cd " + shellQuoted(world.path()) + " && " + shellQuoted(WORLD_CHECK));
    EXPECT_EQ(none.status, 2) << none.output;
}

TEST(WorldCheckPictures, NamesEachMissingOrRejectedPictureWithItsReason) {
    WorldFolder world;
    writeCorridorWorld(world);
    fs::remove(world.path() / "t3.bmp");
    bmptest::Bytes badSignature = solidBmp(0x00FF00);
    badSignature[1] = 'X';
    world.picture("t4.bmp", badSignature);
    bmptest::Bytes twoPlanes = solidBmp(0x00FF00);
    bmptest::putU16(twoPlanes, 26, 2);
    world.picture("1.bmp", twoPlanes);
    bmptest::BmpForm small;
    small.width = 16;
    small.height = 32;
    world.picture("t0.bmp", bmptest::bmpFile(small, std::vector<uint32_t>(16 * 32, 0x00FF00)));

    Outcome r = checkFolder(world.path());
    EXPECT_EQ(r.status, 0) << r.output;
    std::string signatureReason = platform::bmpRejection(badSignature.data(), badSignature.size());
    std::string planesReason = platform::bmpRejection(twoPlanes.data(), twoPlanes.size());
    EXPECT_TRUE(has(r, "missing or rejected: 3\n")) << r.output;
    EXPECT_TRUE(has(r, "t3.bmp: missing\n")) << r.output;
    EXPECT_TRUE(has(r, "t4.bmp: rejected: " + signatureReason + "\n")) << r.output;
    EXPECT_TRUE(has(r, "1.bmp (kind 1, \"Bat\"): rejected: " + planesReason + "\n")) << r.output;
    EXPECT_TRUE(has(r, "kind 1: \"Bat\" 6,7,8,9,10 (no picture)")) << r.output;
    EXPECT_TRUE(has(r, "of a kind without a picture (drawn as nothing): 1\n    enemy 0 at 8,2"))
        << r.output;
    // The left half was filled; the right half stays key colour and shows the last frame.
    EXPECT_TRUE(has(r, "t0.bmp: 512 pixels of the key colour")) << r.output;
}

TEST(WorldCheckDrops, RowsCharactersRecordsAndNamesPastTheTables) {
    WorldFolder world;
    std::string map = "1,1\n0\n" + std::string(1005, '0') + "\n";
    for (int row = 2; row < 1003; ++row) {
        map += "0\n";
    }
    world.file("map.txt", map);
    std::string positions;
    for (int n = 0; n < 1002; ++n) {
        positions += "1," + std::to_string(n % 900 + 1) + ",0\n";
    }
    world.file("enemyloc.txt", positions);
    std::string kinds = std::string(30, 'N') + "\n1,2,3,4,5\n";
    for (int k = 1; k < 12; ++k) {
        kinds += "Kind " + std::to_string(k) + "\n1,2,3,4,5\n";
    }
    world.file("enemy.txt", kinds);

    Outcome r = checkFolder(world.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "rows: 1003; longest line: 1005 characters (row 1)")) << r.output;
    EXPECT_TRUE(has(r, "rows past 1000, dropped: 3")) << r.output;
    EXPECT_TRUE(has(r, "lines longer than 1000 characters, cut: 1\n    row 1: 5 characters"))
        << r.output;
    EXPECT_TRUE(has(r, "enemies: 1000\n  records past 1000, dropped: 2")) << r.output;
    EXPECT_TRUE(has(r, "records past 11, dropped: 1")) << r.output;
    EXPECT_TRUE(has(r, "names longer than 24 characters, cut: 1")) << r.output;
    EXPECT_TRUE(has(r, "kind 0: \"" + std::string(24, 'N') + "\"")) << r.output;
    EXPECT_TRUE(has(r, "kind 10: \"Kind 10\"")) << r.output;
    EXPECT_FALSE(has(r, "kind 11:")) << r.output;
}

TEST(WorldCheckZeros, ReportsTokensThatReadAsZeroButNotZerosSpelledOut) {
    WorldFolder world;
    world.file("map.txt", "x7,2\n" + corridorRows);
    world.file("enemyloc.txt", "abc,3,0\n5,,1\n0,0.0,-0\n2,2,0.4\n");
    world.file("enemy.txt", "Slime\n1,2,zz,4,5\n");
    Outcome r = checkFolder(world.path());
    EXPECT_TRUE(has(r, "start point column: \"x7\" reads as 0")) << r.output;
    EXPECT_TRUE(has(r, "record 0 column: \"abc\" reads as 0")) << r.output;
    EXPECT_TRUE(has(r, "record 1 row: an empty field reads as 0")) << r.output;
    EXPECT_TRUE(has(r, "record 3 kind: \"0.4\" reads as 0")) << r.output;
    EXPECT_FALSE(has(r, "record 2 ")) << r.output;
    EXPECT_TRUE(has(r, "record 0 number 3: \"zz\" reads as 0")) << r.output;
    EXPECT_EQ(r.status, 1) << r.output;  // the start point became 0,2, inside the wall
}

TEST(WorldCheckEnemies, ListsEnemiesOnBlockingCellsOffTheMapAndOfNoKind) {
    WorldFolder world;
    writeCorridorWorld(world);
    world.file("enemyloc.txt", "2,2,0\n4,2,0\n1200,3,1\n3,2,11\n");
    Outcome r = checkFolder(world.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "kinds used: 0 (2) 1 (1) 11 (1)\n")) << r.output;
    EXPECT_TRUE(has(r, "on blocking cells: 1\n    enemy 1 at 4,2 on \"9\"\n")) << r.output;
    EXPECT_TRUE(has(r, "off the map: 1\n    enemy 2 at 1200,3\n")) << r.output;
    EXPECT_TRUE(
        has(r, "of a kind with no record (drawn as nothing): 1\n    enemy 3 at 3,2: kind 11"))
        << r.output;
}

TEST(ShippedWorld, WorldCheckFindsItPlayableWithNothingDropped) {
    Outcome r = checkFolder(SHIPPED_DATA);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "\nplayable\n")) << r.output;
    EXPECT_TRUE(has(r, "pictures: all read\n")) << r.output;
    EXPECT_FALSE(has(r, "dropped:")) << r.output;
    EXPECT_FALSE(has(r, "reads as 0")) << r.output;
    EXPECT_FALSE(has(r, "on blocking cells")) << r.output;
    EXPECT_FALSE(has(r, "see-through")) << r.output;
}

TEST(ShippedWorld, TheGeneratorWritesItAgainByteForByte) {
    WorldFolder scratch;
    Outcome first = run(shellQuoted(WORLDGEN) + " " + shellQuoted(scratch.root() / "first"));
    Outcome second = run(shellQuoted(WORLDGEN) + " " + shellQuoted(scratch.root() / "second"));
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(SHIPPED_DATA)) {
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::string shipped = readFile(entry.path());
        EXPECT_EQ(readFile(scratch.root() / "first" / name), shipped);
        EXPECT_EQ(readFile(scratch.root() / "second" / name), shipped);
        ++files;
    }
    size_t written = size_t(
        std::distance(fs::directory_iterator(scratch.root() / "first"), fs::directory_iterator()));
    EXPECT_EQ(files, written);
}

}  // namespace
