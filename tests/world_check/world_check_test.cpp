// tilewalker-check on small data folders written here: its exit status and the lines of its report
// that a world maker relies on. Also the shipped world, and the generator that writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../bmp_writer.h"
#include "../scratch_folder.h"
#include "platform/bmp.h"
#include "world/world_location.h"

namespace fs = std::filesystem;

namespace {

// Runs the world checker as a child process on data folders built on disk, and judges it by exit
// status and by text in its report. A WorldFolder owns one folder tree; writeCorridorWorld or
// QuietWorld::writeInto fills it with a sound base world, a test then spoils one thing, and
// checkFolder or checkWithoutRoot builds the command line that run executes, returning an Outcome.
// The order counts: the base world is written first and would overwrite a spoiled file, and the
// checker sees just what is on disk when it starts. The last two tests turn from made-up worlds to
// the shipped data and to the generator's output.
struct Outcome {
    // Stays -1 when the command could not be started, a value that no test expects, so such a
    // failure cannot pass for a verdict of 0, 1 or 2.
    int status = -1;
    std::string output;
};

// Wraps the path in single quotes, inside which the shell takes every byte literally. A quote in
// the path closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. One
// test's folder name holds the bytes FF and 01, which must reach the checker unchanged.
std::string shellQuoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a shell command and keeps what it writes: both streams, unless `streams` says otherwise.
Outcome run(const std::string& command, const std::string& streams = " 2>&1") {
    Outcome result;
    // The redirection is glued to the end of the command, so in "cd X && check" it applies to the
    // check and not to the cd. popen hands back standard output alone; the error stream arrives
    // here only if `streams` sends it there.
    FILE* pipe = popen((command + streams).c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    // Reads to the end of the output before pclose, so the child is not left with a full pipe or a
    // closed one. Appending by length keeps zero bytes, which the UTF-16 test searches for.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, n);
    }
    int status = pclose(pipe);
    // A death by signal must not look like a verdict. It gives -1 here if the shell itself died of
    // it, or a status above 128 if the shell outlived the program and passed the news on; neither
    // equals 0, 1 or 2.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// `options` must end in a space, as in "--all ", because the quoted folder follows it directly;
// without the space the shell would join both into one argument.
Outcome checkFolder(const fs::path& folder, const std::string& options = "") {
    return run(shellQuoted(WORLD_CHECK) + " " + options + shellQuoted(folder));
}

// A file that cannot be opened gives an empty string and no error, so the comparison with a
// shipped file that has content fails, as it should.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 32 × 32 picture in one colour, 0xRRGGBB, the size the checker accepts without a warning. The
// case of the file cut short counts on three bytes a pixel here, so a change of the form's default
// depth would upset its numbers.
bmptest::Bytes solidBmp(uint32_t rgb) {
    bmptest::BmpForm form;
    form.width = 32;
    form.height = 32;
    return bmptest::bmpFile(form, std::vector<uint32_t>(32 * 32, rgb));
}

// A scratch folder that holds one world: a folder with a data folder in it, removed at the end.
class WorldFolder {
public:
    // Makes the whole chain of folders at once, so that file() and picture() can write straight
    // away. `name` is the middle folder's name, which a test may choose to hold odd bytes.
    explicit WorldFolder(const std::string& name = "world") : name_(name) {
        fs::create_directories(path());
    }

    // Three levels: root/world/data. The checker takes either of the lower two as a world; root
    // itself is where tests put neighbours such as "loose" or "Data", or name a folder that does
    // not exist.
    fs::path root() const { return root_.path(); }
    fs::path world() const { return root_.path() / name_; }
    fs::path path() const { return world() / "data"; }

    // Replaces a file that is already there, which is how a test changes one file of a base world.
    // Binary mode keeps the bytes as given, and the stream is a temporary that closes at the end
    // of the statement, so the content is on disk before the checker runs.
    void file(const std::string& name, const std::string& content) const {
        std::ofstream(path() / name, std::ios::binary) << content;
    }
    void picture(const std::string& name, const bmptest::Bytes& bytes) const {
        std::ofstream(path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Every picture the game reads for `kinds` kind records, each one solid colour.
    void allPictures(int kinds) const {
        // One tile picture for each digit a map can hold, t0.bmp to t9.bmp, in greys from 0x101010
        // to 0xA0A0A0. None is the key colour 0xFF00FF, so no see-through pixels are reported for
        // the base worlds.
        for (int n = 0; n < 10; ++n) {
            picture(std::string("t") + std::to_string(n) + ".bmp",
                    solidBmp(0x101010u * uint32_t(n + 1)));
        }
        // Enemy pictures are named by the number of their record in enemy.txt, counted from 0: two
        // kinds need 0.bmp and 1.bmp. Too small a `kinds` would leave a kind without a picture and
        // bring up a finding the test did not ask for.
        for (int k = 0; k < kinds; ++k) {
            picture(std::to_string(k) + ".bmp", solidBmp(0x804020));
        }
        picture("guy.bmp", solidBmp(0xFF8000));
    }

private:
    fixtures::ScratchFolder root_{"world-check-test"};
    std::string name_;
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

// The start point is the map file's first line and row 0 is the second. The one enemy stands at
// (8, 2) and is of kind 1, "Bat"; two records are written, hence pictures for two kinds.
void writeCorridorWorld(const WorldFolder& world, const std::string& start = "2,2") {
    world.file("map.txt", start + "\n" + corridorRows);
    world.file("enemyloc.txt", "8,2,1\n");
    world.file("enemy.txt", "Slime\n1,2,3,4,5\nBat\n6,7,8,9,10\n");
    world.allPictures(2);
}

// A plain search, so line breaks in `text` do the anchoring: "\nplayable\n" matches a line that is
// exactly that word and not "not playable", and "5 cells\n" allows nothing after it.
bool has(const Outcome& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

TEST(WorldCheckVerdict, StartPointDecidesTheExitStatus) {
    struct Case {
        const char* start;
        int status;
        const char* says;
    };
    // On the corridor map (4, 2) is a wall and (6, 2) the lava. Column 1000 is the first one
    // outside a map of 1000 columns, counted from 0. Row 999 is still inside, though the file has
    // just five rows, so the start lies on an empty cell, which does not block and counts as
    // playable.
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
        // A new folder for each case, so nothing that an earlier case wrote can influence the
        // next.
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
    // The five are columns 2, 3, 5, 7 and 8 of row 2. Counting the lava at column 6 would make
    // six; leaving out jumps would stop at two.
    EXPECT_TRUE(has(r, "reachable from the start point by steps and jumps: 5 cells\n")) << r.output;
    EXPECT_TRUE(has(r, "start point: 2,2, tile \"0\"\n")) << r.output;
    // All five rows have 11 characters: among equals the first row is the one named.
    EXPECT_TRUE(has(r, "rows: 5; longest line: 11 characters (row 0)")) << r.output;
    EXPECT_TRUE(has(r, "pictures: all read")) << r.output;
    // The number is the kind and the bracket the count of enemies of it: one enemy of kind 1. Kind
    // 0 has a record but no enemy, so it is absent.
    EXPECT_TRUE(has(r, "kinds used: 1 (1)\n")) << r.output;
}

// Status 2 stands apart from 1: there is no map to pass a verdict on. The three ways to get there
// are a data folder without map.txt, a path that does not exist and a path that names a file; each
// must give its own reason.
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

TEST(WorldCheckFolder, TakesAWorldInBothFormsByTheGamesRuleOrSaysTheGamesLine) {
    WorldFolder world;
    writeCorridorWorld(world);
    // The world can be named by the folder that holds the data folder or by the data folder
    // itself, and both must lead to the same report.
    for (const fs::path& named : {world.world(), world.path()}) {
        SCOPED_TRACE(named);
        Outcome r = checkFolder(named);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(has(r, "reachable from the start point by steps and jumps: 5 cells\n"))
            << r.output;
    }
    WorldFolder capitals;
    writeCorridorWorld(capitals);
    // After the rename capitals.path() no longer exists, so the check is given world() and has to
    // find "DATA" there by itself.
    fs::rename(capitals.path(), capitals.world() / "DATA");
    Outcome inCapitals = checkFolder(capitals.world());
    EXPECT_EQ(inCapitals.status, 0) << inCapitals.output;
    EXPECT_TRUE(has(inCapitals, "5 cells")) << inCapitals.output;

    // A folder of data files under another name is no world to the game, nor to the check.
    fs::path loose = world.root() / "loose";
    fs::create_directories(loose);
    std::ofstream(loose / "map.txt") << "2,2\n" << corridorRows;
    for (const fs::path& none : {loose, world.root() / "nowhere"}) {
        Outcome r = checkFolder(none);
        EXPECT_EQ(r.status, 2) << r.output;
        // The expected text comes from locateWorld, so the checker is held to the same reason the
        // game's own lookup gives. Comparing the whole output also shows that this one line is all
        // it prints.
        EXPECT_EQ(r.output, "tilewalker-check: " + locateWorld(none).why + "\n");
    }
}

// Runs the check as a user without the rights of root, so that a file's permissions count.
Outcome checkWithoutRoot(const fs::path& folder, const std::string& options = "",
                         const std::string& streams = " 2>&1") {
    // Root reads files whatever their permission bits say, so the permission cases would find
    // nothing wrong. As root the command is therefore run under user and group 65534 with no extra
    // groups; for other users the prefix is empty and the command runs as it is.
    std::string as = ::geteuid() == 0 ? "TMPDIR=/tmp setpriv --reuid=65534 --regid=65534 "
                                        "--clear-groups "
                                      : "";
    return run(as + shellQuoted(WORLD_CHECK) + " " + options + shellQuoted(folder), streams);
}

TEST(WorldCheckFolder, FilesThatCannotBeReadAreSaidWithTheReasonAndNeverPlayable) {
    struct Case {
        const char* what;
        std::function<void(const WorldFolder&)> spoil;
        std::vector<std::string> says;
    };
    // Clears the bits of owner, group and others alike, so the file is closed both to the user who
    // made it and to the user that checkWithoutRoot switches to.
    auto noRights = [](const fs::path& path) { fs::permissions(path, fs::perms::none); };
    const Case cases[] = {
        {"map.txt without permission",
         [&](const WorldFolder& w) { noRights(w.path() / "map.txt"); },
         {"cannot read map.txt in ", "(Permission denied)"}},
        {"map.txt a folder",
         [](const WorldFolder& w) {
             fs::remove(w.path() / "map.txt");
             fs::create_directory(w.path() / "map.txt");
         },
         {"cannot read map.txt in ", "(it is not a file)"}},
        {"a data folder that cannot be entered",
         [](const WorldFolder& w) {
             // Read without execute: names can be listed but nothing inside can be opened. The
             // bits for others matter when the tests run as root, since the checker is then not
             // the folder's owner.
             fs::permissions(w.path(), fs::perms::owner_read | fs::perms::others_read);
         },
         {"cannot read ", "(Permission denied)"}},
        {"enemy.txt without permission",
         [&](const WorldFolder& w) { noRights(w.path() / "enemy.txt"); },
         {"cannot read enemy.txt (Permission denied)",
          "not checked whole: 1 files cannot be read"}},
        {"a picture without permission",
         [&](const WorldFolder& w) { noRights(w.path() / "t3.bmp"); },
         {"t3.bmp: cannot read t3.bmp (Permission denied)", "not checked whole"}},
        {"a picture that fails to read",
         [](const WorldFolder& w) {
             fs::remove(w.path() / "t0.bmp");
             // This link opens without trouble, but reading from its start fails, as a process has
             // nothing mapped at address 0. So the error comes from the read and not from the
             // open, a different path from that of a file without permission.
             fs::create_symlink("/proc/self/mem", w.path() / "t0.bmp");
         },
         {"t0.bmp: cannot read t0.bmp (Input/output error)", "not checked whole"}},
        {"a pipe in a picture's place",
         [](const WorldFolder& w) {
             fs::remove(w.path() / "guy.bmp");
             // Opening a pipe for reading normally waits for a writer, and none comes here, so a
             // checker that simply opened it would hang. ASSERT_EQ returns from this lambda alone;
             // the loop below would still go on to run the check.
             ASSERT_EQ(::mkfifo((w.path() / "guy.bmp").c_str(), 0644), 0);
         },
         {"guy.bmp (the player): cannot read guy.bmp (it is not a file)", "not checked whole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFolder world;
        writeCorridorWorld(world);
        // Must follow writeCorridorWorld: it removes, replaces or locks files that have to exist
        // by then.
        c.spoil(world);
        Outcome r = checkWithoutRoot(world.world());
        EXPECT_EQ(r.status, 2) << r.output;
        for (const std::string& text : c.says) {
            EXPECT_TRUE(has(r, text)) << "missing: " << text << "\n" << r.output;
        }
        // Without a closing line break the search also rules out a line that begins with
        // "playable" and goes on. A world that was not read whole must not get a good verdict,
        // even if its start point is fine.
        EXPECT_FALSE(has(r, "\nplayable")) << r.output;
        // The error stream is thrown away so that a message there cannot mix with the JSON.
        Outcome json = checkWithoutRoot(world.world(), "--json ", " 2>/dev/null");
        // The last argument turns exceptions off: broken JSON gives a discarded value, and the
        // next line can then print what the program really wrote.
        nlohmann::json report = nlohmann::json::parse(json.output, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << json.output;
        EXPECT_EQ(report["status"], 2);
        // A report may leave "playable" out when nothing could be judged; the default false covers
        // that, and an explicit true fails.
        EXPECT_NE(report.value("playable", false), true) << json.output;
    }
}

// The map alone, under a name in capitals, is enough for status 0. The enemy positions and the
// pictures are reported as missing without changing the verdict.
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
    // No argument is given, so the checker looks for a data folder in the working directory.
    // root() holds "Data" beside the "world" folder, and the capital letter must not matter.
    Outcome found = run("cd " + shellQuoted(world.root()) + " && " + shellQuoted(WORLD_CHECK));
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_TRUE(has(found, "5 cells")) << found.output;

    // Here the working directory is an empty data folder with no data folder inside it, so there
    // is no world to find.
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
    // Offset 26 of a BMP file is the number of planes, which the format fixes at 1. The signature
    // above has its second letter changed, so "BM" becomes "BX".
    bmptest::putU16(twoPlanes, 26, 2);
    world.picture("1.bmp", twoPlanes);
    bmptest::BmpForm small;
    small.width = 16;
    small.height = 32;
    world.picture("t0.bmp", bmptest::bmpFile(small, std::vector<uint32_t>(16 * 32, 0x00FF00)));

    Outcome r = checkFolder(world.path());
    EXPECT_EQ(r.status, 0) << r.output;
    // The reasons are taken from the picture reader itself, so this test checks that the report
    // passes them on, not how they are worded.
    std::string signatureReason = platform::bmpRejection(badSignature.data(), badSignature.size());
    std::string planesReason = platform::bmpRejection(twoPlanes.data(), twoPlanes.size());
    // Three: t3.bmp is gone, t4.bmp and 1.bmp are rejected. The half-width t0.bmp is accepted and
    // is not counted; its 32 - 16 = 16 absent columns are reported elsewhere.
    EXPECT_TRUE(has(r, "missing or rejected: 3\n")) << r.output;
    EXPECT_TRUE(has(r, "t3.bmp: missing\n")) << r.output;
    EXPECT_TRUE(has(r, "t4.bmp: rejected: " + signatureReason + "\n")) << r.output;
    EXPECT_TRUE(has(r, "1.bmp (kind 1, \"Bat\"): rejected: " + planesReason + "\n")) << r.output;
    EXPECT_TRUE(has(r, "kind 1: \"Bat\" 6,7,8,9,10 (no picture)")) << r.output;
    // The rejected 1.bmp belongs to kind 1, the kind of the corridor world's one enemy, so that
    // enemy shows up as drawn as nothing.
    EXPECT_TRUE(has(r, "of a kind without a picture (drawn as nothing): 1\n    enemy 0 at 8,2"))
        << r.output;
    // The left half was filled; the right half is see-through for want of columns, said so.
    EXPECT_TRUE(has(r, "t0.bmp is 16 × 32: 16 columns on the right are left see-through"))
        << r.output;
    EXPECT_FALSE(has(r, "ground pictures with see-through pixels")) << r.output;
}

TEST(WorldCheckDrops, RowsCharactersRecordsAndNamesPastTheTables) {
    WorldFolder world;
    // Each part goes past a limit by a known amount. The map has row 0, row 1 of 1005 characters
    // and rows 2 to 1002, which makes 1003 rows: 3 too many, and 5 characters cut from row 1.
    std::string map = "1,1\n0\n" + std::string(1005, '0') + "\n";
    for (int row = 2; row < 1003; ++row) {
        map += "0\n";
    }
    world.file("map.txt", map);
    std::string positions;
    for (int n = 0; n < 1002; ++n) {
        // n % 900 + 1 keeps the rows between 1 and 900, so no enemy is off the map and the 1002
        // records differ from the table's 1000 by number alone.
        positions += "1," + std::to_string(n % 900 + 1) + ",0\n";
    }
    world.file("enemyloc.txt", positions);
    // Twelve records with this one, of which kinds 0 to 10 fit and kind 11 is dropped. The first
    // name has 30 letters, and 24 of them are kept.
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

TEST(WorldCheckDrops, PastATableOnlyAFewMoreRowsAndRecordsAreCounted) {
    WorldFolder world;
    std::string map = "1,1\n";
    // 3500 rows lie 2500 past the table, and the 3000 records below lie 2000 past theirs. The
    // report stops counting at 1000 and says "at least", while the smaller excess in the test
    // above is given exactly.
    for (int row = 0; row < 3500; ++row) {
        map += "0\n";
    }
    world.file("map.txt", map);
    std::string positions;
    for (int n = 0; n < 3000; ++n) {
        positions += "1,1,0\n";
    }
    world.file("enemyloc.txt", positions);
    Outcome r = checkFolder(world.world());
    EXPECT_TRUE(has(r, "rows past 1000, dropped: at least 1000\n")) << r.output;
    EXPECT_TRUE(has(r, "records past 1000, dropped: at least 1000\n")) << r.output;
}

// Files far larger than any world, which the game reads in bounded memory: the check must too,
// under a limit on its address space of 1 GiB (sanitizers need more than that for themselves).
TEST(WorldCheckBounds, HugeFilesAreCheckedUnderAOneGibibyteLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized build cannot run under a 1 GiB address space";
#endif
    constexpr uintmax_t gibibyte = uintmax_t(1) << 30;
    struct Case {
        const char* what;
        std::function<void(const WorldFolder&)> make;
        int status;
        std::string says;
    };
    // resize_file adds zero bytes, as a hole where the file system can, so these sizes need little
    // disk space. In the first case the corridor's five rows end in a line break, so the zeros
    // form a sixth line, row 5, whose length is counted up to 65536 and then given as "at least".
    // The picture and enemy.txt keep their valid beginning, and the zeros after it must do no
    // harm.
    const Case cases[] = {
        {"a 2 GiB sparse map.txt",
         [&](const WorldFolder& w) { fs::resize_file(w.path() / "map.txt", 2 * gibibyte); }, 0,
         "rows: 6; longest line: at least 65536 characters (row 5)\n"},
        {"a 2 GiB map.txt of zero bytes",
         [&](const WorldFolder& w) {
             // Opening with trunc empties the file first; otherwise the corridor would still stand
             // before the zeros and this would be the case above again.
             std::ofstream(w.path() / "map.txt", std::ios::trunc);
             fs::resize_file(w.path() / "map.txt", 2 * gibibyte);
         },
         0, "map.txt: holds nothing but zero bytes"},
        {"a 4 GiB picture",
         [&](const WorldFolder& w) { fs::resize_file(w.path() / "t0.bmp", 4 * gibibyte); }, 0,
         "pictures: all read\n"},
        {"a 2 GiB enemy.txt",
         [&](const WorldFolder& w) { fs::resize_file(w.path() / "enemy.txt", 2 * gibibyte); }, 0,
         "kind 1: \"Bat\" 6,7,8,9,10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFolder world;
        writeCorridorWorld(world);
        c.make(world);
        // prlimit sets the limit for the checker alone and not for the test process. Loading or
        // mapping a file of 2 GiB whole cannot succeed under it.
        Outcome r = run("prlimit --as=" + std::to_string(gibibyte) + " " +
                        shellQuoted(WORLD_CHECK) + " " + shellQuoted(world.world()));
        // The start of the output is enough for a failure message; a report on a huge file might
        // be very long.
        EXPECT_EQ(r.status, c.status) << r.output.substr(0, 4000);
        EXPECT_TRUE(has(r, c.says)) << r.output.substr(0, 4000);
    }
}

TEST(WorldCheckZeros, ReportsTokensThatReadAsZeroButNotZerosSpelledOut) {
    WorldFolder world;
    world.file("map.txt", "x7,2\n" + corridorRows);
    // Record 0 has a word, record 1 an empty field and record 3 a fraction that reads as 0: each
    // is reported. Record 2 spells zero as 0, 0.0 and -0, which is what its writer meant, so it
    // must not appear.
    world.file("enemyloc.txt", "abc,3,0\n5,,1\n0,0.0,-0\n2,2,0.4\n");
    world.file("enemy.txt", "Slime\n1,2,zz,4,5\n");
    Outcome r = checkFolder(world.path());
    EXPECT_TRUE(has(r, "start point column: \"x7\" reads as 0")) << r.output;
    EXPECT_TRUE(has(r, "record 0 column: \"abc\" reads as 0")) << r.output;
    EXPECT_TRUE(has(r, "record 1 row: an empty field reads as 0")) << r.output;
    EXPECT_TRUE(has(r, "record 3 kind: \"0.4\" reads as 0")) << r.output;
    EXPECT_FALSE(has(r, "record 2 ")) << r.output;
    // Records are counted from 0 but the numbers within one from 1: "zz" is the third of five.
    EXPECT_TRUE(has(r, "record 0 number 3: \"zz\" reads as 0")) << r.output;
    EXPECT_EQ(r.status, 1) << r.output;  // the start point became 0,2, inside the wall
}

TEST(WorldCheckEnemies, ListsEnemiesOnBlockingCellsOffTheMapAndOfNoKind) {
    WorldFolder world;
    writeCorridorWorld(world);
    // One enemy for each finding: enemy 0 stands on open ground, enemy 1 in the wall at (4, 2),
    // enemy 2 beyond column 999, and enemy 3 is of kind 11, for which there is no record. None of
    // this touches the status, which the start point decides.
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

// A world that draws everything the player can see: one open cell at the start, walled in all
// round, and an enemy out of view. Each case changes one thing in it.
struct QuietWorld {
    // The view reaches 10 columns to each side and 6 rows up and down, so from (10, 6) it shows
    // columns 0 to 20 and rows 0 to 12: these 13 rows fill it exactly. Take away one row, or
    // shorten one below 21 characters, and undrawn cells come into view.
    std::vector<std::string> rows = std::vector<std::string>(13, std::string(40, '9'));
    std::string start = "10,6";
    std::string beforeMap;  // bytes the map file starts with
    bool utf16 = false;
    std::string positions = "35,6,0\n";
    std::string kinds = "Slime\n1,2,3,4,5\n";
    std::map<std::string, bmptest::Bytes> pictures;  // in place of the solid ones

    // Rows come first in the index: the open cells are (10, 6), the start, and (35, 6), where the
    // enemy stands 15 columns past the edge of the view. That leaves 13 × 40 - 2 = 518 walls, the
    // count expected when t9.bmp is rejected.
    QuietWorld() { rows[6][10] = rows[6][35] = '0'; }

    void writeInto(const WorldFolder& world) const {
        std::string map = start + "\n";
        for (const std::string& row : rows) {
            map += row + "\n";
        }
        if (utf16) {
            // The two bytes of a little-endian byte-order mark, then each character followed by a
            // zero byte. This is right for plain ASCII, which is what the start line and the rows
            // hold.
            std::string wide = "\xFF\xFE";
            for (char c : map) {
                wide += std::string{c, '\0'};
            }
            map = wide;
        }
        world.file("map.txt", beforeMap + map);
        world.file("enemyloc.txt", positions);
        world.file("enemy.txt", kinds);
        world.allPictures(1);
        // After allPictures, so that a case's own picture replaces the solid one of the same name.
        for (const auto& [name, bytes] : pictures) {
            world.picture(name, bytes);
        }
    }
};

// Makes files that have another format's signature and no real picture behind it, so the checker
// has to know them by their first bytes. A literal passed here ends at its first zero byte, and
// the space after an escape such as \xE0 keeps the following zeros from being read as part of it.
bmptest::Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Values run from the top row down, left to right, so index 8 * 32 + 3 is the pixel at 3,8. At
// depth 32 the highest byte is the alpha: 0xFF804020 is opaque.
bmptest::Bytes pictureOf(int width, int height, int depth, const std::vector<uint32_t>& values) {
    bmptest::BmpForm form;
    form.width = width;
    form.height = height;
    form.depth = depth;
    return bmptest::bmpFile(form, values);
}

// One change to a quiet world and what it must bring about. Every text in `says` has to appear and
// none in `doesNotSay` may; the second list can be left out.
struct WarningCase {
    const char* what;
    std::function<void(QuietWorld&)> change;
    int status;  // what the start point alone decides
    std::vector<std::string> says;
    std::vector<std::string> doesNotSay = {};
};

// Built on the first call and kept to the end of the program, so the reference stays valid. Each
// case starts from a world without warnings, so a warning that turns up comes from its own change.
const std::vector<WarningCase>& warningCases() {
    static const std::vector<WarningCase> cases = {
        {"nothing to warn of", [](QuietWorld&) {}, 0, {"\nplayable\n"}, {"warning"}},
        {"start on an empty cell",
         [](QuietWorld& w) { w.rows[6].resize(10); },
         0,
         {"warning: the start point 10,6 is an empty cell: nothing is drawn under the player"}},
        {"reachable empty cell",
         [](QuietWorld& w) { w.rows[6][11] = '\0'; },
         0,
         {"warning: empty cells the player can reach: nothing is drawn on them", "    11,6\n"}},
        {"short line in view",
         [](QuietWorld& w) { w.rows[0].resize(15); },
         0,
         {"warning: rows where the view from a reachable cell shows cells that nothing is drawn",
          "row 0: 6 cells from column 15 to 20 (its line has 15 characters)\n"}},
        {"rows missing in view",
         [](QuietWorld& w) { w.rows.resize(10); },
         0,
         {"row 10: 21 cells from column 0 to 20 (the file has no line for this row)\n",
          "row 12: 21 cells"},
         {"row 13:"}},
        {"view past the bottom of the map",
         [](QuietWorld& w) {
             // The map is filled to its last row, 999. From row 995 the view reaches down to row
             // 1001, so rows 1000 and 1001 are below the map and are reported, while row 999 is
             // drawn and row 1002 is out of view.
             w.rows.assign(1000, std::string(40, '9'));
             w.rows[995][10] = '0';
             w.start = "10,995";
         },
         0,
         {"row 1000: 21 cells from column 0 to 20 (below the map's last row)\n", "row 1001:"},
         {"row 999:", "row 1002:"}},
        {"enemy on the start point",
         [](QuietWorld& w) { w.positions = "10,6,0\n"; },
         0,
         {"warning: enemies on the start point: the player is killed on the first frame",
          "    enemy 0 at 10,6\n"},
         {"can walk onto it"}},
        {"enemy that walks to the start point",
         [](QuietWorld& w) {
             // Opens (11, 6) and (12, 6), which gives the enemy at column 12 a free way to the
             // start at column 10.
             w.rows[6][11] = w.rows[6][12] = '0';
             w.positions = "12,6,0\n";
         },
         0,
         {"warning: enemies in view of the start point that can walk onto it", "enemy 0 at 12,6"}},
        {"enemy walled off from the start point",
         [](QuietWorld& w) {
             // Column 11 stays a wall, so the enemy is just as near as in the case before but
             // cannot get through: being in view is not enough for the warning.
             w.rows[6][12] = '0';
             w.positions = "12,6,0\n";
         },
         0,
         {"\nplayable\n"},
         {"can walk onto it"}},
        {"enemy out of view of the start point",
         [](QuietWorld& w) {
             // Opens columns 10 to 29, so the way is clear, but the enemy at column 25 is beyond
             // column 20, the edge of the view from the start: a free way is not enough either.
             std::fill(w.rows[6].begin() + 10, w.rows[6].begin() + 30, '0');
             w.positions = "25,6,0\n";
         },
         0,
         {"\nplayable\n"},
         {"can walk onto it"}},
        {"picture larger than 32 x 32",
         [](QuietWorld& w) {
             // 48 - 32 = 16 columns and 40 - 32 = 8 rows do not fit; the report has to give both
             // numbers.
             w.pictures["t0.bmp"] = pictureOf(48, 40, 24, std::vector<uint32_t>(48 * 40, 0x406080));
         },
         0,
         {"warning: pictures that are not 32 × 32",
          "t0.bmp is 48 × 40: 16 columns on the right are cut off; 8 rows at the bottom are cut "
          "off\n"}},
        {"picture file cut short",
         [](QuietWorld& w) {
             bmptest::Bytes cut = solidBmp(0x406080);
             // Takes 10 rows of 32 pixels at 3 bytes, 960 bytes, off the end: 320 pixels. A BMP
             // stores its bottom row first, so the rows that go missing are the top ones. Rows of
             // 96 bytes need no padding, which keeps the sum exact.
             cut.resize(cut.size() - 10 * 32 * 3);
             w.pictures["t1.bmp"] = cut;
         },
         0,
         {"warning: pictures whose pixel data ends early",
          "t1.bmp: 320 pixels are left see-through, as the file ends before them (the top rows)"},
         {"pixels of the key colour"}},
        {"32-bit picture see-through by alpha",
         [](QuietWorld& w) {
             std::vector<uint32_t> values(32 * 32, 0xFF804020);
             // The upper 16 rows, 16 × 32 = 512 pixels, get alpha 0. Their colour is black and not
             // the key colour, so alpha alone makes them see-through.
             std::fill(values.begin(), values.begin() + 512, 0x00000000);
             w.pictures["0.bmp"] = pictureOf(32, 32, 32, values);
         },
         0,
         {"warning: 32-bit pictures that use alpha for see-through pixels",
          "0.bmp (kind 0, \"Slime\"): 512 pixels see-through by their alpha only"}},
        {"pink fringe round a figure",
         [](QuietWorld& w) {
             std::vector<uint32_t> values(32 * 32, 0xFF00FF);
             // The upper half is pure key colour and the lower half the figure. The two odd pixels
             // lie within the key-coloured part: 0xFA0AF5 is (250, 10, 245), close to (255, 0,
             // 255) but not equal, so it would be drawn.
             std::fill(values.begin() + 16 * 32, values.end(), 0x804020);
             values[8 * 32 + 3] = 0xFA0AF5;
             values[8 * 32 + 4] = 0xF014F0;
             w.pictures["guy.bmp"] = pictureOf(32, 32, 24, values);
         },
         0,
         {"warning: pixels near the key colour but not exactly it", "draw without antialiasing",
          "guy.bmp (the player): 2 pixels, the first at 3,8 (250, 10, 245)"}},
        {"a PNG named .bmp",
         [](QuietWorld& w) { w.pictures["t2.bmp"] = bytesOf("\x89PNG\r\n\x1a\n0000"); },
         0,
         {"t2.bmp: a PNG file named .bmp, which the game does not read; convert it",
          "BMP3:t2.bmp"}},
        {"a JPEG named .bmp",
         [](QuietWorld& w) { w.pictures["t2.bmp"] = bytesOf("\xFF\xD8\xFF\xE0 0000"); },
         0,
         {"t2.bmp: a JPEG file named .bmp"}},
        {"a GIF named .bmp",
         [](QuietWorld& w) { w.pictures["t2.bmp"] = bytesOf("GIF89a 0000"); },
         0,
         {"t2.bmp: a GIF file named .bmp"}},
        {"JPEG and PNG compression",
         [](QuietWorld& w) {
             bmptest::Bytes jpeg = solidBmp(0x406080), png = solidBmp(0x406080);
             // Offset 30 of the file is the compression field, where 4 stands for JPEG data and 5
             // for PNG data. Signature and sizes stay valid, so this field is the reason for the
             // rejection.
             bmptest::putU32(jpeg, 30, 4);
             bmptest::putU32(png, 30, 5);
             w.pictures["t3.bmp"] = jpeg;
             w.pictures["t4.bmp"] = png;
         },
         0,
         {"t3.bmp: rejected: compression 4 (JPEG data inside a BMP)",
          "t4.bmp: rejected: compression 5 (PNG data inside a BMP)"}},
        {"map saved as UTF-16",
         [](QuietWorld& w) { w.utf16 = true; },
         0,
         {"warning: text files saved in a form the game does not read as written",
          "map.txt: saved as UTF-16 (little-endian, with a byte-order mark)"}},
        {"map with a UTF-8 byte-order mark",
         [](QuietWorld& w) { w.beforeMap = "\xEF\xBB\xBF"; },
         1,
         {"map.txt: starts with a UTF-8 byte-order mark (bytes 239, 187, 191), which the game "
          "reads as text: the start point's column reads as 0",
          "not playable: the start point is on \"9\", which blocks"}},
        {"blank line in enemy.txt",
         [](QuietWorld& w) { w.kinds = "Slime\n1,2,3,4,5\n\nBat\n6,7,8,9,10\n"; },
         0,
         {"warning: blank lines in enemy.txt where a kind's name belongs",
          "record 1 (kind 1): its name line is blank"}},
        {"text after a number",
         [](QuietWorld& w) { w.positions = "35,6;2,0\n"; },
         0,
         {"warning: numbers followed by text that the reader drops",
          "enemyloc.txt record 0 row: \"6;2\" reads as 6, \";2\" dropped"}},
        {"text after numbers: the first places and how many more",
         [](QuietWorld& w) {
             // One finding in the map and ten in the positions make eleven. The list shows the
             // first eight, the map's and records 0 to 6, and counts records 7 to 9 as "3 more".
             w.start = "10,6;1";
             w.positions.clear();
             for (int n = 0; n < 10; ++n) {
                 w.positions += "35,6;2,0\n";
             }
         },
         0,
         {"warning: numbers followed by text that the reader drops",
          "    map.txt start point row: \"6;1\" reads as 6, \";1\" dropped\n"
          "    enemyloc.txt record 0 row: \"6;2\" reads as 6, \";2\" dropped\n",
          "    enemyloc.txt record 6 row: \"6;2\" reads as 6, \";2\" dropped\n"
          "    ... and 3 more (--all lists them all)\n"},
         {"record 7 row"}},
        {"see-through pixels in t6 to t9, the lava among them",
         [](QuietWorld& w) {
             std::vector<uint32_t> values(32 * 32, 0x406080);
             // 40 pixels are the whole top row and 8 of the next. The quiet map uses none of these
             // four tiles, so the finding rests on the pictures themselves and not on where they
             // are drawn.
             std::fill(values.begin(), values.begin() + 40, 0xFF00FF);
             for (const char* name : {"t6.bmp", "t7.bmp", "t8.bmp", "t9.bmp"}) {
                 w.pictures[name] = pictureOf(32, 32, 24, values);
             }
         },
         0,
         {"ground pictures with see-through pixels: 4\n",
          "    t6.bmp: 40 pixels of the key colour, through which the last frame shows\n",
          "    t7.bmp: 40 pixels of the key colour, through which the last frame shows\n",
          "    t8.bmp: 40 pixels of the key colour, through which the last frame shows\n",
          "    t9.bmp: 40 pixels of the key colour, through which the last frame shows\n"}},
        {"a name of 24 characters is whole",
         [](QuietWorld& w) { w.kinds = std::string(24, 'N') + "\n1,2,3,4,5\n"; },
         0,
         {"  kind 0: \"" + std::string(24, 'N') + "\" 1,2,3,4,5\n"},
         {"names longer than 24 characters, cut"}},
        {"a name of 25 characters is cut",
         [](QuietWorld& w) { w.kinds = std::string(25, 'N') + "\n1,2,3,4,5\n"; },
         0,
         {"  names longer than 24 characters, cut: 1\n    record 0: name of 25 characters, kept "
          "\"" +
          std::string(24, 'N') + "\"\n"}},
        {"no enemy walks onto a start point that is a wall",
         [](QuietWorld& w) {
             // The start becomes a wall while cells 11 and 12 are open, so the enemy can walk
             // right up to it but not onto it. The status of 1 comes from the start point, not
             // from the enemy.
             w.rows[6][10] = '9';
             w.rows[6][11] = w.rows[6][12] = '0';
             w.positions = "12,6,0\n";
         },
         1,
         {"not playable: the start point is on \"9\", which blocks"},
         {"can walk onto it"}},
        {"a rejected tile picture leaves its cells drawn as nothing",
         [](QuietWorld& w) { w.pictures["t9.bmp"] = bytesOf("\x89PNG\r\n\x1a\n0000"); },
         0,
         {"t9.bmp: a PNG file named .bmp, which the game does not read",
          "warning: tile pictures the game did not take",
          "    t9.bmp: every cell of \"9\" is drawn as nothing: 518 cells\n"}},
        {"zeros and fractions are not dropped text",
         [](QuietWorld& w) { w.positions = "35,6.0,-0\n"; },
         0,
         {"\nplayable\n"},
         {"\" dropped", "warning"}},
    };
    return cases;
}

TEST(WorldCheckWarnings, EachSaysWhatThePlayerWillSeeAndLeavesTheStatusAlone) {
    for (const WarningCase& c : warningCases()) {
        SCOPED_TRACE(c.what);
        QuietWorld quiet;
        // The change is made to the description in memory and has to come before writeInto, which
        // puts it on disk.
        c.change(quiet);
        WorldFolder world;
        quiet.writeInto(world);
        Outcome r = checkFolder(world.path());
        EXPECT_EQ(r.status, c.status) << r.output;
        for (const std::string& text : c.says) {
            EXPECT_TRUE(has(r, text)) << "missing: " << text << "\n" << r.output;
        }
        for (const std::string& text : c.doesNotSay) {
            EXPECT_FALSE(has(r, text)) << "unexpected: " << text << "\n" << r.output;
        }
    }
}

TEST(WorldCheckEncodings, AUtf16MapIsSaidFirstItsBytesShownAndWhatFollowsFolded) {
    WorldFolder world;
    QuietWorld quiet;
    quiet.utf16 = true;
    quiet.writeInto(world);
    Outcome r = checkFolder(world.world());
    size_t cause = r.output.find("first of all, text files the game does not read as written");
    size_t start = r.output.find("start point:");
    ASSERT_NE(cause, std::string::npos) << r.output;
    // The encoding explains the odd findings that come after it, so it has to stand before the
    // start point and not among the later warnings.
    EXPECT_LT(cause, start) << r.output;
    EXPECT_TRUE(has(r, "    map.txt: saved as UTF-16 (little-endian, with a byte-order mark)"))
        << r.output;
    EXPECT_EQ(r.output.find('\0'), std::string::npos) << "a raw zero byte in the report";
    // The start column as the reader finds it, up to the comma: the byte-order mark, then "1" and
    // "0", each with its zero byte. The unprintable bytes appear as escapes, which is why the
    // report has no raw zero byte.
    EXPECT_TRUE(has(r, "\\xFF\\xFE1\\x000\\x00")) << r.output;
    EXPECT_TRUE(has(r, "more warnings follow from how the text files were saved")) << r.output;
    // A warning that follows from the encoding is folded into its id and a count; its full text
    // must then be absent, and --all brings it back.
    EXPECT_TRUE(has(r, " undrawn-cells-in-view (")) << r.output;
    EXPECT_FALSE(has(r, "warning: rows where the view")) << r.output;

    Outcome all = checkFolder(world.world(), "--all ");
    EXPECT_TRUE(has(all, "warning: rows where the view")) << all.output;
    EXPECT_FALSE(has(all, "more warnings follow")) << all.output;
}

// Twelve empty cells in a row, all reachable from the start.
QuietWorld twelveEmptyCells() {
    QuietWorld quiet;
    // Columns 11 to 22, as the end at 23 is not included. A zero byte in a row is an empty cell:
    // nothing is drawn there, yet the player can walk on it.
    std::fill(quiet.rows[6].begin() + 11, quiet.rows[6].begin() + 23, '\0');
    return quiet;
}

TEST(WorldCheckLists, AllListsEveryFindingInPlaceOfTheFirstEight) {
    WorldFolder world;
    twelveEmptyCells().writeInto(world);
    Outcome some = checkFolder(world.path());
    Outcome all = checkFolder(world.path(), "--all ");
    EXPECT_EQ(some.status, 0) << some.output;
    EXPECT_EQ(all.status, 0) << all.output;
    // The first eight are columns 11 to 18, so 19 to 22 remain, the "4 more".
    EXPECT_TRUE(has(some, "    18,6\n    ... and 4 more (--all lists them all)\n")) << some.output;
    EXPECT_FALSE(has(some, "    19,6\n")) << some.output;
    EXPECT_TRUE(has(all, "    21,6\n    22,6\n")) << all.output;
    EXPECT_FALSE(has(all, "more (--all")) << all.output;
}

TEST(WorldCheckJson, CarriesTheStatusTheStartAndEveryWarningForTools) {
    WorldFolder world;
    QuietWorld quiet = twelveEmptyCells();
    quiet.positions = "10,6,0\n";
    quiet.writeInto(world);
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "--all" : "first eight");
        // checkFolder joins both streams, so the parse below also fails if anything besides the
        // JSON was printed to either.
        Outcome r = checkFolder(world.path(), all ? "--json --all " : "--json ");
        ASSERT_EQ(r.status, 0) << r.output;
        nlohmann::json report = nlohmann::json::parse(r.output);
        EXPECT_EQ(report["program"], "tilewalker-check");
        EXPECT_EQ(report["status"], 0);
        EXPECT_EQ(report["playable"], true);
        EXPECT_EQ(report["start"]["x"], 10);
        EXPECT_EQ(report["start"]["y"], 6);
        // The start and the twelve empty cells beside it.
        EXPECT_EQ(report["reachable"], 13);
        EXPECT_EQ(report["enemyloc"]["enemies"], 1);
        std::map<std::string, nlohmann::json> byId;
        for (const nlohmann::json& w : report["warnings"]) {
            // Filed by id so that the checks below do not depend on the order of the warnings. The
            // asserts on count() come before the lookups, as [] would quietly add an empty entry
            // for an absent id.
            byId[w["id"]] = w;
        }
        ASSERT_EQ(byId.count("reachable-empty-cells"), 1u) << r.output;
        const nlohmann::json& empty = byId["reachable-empty-cells"]["where"];
        // The count is the full number of findings in both runs; just the list of items is held to
        // eight without --all.
        EXPECT_EQ(empty["count"], 12);
        ASSERT_EQ(empty["items"].size(), all ? 12u : 8u);
        EXPECT_EQ(empty["items"][0], "11,6");
        ASSERT_EQ(byId.count("enemy-on-start"), 1u) << r.output;
        EXPECT_EQ(byId["enemy-on-start"]["where"]["items"][0], "enemy 0 at 10,6");
    }

    // A world that is not there must still give valid JSON, with the reason under "error", so a
    // tool needs no second way of reading failures.
    Outcome missing = checkFolder(world.root() / "nowhere", "--json ");
    EXPECT_EQ(missing.status, 2);
    nlohmann::json report = nlohmann::json::parse(missing.output);
    EXPECT_EQ(report["status"], 2);
    EXPECT_NE(report["error"].get<std::string>().find("there is no folder"), std::string::npos);
}

TEST(WorldCheckJson, AlwaysComesOutWithBytesThatAreNotUtf8Escaped) {
    struct Case {
        const char* what;
        std::string folder;
        std::function<void(QuietWorld&)> change;
        std::function<void(const nlohmann::json&)> holds;
    };
    // JSON text must be UTF-8, so bytes that are not must come out as a written backslash, x and
    // two hex digits. The folder name also holds the byte 01, which is valid UTF-8 but a control
    // character, and is escaped in the same way.
    const Case cases[] = {
        {"a kind name with a Latin-1 letter", "world",
         [](QuietWorld& w) { w.kinds = "Caf\xE9 \xB0\n1,2,3,4,5\n"; },
         [](const nlohmann::json& r) {
             EXPECT_EQ(r["enemy"]["kinds"][0]["name"], "Caf\\xE9 \\xB0");
         }},
        {"a folder name that is not UTF-8", "w\xFFrld\x01", [](QuietWorld&) {},
         [](const nlohmann::json& r) {
             std::string folder = r["folder"];
             EXPECT_NE(folder.find("w\\xFFrld\\x01"), std::string::npos) << folder;
         }},
        {"UTF-16 text files", "world",
         [](QuietWorld& w) {
             w.utf16 = true;
             // The length is given because the text holds zero bytes and would otherwise end at
             // the first: 2 for the byte-order mark and 2 for each of "Slime" and the line break,
             // 14 in all.
             w.kinds = std::string("\xFF\xFES\0l\0i\0m\0e\0\n\0", 14);
         },
         [](const nlohmann::json& r) {
             EXPECT_EQ(r["warnings"][0]["id"], "text-encoding");
             // The game keeps a name up to its first zero byte.
             EXPECT_EQ(r["enemy"]["kinds"][0]["name"], "\\xFF\\xFES");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFolder world(c.folder);
        QuietWorld quiet;
        c.change(quiet);
        quiet.writeInto(world);
        Outcome r =
            run(shellQuoted(WORLD_CHECK) + " --json " + shellQuoted(world.world()), " 2>/dev/null");
        nlohmann::json report = nlohmann::json::parse(r.output, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << r.output;
        // Whatever the verdict of a case, the status in the report has to be the one the process
        // exits with.
        EXPECT_EQ(report["status"], r.status);
        c.holds(report);
    }
}

TEST(WorldCheckCommandLine, HelpAndVersionOnStandardOutputAndOneLineForAMistake) {
    const std::string program = shellQuoted(WORLD_CHECK);
    Outcome help = run(program + " --help", " 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(has(help, "usage: tilewalker-check [--all] [--json] [WORLD]")) << help.output;
    EXPECT_TRUE(has(help, "exit status: 0 playable, 1 not playable, 2 ")) << help.output;

    Outcome version = run(program + " --version", " 2>/dev/null");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match there and nowhere else, so this asks whether
    // the output starts with the text.
    EXPECT_EQ(version.output.rfind("tilewalker-check ", 0), 0u) << version.output;

    // "one two" is not quoted, so the shell passes two arguments where one world is allowed.
    for (const char* mistake : {"--bogus", "-x", "one two"}) {
        SCOPED_TRACE(mistake);
        Outcome out = run(program + " " + mistake, " 2>/dev/null");
        // The order of the two redirections matters: errors are first sent to the pipe, then
        // standard output is dropped. The other way round both would be dropped.
        Outcome err = run(program + " " + mistake, " 2>&1 >/dev/null");
        EXPECT_EQ(out.status, 2);
        EXPECT_EQ(out.output, "");
        EXPECT_EQ(std::count(err.output.begin(), err.output.end(), '\n'), 1) << err.output;
        EXPECT_EQ(err.output.rfind("tilewalker-check: ", 0), 0u) << err.output;
    }
}

TEST(ShippedWorld, WorldCheckFindsItPlayableWithNothingDropped) {
    Outcome r = checkFolder(SHIPPED_DATA);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "\nplayable\n")) << r.output;
    EXPECT_TRUE(has(r, "pictures: all read\n")) << r.output;
    // A playable verdict can go with any number of findings, so each kind is ruled out by a piece
    // of its wording; the last, "warning", covers whatever warnings the others miss.
    EXPECT_FALSE(has(r, "dropped:")) << r.output;
    EXPECT_FALSE(has(r, "reads as 0")) << r.output;
    EXPECT_FALSE(has(r, "on blocking cells")) << r.output;
    EXPECT_FALSE(has(r, "see-through")) << r.output;
    EXPECT_FALSE(has(r, "warning")) << r.output;
}

TEST(ShippedWorld, TheGeneratorWritesItAgainByteForByte) {
    WorldFolder scratch;
    // Two runs into different folders, both held to the shipped files: the output must depend
    // neither on the run nor on the folder it goes to.
    Outcome first = run(shellQuoted(WORLDGEN) + " " + shellQuoted(scratch.root() / "first"));
    Outcome second = run(shellQuoted(WORLDGEN) + " " + shellQuoted(scratch.root() / "second"));
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(SHIPPED_DATA)) {
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::string shipped = readFile(entry.path());
        // A file that the generator did not write reads as empty here and so differs from a
        // shipped one that has content.
        EXPECT_EQ(readFile(scratch.root() / "first" / name), shipped);
        EXPECT_EQ(readFile(scratch.root() / "second" / name), shipped);
        ++files;
    }
    // The loop goes through the shipped files and would miss an extra one from the generator;
    // comparing the two counts catches it.
    size_t written = size_t(
        std::distance(fs::directory_iterator(scratch.root() / "first"), fs::directory_iterator()));
    EXPECT_EQ(files, written);
}

}  // namespace
