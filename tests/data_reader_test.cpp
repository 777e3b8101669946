// The data files' reading: names reaching the one data folder, text mode, the number reader's
// tokens and conversions, the line reader and the end test.
#include "world/data_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "platform/platform.h"

using namespace harness;

namespace {

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
const std::string byteOrderMark = "\xEF\xBB\xBF";

TEST(NumberFromToken, ConvertsEveryFormOfToken) {
    struct Case {
        std::string token;
        int32_t number;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"0", 0},
        {"-7", -7},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {" 12", 12},  // a quoted token may keep leading blanks
        {"12 34", 12},
        {"2147483647", int32Max},
        {"2147483648", int32Min},
        {"4294967295", -1},
        {"-4294967295", 1},
        {"-2147483648", int32Min},
        {"4294967296", -1},
        {"-4294967296", -1},
        {"99999999999999999999999999", -1},
        {"00000000000000000000000042", 42},
        // Fractions round halves to the even neighbour.
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"0.5", 0},
        {"1.5", 2},
        {"2.51", 3},
        {"-0.4", 0},
        {".6", 1},
        {"5.", 5},
        {"+1.5", 2},
        {"1e2", 100},
        {"1d2", 100},
        {"1E2", 100},
        {"1D2", 100},
        {"1e+2", 100},
        {"25e-1", 2},
        {"1.5e1", 15},
        {"12e", 12},
        {"12dx", 12},
        {"e5", 0},
        {"abc.5", 0},
        {"1.5&H10", 2},
        // Fractions outside the 32-bit range are clamped to it.
        {"2147483647.5", int32Max},
        {"2147483646.5", 2147483646},
        {"1e10", int32Max},
        {"-1e10", int32Min},
        {"-2147483648.4", int32Min},
        {"1e400", int32Max},
        {"-1e400", int32Min},
        {"1e-400", 0},
        // Ampersand forms keep the lowest 32 bits; an exponent letter after & is a digit.
        {"&H1F", 31},
        {"&h1f", 31},
        {"&HDE", 222},
        {"&O17", 15},
        {"&o17", 15},
        {"&O19", 1},
        {"&B101", 5},
        {"&b102", 2},
        {"&HFFFFFFFF", -1},
        {"&H1FFFFFFFF", -1},
        {"&H100000000", 0},
        {"&H7.5", 7},
        {"&H", 0},
        {"&HG", 0},
        {"&Z5", 0},
        {"&12", 0},
        {"1&HE", 1},
        {std::string(66, '0') + "1.5e1", 1},  // only the first 67 characters count
        {std::string(66, '0') + "59", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberFromToken(c.token), c.number) << "token \"" << c.token << "\"";
    }
}

TEST(NumberFromToken, EightBitFieldsKeepTheLowestByteSigned) {
    const std::vector<std::pair<int32_t, int8_t>> cases = {
        {200, -56},  {256, 0},    {255, -1}, {-1, -1},      {127, 127},
        {128, -128}, {-129, 127}, {0, 0},    {int32Min, 0}, {int32Max, -1}};
    for (auto [number, field] : cases) {
        EXPECT_EQ(lowestByte(number), field) << number;
    }
}

// Runs reads over a file and describes what they gave: "n" a number read (its value), "l" a
// line read ("[text]"), "e" the end test ("E" at the end, "-" not).
std::string runReads(const std::string& reads) {
    DataReader reader("data\\in.txt");
    std::string seen;
    for (char read : reads) {
        if (!seen.empty()) {
            seen += ' ';
        }
        if (read == 'n') {
            seen += std::to_string(reader.readNumber());
        } else if (read == 'l') {
            char line[100];
            seen += '[' + std::string(line, reader.readLine(line, sizeof line)) + ']';
        } else {
            seen += reader.atEnd() ? "E" : "-";
        }
    }
    return seen;
}

struct ReadCase {
    std::string content;
    std::string reads;
    std::string seen;
};

void expectReads(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        DataFolder data;
        data.file("in.txt", c.content);
        EXPECT_EQ(runReads(c.reads), c.seen) << "file \"" << c.content << "\"";
    }
}

TEST(NumberReader, EndsTokensAtCommasBlanksAndLineEnds) {
    expectReads({
        {"12,7\n", "nne", "12 7 E"},
        {"12 7\n", "nne", "12 7 E"},
        {"12 , 7\n", "nne", "12 7 E"},
        {"12\n7\n", "nne", "12 7 E"},
        {"12\r\n7\r\n", "nne", "12 7 E"},
        {"12\t\t7", "nne", "12 7 E"},
        {"12  \n7", "nne", "12 7 E"},
        {"12 \r\n7", "nne", "12 7 E"},
        {"  \t 12", "ne", "12 E"},
        {"5,,6", "nnne", "5 0 6 E"},
        {"5,6", "nnne", "5 6 0 E"},
        {"   \n5", "nne", "0 5 E"},
        {",", "nee", "0 E E"},
        {"", "enn", "E 0 0"},
        {"5,6,1\n7,8,0\n", "nnnennne", "5 6 1 - 7 8 0 E"},
        {"5 6 1 7 8 0", "nnnennne", "5 6 1 - 7 8 0 E"},
        {byteOrderMark + "12,7", "nn", "0 7"},
    });
}

TEST(NumberReader, QuotesHoldCommasAndBlanksButNotLineEnds) {
    expectReads({
        {"\"12\"", "ne", "12 E"},
        {"\"1,2\",3", "nne", "1 3 E"},
        {"\"1 2\" 3", "nne", "1 3 E"},
        {"\"12\"34,5", "nn", "1234 5"},
        {"1\"2\",5", "nn", "1 5"},  // a quote inside the token is an ordinary character
        {"\"12\n34\"", "nne", "12 34 E"},
        {"\"&H1F\"", "n", "31"},
        {"\"\"7", "n", "7"},
    });
}

// A character after blanks is taken and kept for the next number read; a line read does not see
// it. After a lone CR nothing is kept: the next line begins with that character.
TEST(NumberReader, LeavesTheCharacterAfterBlanksWaitingForTheNextNumber) {
    expectReads({
        {"12 7 x\nrow\n", "nnelle", "12 7 - [] [row] -"},
        {"12 7 x", "nnene", "12 7 - 0 E"},
        {"1 2 9\n", "nnln", "1 2 [] 9"},
        {"name\n1,2,3,4,5 tail\nnext\n", "lnnnnnlnl", "[name] 1 2 3 4 5 [ail] 0 []"},
        {"1 2 5,6", "nnnn", "1 2 5 6"},
        {"5\r6", "nne", "5 6 E"},
        {"5\rab\r", "nle", "5 [ab] E"},
        {"5 \rab", "nl", "5 [ab]"},
        {"5 \r6", "nne", "5 6 E"},
        {"5\r\r\n6", "nne", "5 6 E"},
        {"5\r,6", "nnn", "5 0 6"},
    });
}

TEST(NumberReader, KeepsTheFirst67CharactersOfAToken) {
    std::string zeros(66, '0');
    expectReads({
        {zeros + "1", "n", "1"},
        {zeros + "12,5", "nne", "1 5 E"},
        {"\"" + zeros + "9,8\",5", "nne", "9 5 E"},
        {std::string(5000, '7') + " 3", "nne", "-1 3 E"},
        {std::string(60, '0') + "2.5" + std::string(100, '0'), "n", "2"},
    });
}

TEST(LineReader, ReadsLinesWithAnyLineEnd) {
    expectReads({
        {"abc", "le", "[abc] E"},
        {"abc\n", "le", "[abc] E"},
        {"", "lle", "[] [] E"},
        {"a\r\nb", "lle", "[a] [b] E"},
        {"a\rb\r", "lle", "[a] [b] E"},
        {"a\r\r\nb", "lle", "[a] [b] E"},
        {"\n\nx", "elele", "- [] - [] -"},
        {"a,b c \"d\"\n", "l", "[a,b c \"d\"]"},
        {"a\032b\nc", "le", "[a] E"},
        {"\x1a", "e", "E"},
    });
}

TEST(LineReader, ConsumesTheWholeLineButKeepsOnlyWhatFits) {
    DataFolder data;
    data.file("in.txt", std::string(300000, 'x') + "yz\nnext\n");
    DataReader reader("data\\in.txt");
    char kept[4] = {};
    EXPECT_EQ(reader.readLine(kept, 3), 3u);
    EXPECT_EQ(std::string(kept, 3), "xxx");
    EXPECT_EQ(reader.readLine(kept, 3), 3u);
    EXPECT_EQ(std::string(kept, 3), "nex");
    EXPECT_TRUE(reader.atEnd());
}

// A line is taken in place only when it and its line end are read ahead already; otherwise
// nothing is taken, and readLine reads it as ever. Reads as in runReads, plus "t" a take in
// place ("<text>", or "-" when it took nothing), over reads of the file of `readSize` bytes.
TEST(LineReader, TakesALineInPlaceOnlyWhenItAndItsEndAreReadAhead) {
    struct Case {
        std::string content;
        size_t readSize;
        std::string reads;
        std::string seen;
    };
    const std::vector<Case> cases = {
        {"ab\ncd\r\nef\rg", 64, "tettttle", "- - <ab> <cd> <ef> - [g] E"},
        {"ab\n\ncd\n", 64, "etttte", "- <ab> <> <cd> - E"},
        // The CR last in the first read may be the start of a CR LF: it waits for readLine.
        {"a\r\r\nb\n", 3, "etltte", "- - [a] <b> - E"},
        {"abcdef\ngh\n", 4, "etltle", "- - [abcdef] - [gh] E"},
        {"ab\032cd\n", 64, "etle", "- - [ab] E"},
    };
    for (const Case& c : cases) {
        platform::MemoryFolder folder;
        folder.files = {{"in.txt", c.content}};
        folder.readSize = c.readSize;
        platform::useMemoryFolder(&folder);
        DataReader reader("data\\in.txt");
        std::string seen;
        for (char read : c.reads) {
            seen += seen.empty() ? "" : " ";
            if (read == 't') {
                std::optional<std::string_view> line = reader.takeLineReadAhead();
                // Appended piece by piece: GCC 12 warns falsely of an overlap in "<" + ... + ">".
                seen.append(line ? "<" : "-").append(line.value_or("")).append(line ? ">" : "");
            } else if (read == 'l') {
                char line[100];
                seen += '[' + std::string(line, reader.readLine(line, sizeof line)) + ']';
            } else {
                seen += reader.atEnd() ? "E" : "-";
            }
        }
        platform::useMemoryFolder(nullptr);
        EXPECT_EQ(seen, c.seen) << "file \"" << c.content << "\", reads of " << c.readSize;
    }
}

TEST(EndTest, AMissingFileIsAtItsEndAtOnce) {
    DataFolder data;
    DataReader reader("data\\missing.txt");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readNumber(), 0);
    char line[4];
    EXPECT_EQ(reader.readLine(line, sizeof line), 0u);
    EXPECT_TRUE(reader.atEnd());
}

// Everything the file held, read through get() with peek() checked before each byte.
std::string readAll(platform::TextFile& file) {
    std::string text;
    for (int peeked = file.peek(); peeked >= 0; peeked = file.peek()) {
        int c = file.get();
        if (c != peeked) {
            ADD_FAILURE() << "peek gave " << peeked << ", get " << c;
            break;
        }
        text += char(c);
    }
    EXPECT_EQ(file.get(), -1);
    return text;
}

TEST(TextFile, ReadsCrLfAsLfAndStopsAtByte26) {
    const size_t chunk = 65536;  // the file's buffer
    const std::string filler(chunk - 1, 'a');
    struct Case {
        std::string content;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r", "a\rb\r"},
        {"a\r\r\nb", "a\r\nb"},
        {"\n\r", "\n\r"},
        {"ab\032cd\r\n", "ab"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {byteOrderMark + "x", byteOrderMark + "x"},
        // Across the buffer's edge: CR as the chunk's last byte, LF the next one's first.
        {filler + "\r\nz", filler + "\nz"},
        {filler + "\rz", filler + "\rz"},
        {filler + "\r", filler + "\r"},
        {filler + "\r\x1a", filler + "\r"},
        {filler + "b" + "\x1a" + "c", filler + "b"},
        {filler + "\r\n" + filler + "\r\n" + "\r\n", filler + "\n" + filler + "\n\n"},
    };
    for (const Case& c : cases) {
        DataFolder data;
        data.file("t.txt", c.content);
        platform::TextFile file;
        ASSERT_TRUE(file.open("data\\t.txt"));
        EXPECT_TRUE(readAll(file) == c.text) << "file of " << c.content.size() << " bytes";
    }
}

TEST(TextFile, StreamsALargeFile) {
    DataFolder data;
    std::string line(999, 'q');
    line += "\r\n";
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        content += line;
    }
    data.file("big.txt", content);
    platform::TextFile file;
    ASSERT_TRUE(file.open("data\\BIG.TXT"));
    size_t bytes = 0, lineFeeds = 0, returns = 0;
    for (int c = file.get(); c >= 0; c = file.get()) {
        ++bytes;
        lineFeeds += c == '\n';
        returns += c == '\r';
    }
    EXPECT_EQ(bytes, 3000u * 1000);
    EXPECT_EQ(lineFeeds, 3000u);
    EXPECT_EQ(returns, 0u);
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.get(), -1);
}

TEST(DataPath, FindsTheDataFolderAndItsFilesInAnyCase) {
    DataFolder data;
    std::filesystem::rename(data.path(), data.path().parent_path() / "Data");
    auto folder = data.path().parent_path() / "Data";
    writeFile(folder / "MAP.TXT", std::string("x"));
    writeFile(folder / "t0.bmp", std::string("x"));
    writeFile(folder / "both.txt", std::string("x"));
    writeFile(folder / "BOTH.TXT", std::string("x"));
    writeFile(folder / "Both.txt", std::string("x"));
    std::filesystem::create_directory(folder / "sub");
    struct Case {
        std::string name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"data\\map.txt", "Data/MAP.TXT"},
        {"Data\\t0.bmp", "Data/t0.bmp"},
        {"DATA/T0.BMP", "Data/t0.bmp"},
        {"data\\both.txt", "Data/both.txt"},  // the exact spelling when several match
        {"data\\BOTH.TXT", "Data/BOTH.TXT"},
        {"data\\bOTH.txt", "Data/BOTH.TXT"},  // otherwise the smallest name
        {"data\\missing.txt", ""},
        {"data\\sub", ""},  // a folder is not a file
        {"data\\sub\\x", ""},
        {"data\\..\\data\\t0.bmp", ""},
        {"data\\.", ""},
        {"data\\..", ""},
        {"data\\", ""},
        {"data", ""},
        {"map.txt", ""},
        {"\\data\\map.txt", ""},
        {"./data/map.txt", ""},
        {"data\\\\map.txt", ""},
        {"other\\map.txt", ""},
        {"dat\\map.txt", ""},
        {std::string("data\\map.txt\0x", 14), ""},
        {std::string("data\0\\map.txt", 13), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::dataPath(c.name), c.path) << "name \"" << c.name << "\"";
    }
}

TEST(DataPath, AllNamesReachOneFolderWhenSeveralSpellingsExist) {
    DataFolder data;
    auto root = data.path().parent_path();
    std::filesystem::create_directory(root / "DATA");
    std::filesystem::create_directory(root / "Data");
    writeFile(root / "data" / "t0.bmp", std::string("x"));
    writeFile(root / "Data" / "t0.bmp", std::string("x"));
    EXPECT_EQ(platform::dataPath("Data\\t0.bmp"), "data/t0.bmp");
    EXPECT_EQ(platform::dataPath("data\\t0.bmp"), "data/t0.bmp");

    std::filesystem::remove_all(root / "data");
    writeFile(root / "DATA" / "t1.bmp", std::string("x"));
    platform::resetPlatform();  // the folder is listed once per run: this is a new run
    EXPECT_EQ(platform::dataPath("data\\t1.bmp"), "DATA/t1.bmp") << "the smallest spelling";
    EXPECT_EQ(platform::dataPath("Data\\t0.bmp"), "") << "only one folder is ever looked in";
}

// The lookups say nothing of a missing data folder: the game's start-up says it once, with
// what to do, and a second line here would only repeat it.
TEST(DataPathTest, AMissingDataFolderIsLeftToStartUpToSay) {
    DataFolder data;
    std::filesystem::remove_all(data.path());
    platform::resetPlatform();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::dataPath("data\\map.txt"), "");
    platform::TextFile file;
    EXPECT_FALSE(file.open("data\\enemy.txt"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A name is tried as the game spells it, then in each of its other spellings; one of more
// letters than are worth trying one by one is looked for in a listing of the folder, which is
// made once per run.
TEST(DataPathTest, LongNamesComeFromOneListingPerRun) {
    platform::resetPlatform();
    DataFolder data;
    const std::string longName = "data\\a name of many letters.txt";
    data.file("MAP.TXT", "x");
    EXPECT_EQ(platform::dataPath("data\\map.txt"), "data/MAP.TXT");
    EXPECT_EQ(platform::dataPath(longName), "");
    data.file("A NAME OF MANY LETTERS.TXT", "x");
    data.file("ENEMY.TXT", "x");
    EXPECT_EQ(platform::dataPath(longName), "") << "made after the listing";
    EXPECT_EQ(platform::dataPath("data\\enemy.txt"), "data/ENEMY.TXT") << "tried as it is now";
    platform::resetPlatform();
    EXPECT_EQ(platform::dataPath(longName), "data/A NAME OF MANY LETTERS.TXT") << "a new run";
}

// The tests run as root, whom file permissions do not stop, so the entries that cannot be read
// here are a folder and a pipe named like data files (a pipe would also hold a plain open).
// Without root a file that may not be read is tried as well.
TEST(DataPathTest, AnEntryThatCannotBeReadIsNamedOnStandardError) {
    platform::resetPlatform();
    platform::openScreen();
    DataFolder data;
    std::filesystem::create_directory(data.path() / "map.txt");
    ASSERT_EQ(::mkfifo((data.path() / "Enemy.txt").c_str(), 0644), 0);
    std::filesystem::create_directory(data.path() / "t0.bmp");
    data.file("enemyloc.txt", "1,2,3\n");
    data.file("guy.bmp", "BM");
    const bool root = ::geteuid() == 0;
    if (!root) {
        std::filesystem::permissions(data.path() / "guy.bmp", std::filesystem::perms::none);
    }
    ::testing::internal::CaptureStderr();
    platform::TextFile map, kinds, places;
    EXPECT_FALSE(map.open("data\\map.txt"));
    EXPECT_FALSE(kinds.open("data\\enemy.txt"));
    EXPECT_TRUE(places.open("data\\enemyloc.txt"));
    Image tile = platform::createImage(32, 32);
    Image player = platform::createImage(32, 32);
    EXPECT_EQ(platform::loadBmp("Data\\t0.bmp", tile), -1);
    EXPECT_EQ(platform::loadBmp("Data\\guy.bmp", player), -1);
    std::string noted = ::testing::internal::GetCapturedStderr();
    const std::string after = "; the game goes on without it\n";
    std::string expected = "tilewalker: cannot read data/map.txt (it is not a file)" + after +
                           "tilewalker: cannot read data/Enemy.txt (it is not a file)" + after +
                           "tilewalker: cannot read data/t0.bmp (it is not a file)" + after;
    if (!root) {
        expected += "tilewalker: cannot read data/guy.bmp (Permission denied)" + after;
    }
    EXPECT_EQ(noted, expected);
    EXPECT_EQ(platform::imagePixels(tile)[0], platform::keyColour);
}

}  // namespace
