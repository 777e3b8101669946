// Loading the map, the enemy positions and the enemy kinds from small data folders: what lands
// in the world state, what a missing or odd file leaves, and where each table stops.
#include "world/loaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

using namespace harness;

namespace {

// Row y of the map as text, up to its first empty cell; the rest of the row must be empty.
std::string rowText(int y) {
    std::string text;
    int x = 0;
    // The map is indexed column first, so a row is read by stepping the first index.
    for (; x < mapSize && !worldMap[x][y].empty(); ++x) {
        text += worldMap[x][y].text[0];
    }
    for (int rest = x; rest < mapSize; ++rest) {
        if (!worldMap[rest][y].empty()) {
            ADD_FAILURE() << "row " << y << " has a gap before column " << rest;
            // One failure per row is enough; the text before the gap is still returned for the
            // caller's own comparison.
            break;
        }
    }
    return text;
}

uint64_t mapHash() {
    uint64_t hash = 1469598103934665603ull;
    for (const auto& column : worldMap) {
        for (const TileCode& cell : column) {
            // Xor and then multiply, so a cell's position counts as well as its value. The hash
            // can say that two maps differ but not where; expectMapIs names the cells.
            hash = (hash ^ cell.byte()) * 1099511628211ull;
        }
    }
    return hash;
}

class LoadersTest : public ::testing::Test {
protected:
    // The listener in the harness already gives a fresh world and platform, but without a screen.
    // resetAll adds the open screen and the virtual clock at 0.
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

TEST_F(LoadersTest, TheStartOfTheMapFileGivesTheStartPointAndRowZero) {
    struct Case {
        std::string map;
        int32_t x, y;
        std::vector<std::string> rows;
    };
    // The second number takes one separator with it. In "12,7," that is the second comma, so the
    // empty rest of the line becomes row 0 and "ab" moves to row 1. A field that is no number
    // counts as 0: "ab" in "12\nab cd\nef\n" gives y = 0, " cd" is dropped and the rows start at
    // "ef". The byte-order mark spoils the first number in the same way, while "1e3" is read as
    // 1000.
    const std::vector<Case> cases = {
        {"12,7\nab\ncd\n", 12, 7, {"ab", "cd"}},
        {"12 7\nab\ncd\n", 12, 7, {"ab", "cd"}},
        {"12 , 7\nab\ncd\n", 12, 7, {"ab", "cd"}},
        {"12\n7\nab\ncd\n", 12, 7, {"ab", "cd"}},
        {"12,7,\nab\ncd\n", 12, 7, {"", "ab", "cd"}},
        {"12,7\r\nab\r\ncd\r\n", 12, 7, {"ab", "cd"}},
        {"12,7\rab\rcd\r", 12, 7, {"ab", "cd"}},
        // Text after the second number: the rest of that line goes, the rows start below it.
        {"12 7 junk, more\nab\ncd", 12, 7, {"ab", "cd"}},
        {"12 7 x", 12, 7, {}},
        {"12\nab cd\nef\n", 12, 0, {"ef"}},
        {"12\nab\ncd\n", 12, 0, {"cd"}},
        {std::string("\xEF\xBB\xBF") + "12,7\nab\n", 0, 7, {"ab"}},  // a byte-order mark
        {"-3,1e3\nab\n", -3, 1000, {"ab"}},
        {"", 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Loading writes cells only where the file has characters, so without a reset the rows of
        // a longer earlier case would show through.
        resetAll();
        DataFolder data;
        data.file("map.txt", c.map);
        loadMap();
        EXPECT_EQ(spawnX, c.x) << c.map;
        EXPECT_EQ(spawnY, c.y) << c.map;
        EXPECT_EQ(playerX, c.x) << c.map;
        EXPECT_EQ(playerY, c.y) << c.map;
        // The loop goes one row further than the case lists. With two rows, y = 2 must come back
        // empty, which catches a row too many.
        for (size_t y = 0; y <= c.rows.size(); ++y) {
            EXPECT_EQ(rowText(int(y)), y < c.rows.size() ? c.rows[y] : "")
                << "row " << y << " of " << c.map;
        }
    }
}

TEST_F(LoadersTest, EachCharacterOfARowFillsOneCell) {
    DataFolder data;
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The 20 bytes are the 4 of the start point and 16 of rows; a change to the text must change
    // the number too.
    data.file("map.txt", std::string("1,1\n0 4r\n\n12\n\n\n\x7f\xff\0z\n", 20));
    loadMap();
    EXPECT_EQ(worldMap[0][0].text[0], '0');
    EXPECT_EQ(worldMap[1][0].text[0], ' ');
    EXPECT_EQ(worldMap[2][0].text[0], '4');
    EXPECT_EQ(worldMap[3][0].text[0], 'r');
    // A cell holds one character and a zero after it, so its text can be read as a string.
    EXPECT_EQ(worldMap[0][0].text[1], '\0');
    EXPECT_TRUE(worldMap[4][0].empty());
    EXPECT_EQ(rowText(1), "") << "a blank line is an empty row";
    EXPECT_EQ(rowText(2), "12") << "and the rows after it keep their numbers";
    EXPECT_EQ(worldMap[0][5].byte(), 0x7f);
    EXPECT_EQ(worldMap[1][5].byte(), 0xff);
    EXPECT_TRUE(worldMap[2][5].empty()) << "a zero byte leaves its cell empty";
    EXPECT_EQ(worldMap[3][5].text[0], 'z');
    EXPECT_EQ(rowText(6), "");
}

TEST_F(LoadersTest, CrLfAndLfLineEndsGiveTheSameMap) {
    std::string lf = "3,4\n", crlf = "3,4\r\n";
    for (int y = 0; y < 40; ++y) {
        std::string row;
        for (int x = 0; x < 30 + y; ++x) {
            // Neighbouring cells differ along both rows and columns, so a character stored one
            // place off changes the hash.
            row += char('0' + (x * 7 + y * 3) % 10);
        }
        lf += row + "\n";
        crlf += row + "\r\n";
    }
    uint64_t hashes[2];
    for (int i = 0; i < 2; ++i) {
        resetAll();
        DataFolder data;
        data.file("map.txt", i == 0 ? lf : crlf);
        loadMap();
        hashes[i] = mapHash();
        // Row 39 is the last one and has 30 + 39 = 69 characters. Checking its length shows that
        // the maps were really loaded, since two empty maps would have equal hashes as well.
        EXPECT_EQ(rowText(39).size(), 69u);
        EXPECT_EQ(rowText(40), "");
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Rows past 999 and characters past column 999 have no cells: they are read past, not stored.
TEST_F(LoadersTest, TheMapStopsAtTheEdgesOfItsTable) {
    DataFolder data;
    std::string map = "0,0\n";
    map += std::string(1000, 'a') + "bcd\n";    // three characters too many
    map += std::string(2'000'000, 'e') + "\n";  // a very long line, consumed whole
    // Rows 0 and 1 are written above, so these 998 lines fill the table exactly and put "last" in
    // row 999. The first "beyond" would be row 1000.
    for (int y = 2; y < 1000; ++y) {
        map += (y == 999 ? "last" : "r") + std::string("\n");
    }
    map += "beyond\nbeyond\n";
    data.file("map.txt", map);
    data.file("enemyloc.txt", "1,2,3\n");
    loadMap();
    EXPECT_EQ(rowText(0), std::string(1000, 'a'));
    EXPECT_EQ(rowText(1), std::string(1000, 'e'));
    EXPECT_EQ(rowText(2), "r");
    EXPECT_EQ(rowText(999), "last");
    EXPECT_EQ(enemies[0].y, 2) << "the enemy positions are read after the map stopped";
}

// The cells a reading of the map file's rows one character at a time leaves in `map`: text mode
// first (a 26 ends the text, a CR right before a LF goes), then LF, CR LF or a lone CR ends a row.
void storeRowsCellByCell(std::string_view rows, WorldMap& map) {
    // Without a 26, find gives npos and substr keeps the whole text.
    rows = rows.substr(0, rows.find('\x1a'));
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only the CR directly before a LF goes. "\r\r\n" therefore becomes "\r\n", which the loop
        // below takes as one line end, not two.
        if (!(rows[i] == '\r' && i + 1 < rows.size() && rows[i + 1] == '\n')) {
            text += rows[i];
        }
    }
    int x = 0, y = 0;
    for (size_t i = 0; i < text.size() && y < mapSize; ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            ++y;
            x = 0;
        } else if (x < mapSize) {
            // Cells the text does not reach keep what the caller put there, and a zero byte counts
            // as written. Past the last column x stays at mapSize, so the rest of the row is
            // dropped until the next line end.
            map[x++][y] = TileCode{{c, '\0'}};
        }
    }
}

// Every cell of worldMap against `want`, both bytes; the first few that differ are named.
void expectMapIs(const WorldMap& want) {
    int wrong = 0;
    // Both loops test the count, so the fifth difference ends the whole search; a map shifted by
    // one cell would otherwise report up to a million failures.
    for (int x = 0; x < mapSize && wrong < 5; ++x) {
        for (int y = 0; y < mapSize && wrong < 5; ++y) {
            const TileCode &got = worldMap[x][y], &cell = want[x][y];
            if (got.text[0] != cell.text[0] || got.text[1] != cell.text[1]) {
                ADD_FAILURE() << "cell " << x << ", " << y << ": " << int(got.text[0]) << " "
                              << int(got.text[1]) << " in place of " << int(cell.text[0]) << " "
                              << int(cell.text[1]);
                ++wrong;
            }
        }
    }
}

// Rows of odd shapes against the cell-by-cell reading, each file served in reads of several
// sizes so that rows, CR LF pairs and blocks of rows are split across reads, and stored with each
// width of moves.
TEST_F(LoadersTest, OddRowsLandAsACellByCellReadingWouldPlaceThem) {
    // A fixed seed repeats the same rows on each run, so a failing case can be run again. The
    // generator is shared by all the calls below: a new random case changes the rows of those
    // after it.
    std::mt19937 random(20261222);
    auto randomRows = [&random](int count, int shortest, int longest, bool specialBytes,
                                bool endOfText) {
        // The last of these has a CR that stays after text mode has taken the one before the LF,
        // so it checks that the two steps happen in that order.
        const char* const lineEnds[] = {"\n", "\r\n", "\r", "\r\r\n"};
        std::string rows;
        for (int y = 0; y < count; ++y) {
            int length = std::uniform_int_distribution<int>(shortest, longest)(random);
            for (int x = 0; x < length; ++x) {
                // With special bytes on, 6 picks in 300 give one of the listed bytes and the next
                // 34 give a random byte; the others are digits. With them off, each pick is a
                // digit.
                int pick = std::uniform_int_distribution<int>(0, 299)(random);
                char c = char('0' + pick % 10);
                if (specialBytes && pick < 6) {
                    // Picks 1 and 2 put a CR or a LF inside the row and so split it: the text can
                    // hold more rows than `count`.
                    c = "\0\r\n\xff\x80\x1f"[pick];
                } else if (specialBytes && pick < 40) {
                    c = char(std::uniform_int_distribution<int>(0, 255)(random));
                }
                // A 26 would end the map there and leave the rows after it untested, so it becomes
                // a 'z' unless the case asks for it.
                rows += c == '\x1a' && !endOfText ? 'z' : c;
            }
            rows += lineEnds[std::uniform_int_distribution<int>(0, 3)(random)];
        }
        return rows;
    };
    struct Case {
        const char* name;
        std::string rows;
    };
    // Rows all of one width but one: the line ends of a run of rows of one width are taken at
    // once, which must not take a run that holds a line end more or a row of another length. A
    // byte changed near the end of a row is read last when the row is last in a run.
    auto oneWidthBut = [](int width, int count, int odd, const std::string& change) {
        std::string rows;
        for (int y = 0; y < count; ++y) {
            std::string row(size_t(width), '0');
            for (int x = 0; x < width; ++x) {
                row[size_t(x)] = char('0' + (x * 7 + y * 3) % 10);
            }
            if (y == odd && change == "shorter") {
                row.pop_back();
            } else if (y == odd && change == "longer") {
                row += '9';
            } else if (y == odd) {
                // `change` is two characters here: the byte to put in, then 'm' for the middle of
                // the row or another letter for its last column but one. "\nm" in a row of 1000
                // puts a LF at column 500 and leaves rows of 500 and 499; "\ne" puts it at 998 and
                // leaves 998 and 1. With `odd` at -1 no row matches, so an empty `change` is never
                // indexed.
                row[size_t(change[1] == 'm' ? width / 2 : width - 2)] = change[0];
            }
            rows += row + "\n";
        }
        return rows;
    };
    std::string cutShort = randomRows(300, 900, 1100, false, false);
    // Half of the rows follow the 26 and none of them may reach the map.
    cutShort.insert(cutShort.size() / 2, "\x1a");
    // Counting in blocks of 32, rows 31 and 63 are the last of the first and second block, and 60
    // rows make one full block and one of 28. The widths lie on both sides of the table's 1000
    // columns, so a row may fall short of the edge, meet it or run past it.
    const std::vector<Case> cases = {
        {"odd bytes, 1003 rows of 0 to 1100", randomRows(1003, 0, 1100, true, false)},
        {"full rows, exactly 1000", randomRows(1000, 1000, 1100, false, false)},
        {"five rows", randomRows(5, 990, 1010, true, false)},
        {"37 rows, no line end after the last", randomRows(37, 0, 1100, true, false) + "tail"},
        {"some rows shorter than 16", randomRows(133, 0, 20, true, false)},
        {"a 26 halfway", cutShort},
        {"odd bytes and 26s", randomRows(200, 0, 1100, true, true)},
        {"rows of 1000, a LF amid row 40", oneWidthBut(1000, 1000, 40, "\nm")},
        {"rows of 1000, a LF near the end of row 31", oneWidthBut(1000, 1000, 31, "\ne")},
        {"rows of 1000, a CR near the end of row 63", oneWidthBut(1000, 1000, 63, "\re")},
        {"rows of 1000, row 5 shorter", oneWidthBut(1000, 100, 5, "shorter")},
        {"rows of 1000, row 31 longer", oneWidthBut(1000, 100, 31, "longer")},
        {"rows of 1005, a LF amid row 3", oneWidthBut(1005, 100, 3, "\nm")},
        {"rows of 40, a CR amid row 200", oneWidthBut(40, 1000, 200, "\rm")},
        {"rows of 40, a LF near the end of row 63", oneWidthBut(40, 1000, 63, "\ne")},
        {"60 rows of 600: a last block of 28", oneWidthBut(600, 60, -1, "")},
    };
    // Loading puts a zero in the second character, so a '#' there marks a cell that was not
    // written. This shows a cell wrongly skipped as well as one wrongly overwritten, even where
    // the byte stored is zero.
    const TileCode untouched{{'#', '#'}};  // no loaded cell looks like it
    // A map has a million cells, too much to put on the stack without risk.
    auto expected = std::make_unique<WorldMap>();
    for (const Case& c : cases) {
        // Reads of one byte split every CR LF pair. Rows of 1000 with their LF take 1001 bytes, so
        // reads of 999 end two bytes earlier in each following row and the cut moves along the
        // rows.
        for (size_t readSize : {size_t(65536), size_t(4093), size_t(999), size_t(1)}) {
            for (size_t moves : {32, 16, 8}) {
                // A failure inside expectMapIs names only a cell; the trace adds which case, read
                // size and move width it came from.
                SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize) +
                             ", moves of " + std::to_string(moves));
                resetAll();
                // Marked after resetAll, so that the reset cannot undo it, and in both maps alike,
                // so that cells neither reading touches still compare equal.
                for (auto* map : {&worldMap, expected.get()}) {
                    for (auto& column : *map) {
                        column.fill(untouched);
                    }
                }
                storeRowsCellByCell(c.rows, *expected);
                platform::MemoryFolder folder;
                // The start point goes to the loader only; storeRowsCellByCell expects the rows
                // without that line.
                folder.files = {{"map.txt", "7,9\n" + c.rows}};
                folder.readSize = readSize;
                platform::useMemoryFolder(&folder);
                platform::limitMoves(int(moves));
                loadMap();
                platform::limitMoves(32);
                // The platform was given the address of a local, so it is taken back before
                // `folder` goes out of scope at the end of this pass.
                platform::useMemoryFolder(nullptr);
                EXPECT_EQ(spawnY, 9);
                expectMapIs(*expected);
            }
        }
    }
}

TEST_F(LoadersTest, AMissingMapLeavesTheWorldEmptyAndStillPlacesTheEnemies) {
    DataFolder data;
    data.file("enemyloc.txt", "5,6,1\n");
    // Taken while the map is still fresh, to compare with after the load.
    uint64_t emptyMap = mapHash();
    // A value other than 0 shows that the load itself moves the player to the start point, even
    // with no file to read it from.
    playerX = 40;
    loadMap();
    EXPECT_EQ(spawnX, 0);
    EXPECT_EQ(spawnY, 0);
    EXPECT_EQ(playerX, 0);
    EXPECT_EQ(mapHash(), emptyMap);
    EXPECT_EQ(enemies[0].active, 1);
}

TEST_F(LoadersTest, TheFolderAndFileNamesMayBeInAnyCase) {
    DataFolder data;
    // After the rename path() names a folder that a case-sensitive file system does not have, so
    // the files are written through `upper` and not through data.file().
    auto upper = data.path().parent_path() / "DATA";
    std::filesystem::rename(data.path(), upper);
    writeFile(upper / "MAP.TXT", std::string("2,3\nab\n"));
    writeFile(upper / "EnemyLoc.Txt", std::string("4,5,6\n"));
    loadMap();
    EXPECT_EQ(spawnX, 2);
    EXPECT_EQ(rowText(0), "ab");
    EXPECT_EQ(enemies[0].x, 4);
}

// The kind has eight bits, so the cases give the number as it is stored: 256 becomes 0, 255
// becomes -1 and 200 becomes 200 - 256 = -56.
struct Placed {
    int32_t x, y;
    int8_t kind;
};

TEST_F(LoadersTest, EnemyRecordsFillSlotsInFileOrder) {
    struct Case {
        std::string file;
        std::vector<Placed> placed;
    };
    // A record is three numbers wherever the lines break. Missing or empty fields count as 0, as
    // in "5,6" and "5,,6". One line end after the last record adds nothing, but anything more, a
    // blank line or "junk", starts another record, which takes a slot with zeros and is active.
    const std::vector<Case> cases = {
        {"5,6,1\n7,8,0\n", {{5, 6, 1}, {7, 8, 0}}},
        {"5,6,1,7,8,0\n", {{5, 6, 1}, {7, 8, 0}}},
        {"5 6 1 7 8 0", {{5, 6, 1}, {7, 8, 0}}},
        {"5\n6\n1\n7\n8\n0\n", {{5, 6, 1}, {7, 8, 0}}},
        {"5,6,1\r\n7,8,0\r\n", {{5, 6, 1}, {7, 8, 0}}},
        {"5,6,1\n7,8,0\n\n", {{5, 6, 1}, {7, 8, 0}, {0, 0, 0}}},
        {"5,6,1\n7,8,0", {{5, 6, 1}, {7, 8, 0}}},
        {"5,6\n", {{5, 6, 0}}},
        {"1,2,256\n3,4,255\n5,6,200\n-7,-8,-1\n",
         {{1, 2, 0}, {3, 4, -1}, {5, 6, -56}, {-7, -8, -1}}},
        {"5,,6\n", {{5, 0, 6}}},
        {"1,2,3 junk\n", {{1, 2, 3}, {0, 0, 0}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        resetAll();
        DataFolder data;
        data.file("enemyloc.txt", c.file);
        // Set before the load, so that the checks below can tell a field left alone from one set
        // to 0.
        enemies[0].heading = 3;
        enemies[0].turnPending = 1;
        loadMap();
        // Declared outside the loop because its final value is the first slot after the expected
        // records, which must still be inactive.
        size_t n = 0;
        for (; n < c.placed.size(); ++n) {
            const Enemy& e = enemies[n];
            EXPECT_EQ(e.x, c.placed[n].x) << c.file << " slot " << n;
            EXPECT_EQ(e.y, c.placed[n].y) << c.file << " slot " << n;
            EXPECT_EQ(e.typeIndex, c.placed[n].kind) << c.file << " slot " << n;
            EXPECT_EQ(e.active, 1) << c.file << " slot " << n;
        }
        EXPECT_EQ(enemies[n].active, 0) << c.file << ": slot " << n << " stays empty";
        EXPECT_EQ(enemies[0].heading, 3) << "the loader sets no other field";
        EXPECT_EQ(enemies[0].turnPending, 1) << "the loader sets no other field";
    }
}

TEST_F(LoadersTest, EnemyRecordsPastTheTableAreNotRead) {
    DataFolder data;
    std::string file;
    for (int n = 0; n < 1005; ++n) {
        file += std::to_string(n) + "," + std::to_string(n + 1) + ",2\n";
    }
    data.file("enemyloc.txt", file);
    loadMap();
    for (int n = 0; n < enemySlots; ++n) {
        // Stops at the first empty slot, so that a load cut short does not report each slot after
        // it.
        ASSERT_EQ(enemies[n].active, 1) << n;
    }
    // Record n holds n and n + 1, so 999 and 1000 here show that the five records too many did not
    // overwrite the last slot.
    EXPECT_EQ(enemies[999].x, 999);
    EXPECT_EQ(enemies[999].y, 1000);
}

TEST_F(LoadersTest, KindRecordsFillNamesStatsAndPictures) {
    DataFolder data;
    data.picture("0.bmp", 0xFF102030);
    data.picture("1.bmp", 0xFF405060);
    // The second name has 30 characters and only the first 24 are kept. Its numbers stand one to a
    // line, and "&H10" is read as hexadecimal, giving 16.
    data.file("enemy.txt",
              "Slime\n1,2,3,4,5\n"
              "A name of thirty characters!!!\n-6\n7\n8\n9\n&H10\n");
    loadEnemyKinds();
    EXPECT_STREQ(enemyTypes[0].name, "Slime");
    EXPECT_STREQ(enemyTypes[1].name, "A name of thirty charact");
    EXPECT_EQ(std::vector<int32_t>(enemyTypes[0].stats, enemyTypes[0].stats + 5),
              (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<int32_t>(enemyTypes[1].stats, enemyTypes[1].stats + 5),
              (std::vector<int32_t>{-6, 7, 8, 9, 16}));
    for (int k = 0; k < 2; ++k) {
        const Pixel* pixels = platform::imagePixels(enemyTypes[k].image);
        ASSERT_NE(pixels, nullptr) << "kind " << k;
        // The two colours differ, so this also shows that kind k gets the picture k.bmp and not
        // the other one.
        EXPECT_EQ(pixels[0] & 0xFFFFFF, k == 0 ? 0x102030u : 0x405060u) << "kind " << k;
    }
    EXPECT_EQ(enemyTypes[2].image.id, 0);
    EXPECT_STREQ(enemyTypes[2].name, "");
    EXPECT_EQ(platform::liveImageCount(), 2);
}

TEST_F(LoadersTest, KindFilesOfOtherShapes) {
    struct Case {
        std::string file;
        std::vector<std::string> names;
        std::vector<std::vector<int32_t>> stats;
    };
    // A name is a whole line, commas included, while the five numbers may be spread over lines or
    // cut short, leaving zeros. A blank line at the end makes one more kind with an empty name. In
    // the "tail" case the line "next" is no number and gives the 0 before 6, 7, 8 and 9.
    const std::vector<Case> cases = {
        {"a,b c\n1,2,3,4,5\n", {"a,b c"}, {{1, 2, 3, 4, 5}}},
        {"a\n1,2,3,4,5\n\n", {"a", ""}, {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}}},
        {"a\n1,2", {"a"}, {{1, 2, 0, 0, 0}}},
        {"a\n", {"a"}, {{0, 0, 0, 0, 0}}},
        {"a\r1\r2\r3\r4\r5\rb\r6,7,8,9,10\r", {"a", "b"}, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}},
        // Text after the fifth number: its first character waits for the next number read,
        // and the next name is read from after it.
        {"a\n1,2,3,4,5 tail\nnext\n6,7,8,9\n", {"a", "ail"}, {{1, 2, 3, 4, 5}, {0, 6, 7, 8, 9}}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        resetAll();
        DataFolder data;
        data.file("enemy.txt", c.file);
        loadEnemyKinds();
        size_t k = 0;
        for (; k < c.names.size(); ++k) {
            EXPECT_EQ(enemyTypes[k].name, c.names[k]) << c.file << " kind " << k;
            EXPECT_EQ(std::vector<int32_t>(enemyTypes[k].stats, enemyTypes[k].stats + 5),
                      c.stats[k])
                << c.file << " kind " << k;
        }
        // The folder holds no pictures here, so a kind gets an image even when its file is
        // missing. The reset at the top of the loop keeps images of earlier cases out of the
        // count.
        EXPECT_EQ(platform::liveImageCount(), int(k)) << c.file << ": one picture per kind";
    }
}

TEST_F(LoadersTest, KindRecordsPastElevenAreNotRead) {
    DataFolder data;
    std::string file;
    for (int k = 0; k < 14; ++k) {
        file += "kind" + std::to_string(k) + "\n" + std::to_string(k) + ",0,0,0,0\n";
    }
    data.file("enemy.txt", file);
    // Present so that a twelfth record, number 11, would have a picture to load; the count below
    // then shows that it was not read.
    data.picture("11.bmp", 0xFF00FF00);
    loadEnemyKinds();
    EXPECT_STREQ(enemyTypes[10].name, "kind10");
    EXPECT_EQ(enemyTypes[10].stats[0], 10);
    EXPECT_EQ(platform::liveImageCount(), kindSlots) << "no picture for a twelfth kind";
}

TEST_F(LoadersTest, TheLoadersPrintTheirLinesOneUnderTheOther) {
    // The folder stays empty: the lines are printed even when there is nothing to load.
    DataFolder data;
    uint64_t blank = pageHash();
    loadMap();
    loadEnemyKinds();
    uint64_t loaded = pageHash();
    EXPECT_NE(loaded, blank) << "the lines show";
    // Starts again from a blank page, so that the same two lines printed directly must give the
    // same pixels, both in their text and in their place.
    resetAll();
    platform::printLine(" - Loading map...");
    platform::printLine(" - Loading enemies...");
    EXPECT_EQ(pageHash(), loaded);
}

TEST_F(LoadersTest, LoadingWorksWithoutAnOpenScreen) {
    // SetUp has opened the screen; these two calls close that state again without the openScreen
    // that resetAll would add.
    resetWorld();
    platform::resetPlatform();
    DataFolder data;
    data.file("map.txt", "1,2\n9\n");
    data.file("enemy.txt", "k\n1,2,3,4,5\n");
    loadMap();
    loadEnemyKinds();
    EXPECT_EQ(worldMap[0][0].text[0], '9');
    // The fifth number is the last of the record, so finding it shows that the kind was read to
    // its end.
    EXPECT_EQ(enemyTypes[0].stats[4], 5);
}

}  // namespace
