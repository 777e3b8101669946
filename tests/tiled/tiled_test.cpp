// tilewalker-tiled against the game's own loaders and against Tiled itself: worlds come back the
// same through our maps and through Tiled's rewriting of them, Tiled's picture of a map matches
// the game's frame, and maps that cannot be worlds are refused without writing anything.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "display/frame.h"
#include "harness.h"
#include "platform/bmp.h"
#include "platform/testing.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world_text.h"

extern "C" {
#include <b64/cencode.h>
}

namespace fs = std::filesystem;
using harness::DataFolder;
using platform::Pixel;

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
    std::string printed;
};

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    return text.append(path.string()).append(1, '\'');
}

Outcome shell(const std::string& command) {
    fs::path stem = fs::temp_directory_path() / ("tiled-test-" + std::to_string(getpid()));
    fs::path printed = stem.string() + ".out", errors = stem.string() + ".err";
    int raw = std::system((command + " >" + quoted(printed) + " 2>" + quoted(errors)).c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readWholeFile(errors).value_or(""),
                    readWholeFile(printed).value_or("")};
    fs::remove(printed);
    fs::remove(errors);
    return outcome;
}

Outcome tool(const std::string& verb, const fs::path& from, const fs::path& to) {
    return shell(std::string(TILED_TOOL) + " " + verb + " " + quoted(from) + " " + quoted(to));
}

// Tiled's own reading and writing of a map, headless.
Outcome tiledRewrite(const std::string& format, const fs::path& from, const fs::path& to) {
    return shell("QT_QPA_PLATFORM=offscreen tiled --export-map " + format + " " + quoted(from) +
                 " " + quoted(to));
}

bool tiledInstalled() {
    return std::system("command -v tiled >/dev/null && command -v tmxrasterizer >/dev/null") == 0;
}

LoadedWorld load(const fs::path& folder) {
    std::string error;
    std::optional<LoadedWorld> world = loadDataFolder(folder, error);
    EXPECT_TRUE(world) << error;
    return world.value_or(LoadedWorld{});
}

// The same world: every cell, the start, every enemy record, every kind's name and numbers,
// the pictures byte for byte and as the game decoded them.
void expectSameWorld(const LoadedWorld& expected, const LoadedWorld& actual) {
    EXPECT_TRUE(expected.text.rows == actual.text.rows) << "the map cells differ";
    EXPECT_EQ(expected.text.spawnX, actual.text.spawnX);
    EXPECT_EQ(expected.text.spawnY, actual.text.spawnY);
    EXPECT_TRUE(expected.text.enemies == actual.text.enemies) << "the enemies differ";
    ASSERT_EQ(expected.text.kinds.size(), actual.text.kinds.size());
    for (size_t k = 0; k < expected.text.kinds.size(); ++k) {
        EXPECT_EQ(expected.text.kinds[k].name, actual.text.kinds[k].name) << "kind " << k;
        EXPECT_EQ(expected.text.kinds[k].stats, actual.text.kinds[k].stats) << "kind " << k;
    }
    EXPECT_TRUE(expected.pictures == actual.pictures) << "the picture files differ";
    EXPECT_TRUE(expected.tilePixels == actual.tilePixels);
    EXPECT_TRUE(expected.kindPixels == actual.kindPixels);
}

std::string fileText(const fs::path& path) { return readWholeFile(path).value_or("<missing>"); }

std::vector<Pixel> squareOn(Pixel background, Pixel square, int from, int to) {
    std::vector<Pixel> pixels(32 * 32, background);
    for (int y = from; y < to; ++y) {
        for (int x = from; x < to; ++x) {
            pixels[y * 32 + x] = square;
        }
    }
    return pixels;
}

// Tile pictures with some texture, "5" keyed round a middle square, the player and the kinds
// small squares on key colour; the last kind has no picture file.
void writePictures(DataFolder& folder, int kinds) {
    for (int n = 0; n < 10; ++n) {
        std::vector<Pixel> pixels(32 * 32);
        for (int i = 0; i < 32 * 32; ++i) {
            pixels[i] = 0xFF000000 | uint32_t(0x180000 * n + 0x000400 * (i % 32) + (i / 32) * 6);
        }
        if (n == 5) {
            pixels = squareOn(platform::keyColour, 0xFF30E0E0, 8, 24);
        }
        folder.picture(harness::numbered("t", n) + ".bmp", pixels);
    }
    folder.picture("guy.bmp", squareOn(platform::keyColour, 0xFFFFFF40, 10, 22));
    for (int k = 0; k + 1 < kinds; ++k) {
        folder.picture(harness::numbered("", k) + ".bmp",
                       squareOn(platform::keyColour, 0xFF0000C0 + 0x1000 * uint32_t(k), 4, 28));
    }
}

// A world with every byte a cell can hold, empty cells among full ones, rows of many lengths,
// CR LF line ends and text after a byte 26; odd start, enemies and kinds.
void writeOddWorld(DataFolder& folder) {
    std::string low, high;
    for (int c = 1; c < 128; ++c) {
        if (codeCanBeStored(unsigned(c))) {
            low += char(c);
        }
    }
    for (int c = 128; c < 256; ++c) {
        high += char(c);
    }
    std::string map = "-3,1200\r\n" + low + "\r\n" + high + "\r\n\r\nab" + std::string(1, '\0') +
                      "cd\r\n0 4r  \r\n5r1\r\n" + std::string(1, 26) + "after the end\n";
    folder.file("map.txt", map);
    folder.file("enemyloc.txt", "5,6,1\n-7,1200,-1\n300,2,200\n0,0,10\n40000,-9,3\n");
    const char* names[] = {"Plain",
                           "with, comma",
                           "back\\slash",
                           "\x01"
                           "ctl",
                           "caf\xE9",
                           "\x85"
                           "c1",
                           "a name much longer than twenty-four bytes",
                           "",
                           "  spaces  ",
                           "20\xB0 \xA0\xBF",  // bytes 160 to 191 read as UTF-8 continuations
                           "last"};
    std::string kinds;
    for (int k = 0; k < 11; ++k) {
        kinds += std::string(names[k]) + "\n" + std::to_string(k * 7 - 20) + ",-2147483648," +
                 "2147483647,0," + std::to_string(k) + "\n";
    }
    folder.file("enemy.txt", kinds);
    writePictures(folder, 11);
}

// Rows of digits with overlay cells on varied ground, a few codes that draw nothing, the player
// and two enemies on digit cells.
void writeDigitWorld(DataFolder& folder) {
    std::string map = "12,8\n";
    for (int y = 0; y < 20; ++y) {
        std::string row;
        for (int x = 0; x < 30; ++x) {
            char code = char('0' + (x / 3 + y / 2) % 10);
            if ((x * 7 + y * 3) % 11 == 0) {
                code = (x + y) % 2 ? '5' : 'r';
            } else if ((x * 5 + y) % 17 == 0) {
                code = 'x';
            }
            row += code;
        }
        map += row.substr(0, y == 7 ? 22 : 30) + "\n";  // one short row
    }
    folder.file("map.txt", map);
    folder.file("enemyloc.txt", "14,9,0\n10,4,1\n");
    folder.file("enemy.txt", "One\n1,2,3,4,5\nTwo\n6,7,8,9,10\n");
    writePictures(folder, 3);
}

TEST(TiledCommandLine, AnswersHelpVersionAndWrongUse) {
    struct Case {
        const char* args;
        int status;
        const char* out;  // must appear on stdout
        int errorLines;   // lines on stderr
    };
    const Case cases[] = {
        {"--help", 0, "tilewalker-tiled export FOLDER MAP.tmx", 0},
        {"--version", 0, "tilewalker-tiled 1.", 0},
        {"export data --frobnicate", 2, "", 1},
        {"-x", 2, "", 1},
        {"", 2, "", 1},
        {"convert a b", 2, "", 1},
        {"import /nonexistent/map.tmx /nonexistent/out", 1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome outcome = shell(std::string(TILED_TOOL) + " " + c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.printed.find(c.out), std::string::npos) << outcome.printed;
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), c.errorLines)
            << outcome.errors;
    }
}

class TiledTest : public ::testing::Test {
protected:
    fs::path root() const { return folder.path().parent_path(); }
    fs::path data() const { return folder.path(); }

    // Export to world.tmx, then import that into a new folder, which is returned.
    fs::path roundTrip(const fs::path& map) {
        Outcome exported = tool("export", data(), root() / "world.tmx");
        EXPECT_EQ(exported.status, 0) << exported.errors;
        if (map != root() / "world.tmx") {
            return {};
        }
        return importInto(map, "back");
    }

    // Into a new world folder root/name; its data folder is returned.
    fs::path importInto(const fs::path& map, const std::string& name) {
        fs::create_directories(root() / name);
        Outcome imported = tool("import", map, root() / name);
        EXPECT_EQ(imported.status, 0) << imported.errors;
        return root() / name / "data";
    }

    DataFolder folder;
};

TEST_F(TiledTest, ShippedWorldComesBackByteForByte) {
    fs::copy(SHIPPED_DATA, data(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::path back = roundTrip(root() / "world.tmx");
    for (const char* name : {"map.txt", "enemyloc.txt", "enemy.txt"}) {
        EXPECT_TRUE(fileText(data() / name) == fileText(back / name)) << name;
    }
    LoadedWorld shipped = load(data());
    EXPECT_EQ(shipped.pictures.size(), 11u + shipped.text.kinds.size());
    expectSameWorld(shipped, load(back));
}

TEST_F(TiledTest, OddWorldsComeBackTheSame) {
    struct Case {
        const char* what;
        std::function<void(DataFolder&)> write;
    };
    const Case cases[] = {
        {"every storable code, odd start, enemies and kinds", writeOddWorld},
        {"digits, overlays and a short row", writeDigitWorld},
        {"an empty folder", [](DataFolder&) {}},
        {"a map with no rows and pictures missing",
         [](DataFolder& f) {
             f.file("map.txt", "7,9\n");
             f.file("enemy.txt", "Lone\n1,1,1,1,1\n\n");  // the empty last line is a kind too
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data());
        fs::create_directories(data());
        fs::remove_all(root() / "back");
        c.write(folder);
        LoadedWorld original = load(data());
        expectSameWorld(original, load(roundTrip(root() / "world.tmx")));
    }
}

// Tiled reads our map and writes it again, as TMX and as JSON: both still give the world.
TEST_F(TiledTest, MapsRewrittenByTiledGiveTheSameWorld) {
    if (!tiledInstalled()) {
        GTEST_SKIP() << "Tiled is not installed";
    }
    auto writeShippedWorld = [](DataFolder& f) { fs::copy(SHIPPED_DATA, f.path()); };
    for (void (*write)(DataFolder&) : {writeOddWorld, writeDigitWorld, +writeShippedWorld}) {
        fs::remove_all(data());
        fs::create_directories(data());
        write(folder);
        LoadedWorld original = load(data());
        roundTrip(root() / "world.tmx");
        fs::create_directories(root() / "tiled");
        for (const char* format : {"tmx", "json"}) {
            SCOPED_TRACE(format);
            fs::path rewritten = root() / "tiled" / (std::string("world.") + format);
            Outcome outcome = tiledRewrite(format, root() / "world.tmx", rewritten);
            ASSERT_EQ(outcome.status, 0) << outcome.errors;
            expectSameWorld(original, load(importInto(rewritten, std::string("from-") + format)));
        }
    }
}

std::string base64(const std::string& bytes) {
    std::string text(bytes.size() * 2 + 8, '\0');
    base64_encodestate state;
    base64_init_encodestate(&state);
    int length = base64_encode_block(bytes.data(), int(bytes.size()), text.data(), &state);
    length += base64_encode_blockend(text.data() + length, &state);
    text.resize(size_t(length));
    return text;
}

std::string compressed(const std::string& bytes, const std::string& how) {
    if (how == "zstd") {
        std::string out(ZSTD_compressBound(bytes.size()), '\0');
        out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
        return out;
    }
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, how == "gzip" ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Every tile layer of the map re-encoded: base64 of little-endian gids, compressed as told.
void reencodeLayers(pugi::xml_document& map, const std::string& compression) {
    for (pugi::xml_node layer : map.child("map").children("layer")) {
        pugi::xml_node data = layer.child("data");
        std::string raw;
        std::string csv = data.text().get();
        for (size_t at = 0; at < csv.size();) {
            size_t end = csv.find(',', at);
            uint32_t gid = uint32_t(std::stoul(csv.substr(at, end - at)));
            for (int b = 0; b < 4; ++b) {
                raw += char(gid >> (8 * b));
            }
            at = end == std::string::npos ? csv.size() : end + 1;
        }
        data.attribute("encoding").set_value("base64");
        std::string packed = compression.empty() ? raw : compressed(raw, compression);
        if (!compression.empty()) {
            data.append_attribute("compression") = compression.c_str();
        }
        data.first_child().set_value(base64(packed).c_str());
    }
}

// Tiled keeps a map's layer format when it saves, so a map that comes in base64 and zstd goes
// out in base64 and zstd, written by Tiled itself.
TEST_F(TiledTest, EveryLayerFormatTiledWritesIsRead) {
    if (!tiledInstalled()) {
        GTEST_SKIP() << "Tiled is not installed";
    }
    writeDigitWorld(folder);
    LoadedWorld original = load(data());
    roundTrip(root() / "world.tmx");
    for (std::string compression : {"", "zlib", "gzip", "zstd"}) {
        SCOPED_TRACE("compression \"" + compression + "\"");
        pugi::xml_document map;
        ASSERT_TRUE(map.load_file((root() / "world.tmx").c_str()));
        reencodeLayers(map, compression);
        fs::path ours = root() / "encoded.tmx";
        ASSERT_TRUE(map.save_file(ours.c_str()));
        expectSameWorld(original, load(importInto(ours, "direct")));
        for (const char* format : {"tmx", "json"}) {
            fs::path rewritten = root() / (std::string("tiled.") + format);
            ASSERT_EQ(tiledRewrite(format, ours, rewritten).status, 0);
            std::string text = fileText(rewritten);
            EXPECT_NE(text.find("base64"), std::string::npos) << "Tiled changed the format";
            if (!compression.empty()) {
                EXPECT_NE(text.find(compression), std::string::npos) << "Tiled changed it";
            }
            expectSameWorld(original, load(importInto(rewritten, "from-tiled")));
        }
    }
}

// The codes tileset moved to a .tsx file of its own, read by us and kept so by Tiled.
TEST_F(TiledTest, ExternalTilesetsAreRead) {
    writeDigitWorld(folder);
    LoadedWorld original = load(data());
    roundTrip(root() / "world.tmx");
    pugi::xml_document map;
    ASSERT_TRUE(map.load_file((root() / "world.tmx").c_str()));
    pugi::xml_node codes = map.child("map").find_child_by_attribute("tileset", "name", "codes");
    pugi::xml_document tileset;
    tileset.append_copy(codes).remove_attribute("firstgid");
    ASSERT_TRUE(tileset.save_file((root() / "codes.tsx").c_str()));
    for (pugi::xml_node child = codes.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        codes.remove_child(child);
        child = next;
    }
    while (codes.last_attribute().name() != std::string("firstgid")) {
        codes.remove_attribute(codes.last_attribute());
    }
    codes.append_attribute("source") = "codes.tsx";
    fs::path external = root() / "external.tmx";
    ASSERT_TRUE(map.save_file(external.c_str()));
    expectSameWorld(original, load(importInto(external, "direct")));
    if (!tiledInstalled()) {
        GTEST_SKIP() << "Tiled is not installed";
    }
    for (const char* format : {"tmx", "json"}) {
        fs::path rewritten = root() / (std::string("tiled.") + format);
        ASSERT_EQ(tiledRewrite(format, external, rewritten).status, 0);
        EXPECT_NE(fileText(rewritten).find("codes.tsx"), std::string::npos);
        expectSameWorld(original, load(importInto(rewritten, std::string("from-") + format)));
    }
}

// A tile object stands on the cell that holds the pixel inside its bottom-left corner, where
// Tiled anchors it; other objects on the cell under their top-left corner.
TEST_F(TiledTest, ObjectsStandOnTheCellUnderTheirAnchor) {
    writeDigitWorld(folder);  // enemy 0 at (14, 9)
    roundTrip(root() / "world.tmx");
    struct Case {
        double dx, dy;
        bool tile;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 0, true, 14, 9},     {31.5, -31.5, true, 14, 9}, {32, 0, true, 15, 9},
        {-0.5, 0, true, 13, 9},  {0, 0.5, true, 14, 10},     {0, -32, true, 14, 8},
        {0, -32.5, true, 14, 8}, {0, -64.5, true, 14, 7},    {1, -31, false, 14, 9},
        {0, -0.5, false, 14, 9}, {-448, -300, true, 0, 0},   {-449, 0, true, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        pugi::xml_document map;
        ASSERT_TRUE(map.load_file((root() / "world.tmx").c_str()));
        pugi::xml_node enemy =
            map.child("map").child("objectgroup").find_child_by_attribute("object", "id", "2");
        enemy.attribute("x").set_value(enemy.attribute("x").as_double() + c.dx);
        enemy.attribute("y").set_value(enemy.attribute("y").as_double() + c.dy);
        if (!c.tile) {
            enemy.remove_attribute("gid");
        }
        ASSERT_TRUE(map.save_file((root() / "moved.tmx").c_str()));
        fs::remove_all(root() / "moved");
        LoadedWorld moved = load(importInto(root() / "moved.tmx", "moved"));
        ASSERT_FALSE(moved.text.enemies.empty());
        EXPECT_EQ(moved.text.enemies[0].x, c.x);
        EXPECT_EQ(moved.text.enemies[0].y, c.y);
    }
}

// A figure dragged from the figures tileset has no Type or properties of its own: it is what
// its tile says, the start point or an enemy of the tile's kind.
TEST_F(TiledTest, FiguresTakeTheirRoleAndKindFromTheirTile) {
    writeDigitWorld(folder);
    roundTrip(root() / "world.tmx");
    pugi::xml_document map;
    ASSERT_TRUE(map.load_file((root() / "world.tmx").c_str()));
    pugi::xml_node group = map.child("map").child("objectgroup");
    pugi::xml_node start = group.find_child_by_attribute("object", "type", "start");
    start.remove_attribute("type");
    start.attribute("x").set_value(3 * 32);
    start.attribute("y").set_value(5 * 32);
    pugi::xml_node enemy = group.append_copy(start);
    enemy.attribute("gid").set_value(start.attribute("gid").as_uint() + 2);  // kind 1's tile
    enemy.attribute("id").set_value(99);
    ASSERT_TRUE(map.save_file((root() / "dragged.tmx").c_str()));
    LoadedWorld dragged = load(importInto(root() / "dragged.tmx", "dragged"));
    EXPECT_EQ(dragged.text.spawnX, 3);
    EXPECT_EQ(dragged.text.spawnY, 4);
    ASSERT_EQ(dragged.text.enemies.size(), 3u);
    EXPECT_TRUE((dragged.text.enemies[2] == EnemyRecord{3, 4, 1}));
}

void firstCellFlipped(pugi::xml_node map) {
    pugi::xml_node data = map.find_child_by_attribute("layer", "name", "cells").child("data");
    std::string csv = data.text().get();
    size_t end = csv.find(',');
    uint32_t gid = uint32_t(std::stoul(csv.substr(0, end))) | 0x80000000u;
    data.first_child().set_value((std::to_string(gid) + csv.substr(end)).c_str());
}

std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void addProperty(pugi::xml_node properties, const char* name, const char* value) {
    pugi::xml_node property = properties.append_child("property");
    property.append_attribute("name") = name;
    property.append_attribute("value") = value;
}

TEST_F(TiledTest, MapsThatCannotBeWorldsAreRefusedAndWriteNothing) {
    writeDigitWorld(folder);
    roundTrip(root() / "world.tmx");
    struct Case {
        const char* needle;  // what the message must name
        std::function<void(pugi::xml_node)> spoil;
    };
    const Case cases[] = {
        {"infinite", [](pugi::xml_node m) { m.attribute("infinite").set_value(1); }},
        {"flipped", firstCellFlipped},
        {"32 x 32", [](pugi::xml_node m) { m.attribute("tilewidth").set_value(16); }},
        {"1000 columns", [](pugi::xml_node m) { m.attribute("width").set_value(1001); }},
        {"1000 columns", [](pugi::xml_node m) { m.attribute("height").set_value(1001); }},
        {"Orthogonal", [](pugi::xml_node m) { m.attribute("orientation").set_value("isometric"); }},
        {"more than 1000 enemies",
         [](pugi::xml_node m) {
             pugi::xml_node group = m.child("objectgroup");
             pugi::xml_node enemy = group.find_child_by_attribute("object", "id", "2");
             for (int i = 0; i < 1000; ++i) {
                 group.append_copy(enemy);
             }
         }},
        {"at most 11 kinds",
         [](pugi::xml_node m) { addProperty(m.child("properties"), "kind 11 name", "Extra"); }},
        {"no start point",
         [](pugi::xml_node m) {
             pugi::xml_node group = m.child("objectgroup");
             group.remove_child(group.find_child_by_attribute("object", "type", "start"));
         }},
        {"more than one start point",
         [](pugi::xml_node m) {
             pugi::xml_node group = m.child("objectgroup");
             group.append_copy(group.find_child_by_attribute("object", "type", "start"));
         }},
        {"cannot hold",
         [](pugi::xml_node m) {
             pugi::xml_node tile = m.child("tileset").find_child_by_attribute("tile", "id", "16");
             tile.child("properties")
                 .find_child_by_attribute("property", "name", "code")
                 .attribute("value")
                 .set_value(10);
         }},
        {"neither the start point nor an enemy",
         [](pugi::xml_node m) {
             pugi::xml_node group = m.child("objectgroup");
             group.append_copy(group.find_child_by_attribute("object", "type", "start"))
                 .attribute("type")
                 .set_value("tree");
         }},
        {"\"pictures\" is of type int",
         [](pugi::xml_node m) {
             m.child("properties")
                 .find_child_by_attribute("property", "name", "pictures")
                 .attribute("type")
                 .set_value("int");
         }},
    };
    const fs::path target = root() / "target";
    fs::create_directories(target);
    harness::writeFile(target / "map.txt", std::string("1,1\nkept\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        pugi::xml_document map;
        ASSERT_TRUE(map.load_file((root() / "world.tmx").c_str()));
        c.spoil(map.child("map"));
        ASSERT_TRUE(map.save_file((root() / "spoilt.tmx").c_str()));
        std::vector<fs::path> before = entries(root());
        for (const fs::path& into : {target, root() / "fresh"}) {
            Outcome outcome = tool("import", root() / "spoilt.tmx", into);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.errors.find(c.needle), std::string::npos) << outcome.errors;
            EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1);
        }
        EXPECT_EQ(before, entries(root())) << "a refused import left something behind";
        EXPECT_EQ(fileText(target / "map.txt"), "1,1\nkept\n");
        EXPECT_EQ(entries(target).size(), 1u);
    }
}

void firstCellsCode(pugi::xml_node map, const char* name, const char* value) {
    pugi::xml_node tile = map.child("tileset").find_child_by_attribute("tile", "id", "16");
    pugi::xml_node code =
        tile.child("properties").find_child_by_attribute("property", "name", "code");
    code.attribute("name").set_value(name);
    code.attribute("value").set_value(value);
}

// A cell's own faults are found in the cells as decoded, whatever the layer's encoding: the
// same message from CSV, from base64 bare or compressed, and from JSON's array of numbers.
TEST_F(TiledTest, EachCellsFaultIsNamedInEveryLayerEncoding) {
    writeDigitWorld(folder);  // tile 16 of codes is "0", first at column 1, row 0
    roundTrip(root() / "world.tmx");
    struct Case {
        const char* needle;
        std::function<void(pugi::xml_node)> spoil;
    };
    const Case cases[] = {
        {"column 0, row 0 is flipped or rotated", firstCellFlipped},
        {"column 1, row 0 (tile 16 of the tileset \"codes\") has no \"code\" property",
         [](pugi::xml_node m) { firstCellsCode(m, "kode", "48"); }},
        {"column 1, row 0 (tile 16 of the tileset \"codes\") has the code 10, which a map file "
         "cannot hold",
         [](pugi::xml_node m) { firstCellsCode(m, "code", "10"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        for (std::string encoding : {"csv", "", "zlib", "gzip", "zstd"}) {
            SCOPED_TRACE("encoding \"" + encoding + "\"");
            pugi::xml_document map;
            ASSERT_TRUE(map.load_file((root() / "world.tmx").c_str()));
            c.spoil(map.child("map"));
            if (encoding != "csv") {
                reencodeLayers(map, encoding);
            }
            fs::path spoilt = root() / "spoilt.tmx";
            ASSERT_TRUE(map.save_file(spoilt.c_str()));
            std::vector<fs::path> maps = {spoilt};
            if (tiledInstalled()) {
                ASSERT_EQ(tiledRewrite("json", spoilt, root() / "spoilt.json").status, 0);
                maps.push_back(root() / "spoilt.json");
            }
            for (const fs::path& file : maps) {
                SCOPED_TRACE(file.filename().string());
                Outcome outcome = tool("import", file, root() / "fresh");
                EXPECT_EQ(outcome.status, 1);
                EXPECT_NE(outcome.errors.find(c.needle), std::string::npos) << outcome.errors;
                EXPECT_FALSE(fs::exists(root() / "fresh"));
            }
        }
    }
}

// tmxrasterizer's picture of the map against the game's first frame of the same world: every
// cell that the game draws from digit pictures (ground, overlay "5", player and enemies over
// them) is the same pixel for pixel. Other codes show a label in Tiled and nothing in the game.
TEST_F(TiledTest, TiledDrawsTheMapAsTheGameDoes) {
    if (!tiledInstalled()) {
        GTEST_SKIP() << "Tiled is not installed";
    }
    writeDigitWorld(folder);
    roundTrip(root() / "world.tmx");
    fs::path picture = root() / "raster.bmp";
    Outcome rastered = shell("QT_QPA_PLATFORM=offscreen tmxrasterizer " +
                             quoted(root() / "world.tmx") + " " + quoted(picture));
    ASSERT_EQ(rastered.status, 0) << rastered.errors;
    std::string bytes = fileText(picture);
    const int width = 30 * 32, height = 20 * 32;
    std::vector<Pixel> raster(size_t(width) * height, 0);
    ASSERT_TRUE(platform::decodeBmp(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), raster.data(), width, height))
        << platform::bmpRejection(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size());

    harness::resetAll();
    loadWorld();
    drawFrame();
    ViewWindow view = viewWindow();
    int compared = 0, differing = 0;
    for (int32_t c = view.left; c < view.left + 20; ++c) {
        for (int32_t r = view.top; r <= view.bottom; ++r) {
            unsigned char code = cellAt(c, r).byte();
            if (code < '0' || code > '9') {
                continue;
            }
            ++compared;
            for (int j = 0; j < 32; ++j) {
                for (int i = 0; i < 32; ++i) {
                    uint32_t game = harness::rgb((c - view.left) * 32 + i, (r - view.top) * 32 + j);
                    uint32_t tiled = raster[size_t(r * 32 + j) * width + c * 32 + i] & 0xFFFFFF;
                    differing += game != tiled;
                }
            }
        }
    }
    EXPECT_GT(compared, 200);
    EXPECT_EQ(differing, 0) << harness::dumpPage() << "; Tiled's picture is " << picture;
    releaseImages();
}

}  // namespace
