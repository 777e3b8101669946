// Maps made the way a Tiled user makes them (tests/tiled/rules, in the form Tiled 1.8 saves),
// read as written and as Tiled itself saves them again in TMX and JSON: each imports as the
// world that tmxrasterizer draws, cell for cell and figure for figure, or is refused with a
// line that names what to change and leaves the target as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "harness.h"
#include "platform/bmp.h"
#include "scratch_folder.h"
#include "world_text.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
};

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    return text.append(path.string()).append(1, '\'');
}

Outcome shell(const std::string& command, const fs::path& scratch) {
    fs::path errors = scratch / "errors.txt";
    int raw = std::system((command + " >/dev/null 2>" + quoted(errors)).c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readWholeFile(errors).value_or("")};
    fs::remove(errors);
    return outcome;
}

bool tiledInstalled() {
    return std::system("command -v tiled >/dev/null && command -v tmxrasterizer >/dev/null") == 0;
}

// The tiles' pictures: one plain colour each, so that a pixel of Tiled's picture tells the tile.
// land: "1", "9" (a one-character string code), "0" (the same), a tab (int code 9), a tree
// without a code. folk: the player, kind 0, kind 1, a kind that has no tile of its own.
const std::vector<uint32_t> landColours = {0x28C828, 0x808080, 0x2828DC, 0xC8C800, 0x007800};
const std::vector<uint32_t> folkColours = {0xFFFFFF, 0xDC2828, 0xF07800, 0xA000A0};
constexpr uint32_t background = 0x000000;

void writeTileset(const fs::path& file, const std::vector<uint32_t>& colours, int columns,
                  int rows) {
    int width = columns * 32, height = rows * 32;
    std::vector<uint32_t> pixels(size_t(width * height), 0xFF000000);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t tile = size_t((y / 32) * columns + x / 32);
            pixels[size_t(y * width + x)] |= tile < colours.size() ? colours[tile] : 0;
        }
    }
    harness::writeFile(file, bmptest::bmpOfPixels(pixels, width, height));
}

// What Tiled shows of a world's cell or figure: the colour of its tile.
uint32_t codeColour(unsigned char code) {
    switch (code) {
        case '1':
            return landColours[0];
        case '9':
            return landColours[1];
        case '0':
            return landColours[2];
        case '\t':
            return landColours[3];
        default:
            return 0xFF00FF;  // no tile of the fixtures stands for it
    }
}

uint32_t figureColour(int kind) {
    return kind == 0 || kind == 1 ? folkColours[size_t(1 + kind)] : folkColours[3];
}

struct Raster {
    int width = 0;  // cells
    int height = 0;
    std::vector<platform::Pixel> pixels;

    // The colour at the middle of a cell, away from any outline Tiled draws on a cell's edge.
    uint32_t at(int column, int row) const {
        return pixels[size_t((row * 32 + 16) * width * 32 + column * 32 + 16)] & 0xFFFFFF;
    }
};

std::optional<Raster> rasterize(const fs::path& map, const fs::path& picture,
                                const fs::path& scratch) {
    Outcome drawn = shell(
        "QT_QPA_PLATFORM=offscreen tmxrasterizer " + quoted(map) + " " + quoted(picture), scratch);
    std::string bytes = readWholeFile(picture).value_or("");
    if (drawn.status != 0 || bytes.size() < 26) {
        ADD_FAILURE() << "tmxrasterizer: " << drawn.errors;
        return std::nullopt;
    }
    auto word = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                       uint32_t(uint8_t(bytes[at + 2])) << 16 |
                       uint32_t(uint8_t(bytes[at + 3])) << 24);
    };
    int width = word(18), height = std::abs(word(22));
    Raster raster{width / 32, height / 32, std::vector<platform::Pixel>(size_t(width) * height)};
    EXPECT_TRUE(platform::decodeBmp(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), raster.pixels.data(), width, height));
    return raster;
}

// The imported world against Tiled's picture: every cell Tiled draws holds the code of the
// tile drawn there, every figure stands where Tiled draws its tile, and nothing of the world
// lies where Tiled draws nothing.
void expectTiledShows(const Raster& raster, const LoadedWorld& world) {
    std::vector<std::vector<uint32_t>> expected(
        size_t(raster.height), std::vector<uint32_t>(size_t(raster.width), background));
    int outside = 0;
    auto show = [&](int64_t x, int64_t y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) {
            ++outside;
            return;
        }
        expected[size_t(y)][size_t(x)] = colour;
    };
    for (size_t y = 0; y < world.text.rows.size(); ++y) {
        for (size_t x = 0; x < world.text.rows[y].size(); ++x) {
            unsigned char code = static_cast<unsigned char>(world.text.rows[y][x]);
            if (code != 0) {
                show(int64_t(x), int64_t(y), codeColour(code));
            }
        }
    }
    show(world.text.spawnX, world.text.spawnY, folkColours[0]);
    for (const EnemyRecord& enemy : world.text.enemies) {
        show(enemy.x, enemy.y, figureColour(enemy.kind));
    }
    EXPECT_EQ(outside, 0) << "the world has cells or figures where Tiled draws no map";
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            EXPECT_EQ(raster.at(x, y), expected[size_t(y)][size_t(x)])
                << "column " << x << ", row " << y << " (Tiled's colour, then the world's)";
        }
    }
}

std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct Case {
    const char* file;                   // in tests/tiled/rules
    const char* refusal;                // what the one line of a refusal says; null for a world
    std::vector<const char*> warnings;  // what the warnings must say, each on a line of its own
    size_t kinds = 2;
    size_t pictures = 0;
};

Case world(const char* file, std::vector<const char*> warnings = {}, size_t pictures = 0) {
    return {file, nullptr, std::move(warnings), 2, pictures};
}

Case refused(const char* file, const char* refusal) { return {file, refusal, {}, 0, 0}; }

const char* const noPictures = "the map has no property \"pictures\"";

const Case cases[] = {
    // A one-character string code is its character, "0" among them; an int code its byte.
    world("code-characters.tmx", {noPictures}),
    // A code that the game draws as nothing is imported with a warning that says where.
    world("code-draws-nothing.tmx",
          {"2 cells hold the code a tab (byte 9), which the game draws as nothing (no picture): "
           "column 4, row 0; column 1, row 2"}),
    // A tile without a code names the tile and the property it needs.
    refused(
        "tile-without-code.tmx",
        "the tile at column 2, row 1 (tile 4 of the tileset \"land\") has no \"code\" property, so "
        "it stands for no map code: give the tile in its tileset a property \"code\""),
    // Offsets of whole cells move cells and figures as Tiled draws them; others are refused.
    world("offsets.tmx"),
    refused("offset-out-of-world.tmx",
            "the layer \"cells\" is offset so that its tile at column 0, row 0 lies outside the "
            "world's 1000 x 1000 cells"),
    refused("offset-between-cells.tmx",
            "the layer \"cells\" (or a group holding it) is offset by 16.000000, 0.000000 pixels"),
    // Quarter turns about the anchor put a figure where Tiled shows it; others are refused.
    world("rotated.tmx"),
    refused(
        "rotated-between.tmx",
        "object 2 is rotated by 45.000000 degrees; a figure stands on one cell only turned by a "
        "quarter"),
    // A second layer that shows tiles is refused; hidden layers and objects are notes.
    refused("second-layer.tmx",
            "the tile layer \"decor\" shows tiles, but a world has one layer of cells"),
    refused("hidden-cells.tmx",
            "the layer \"cells\" (or a group holding it) is hidden, so Tiled shows none of the "
            "world's cells"),
    world("hidden.tmx",
          {"the layer \"sketch\" is hidden: its tiles are left out",
           "2 hidden objects (or objects on hidden layers) are left out: object 4; object 5"}),
    // Objects that are not figures, on a layer other than "figures", and image layers are
    // left out.
    world(
        "notes.tmx",
        {"2 objects that are neither the start point nor an enemy are left out: object 4 (\"a path "
         "here\"); object 5 (\"look\")",
         "the image layer \"backdrop\" is left out"}),
    // An enemy of a kind without a record is kept with a warning; a kind may be an int, a
    // whole float or a string of a number, and one that is none of them is refused; only a
    // kind's own properties make kinds.
    world("kind-without-record.tmx",
          {"1 enemies have a kind with no record (the world has 2 kinds)",
           "the map property \"kind 5 note\" is left out"}),
    refused("kind-of-an-object.tmx",
            "object 2 has the object property \"kind\" = \"3\"; an enemy's kind is a whole number"),
    // Replace Tile: a figure whose tile and own kind or Type disagree is refused, naming both.
    refused(
        "replaced-tile.tmx",
        "object 2 (\"Goblin\") has the kind 0 of its own but shows the figure of kind 1 (tile 2 of "
        "the tileset \"folk\")"),
    refused("replaced-by-the-player.tmx",
            "object 2 (\"Goblin\") has the Type \"enemy\" but shows the start's figure (tile 0 of "
            "the tileset \"folk\")"),
    // Objects placed from templates (TMX and JSON), and figures taking their Type from their tile.
    world("templates.tmx"),
    world("tile-class.tmx"),
    // A pictures folder named by a string property.
    world("pictures-as-text.tmx", {}, 1),
    // A world of two maps side by side; maps that overlap, and a tileset, are refused by name.
    world("pair.world"),
    refused("overlapping.world", "the maps west.tmx and east.tmx of the world"),
    refused("patterns.world", "finds its maps by patterns"),
    refused("land.tsx", "land.tsx is a tileset, not a map"),
};

class TiledRules : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(RULES_FIXTURES, maps(), fs::copy_options::recursive);
        writeTileset(maps() / "land.bmp", landColours, 4, 2);
        writeTileset(maps() / "folk.bmp", folkColours, 4, 1);
        // A mark in a corner, clear of the middle of any cell.
        harness::writeFile(maps() / "mark.bmp",
                           bmptest::bmpOfPixels(std::vector<uint32_t>(4 * 4, 0xFFFF00FF), 4, 4));
        fs::create_directories(maps() / "art");
        harness::writeFile(
            maps() / "art" / "t1.bmp",
            bmptest::bmpOfPixels(std::vector<uint32_t>(32 * 32, 0xFF28C828), 32, 32));
    }

    fs::path maps() const { return scratch.path() / "rules"; }

    Outcome import(const fs::path& map, const fs::path& into) {
        return shell(std::string(TILED_TOOL) + " import " + quoted(map) + " " + quoted(into),
                     scratch.path());
    }

    // The map as written, and as Tiled saves it again in each of its two forms.
    std::vector<fs::path> forms(const fs::path& map) {
        std::vector<fs::path> found = {map};
        if (map.extension() != ".tmx") {
            return found;  // Tiled saves maps only
        }
        for (const char* format : {"tmx", "json"}) {
            fs::path saved = maps() / (map.stem().string() + "-saved." + format);
            Outcome outcome =
                shell("QT_QPA_PLATFORM=offscreen tiled --export-map " + std::string(format) + " " +
                          quoted(map) + " " + quoted(saved),
                      scratch.path());
            EXPECT_EQ(outcome.status, 0) << outcome.errors;
            found.push_back(saved);
        }
        return found;
    }

    // What Tiled draws of the map, with templates and types resolved by Tiled itself.
    std::optional<Raster> tiledPicture(const fs::path& map) {
        fs::path shown = map;
        if (map.extension() == ".tmx") {
            shown = maps() / (map.stem().string() + "-detached.tmx");
            Outcome outcome = shell(
                "QT_QPA_PLATFORM=offscreen tiled --export-map "
                "--detach-templates --resolve-types-and-properties tmx " +
                    quoted(map) + " " + quoted(shown),
                scratch.path());
            EXPECT_EQ(outcome.status, 0) << outcome.errors;
        }
        return rasterize(shown, scratch.path() / "tiled.bmp", scratch.path());
    }

    fixtures::ScratchFolder scratch{"tiled-rules"};
};

TEST_F(TiledRules, EachMapIsTheWorldTiledShowsOrIsRefused) {
    if (!tiledInstalled()) {
        GTEST_SKIP() << "Tiled is not installed";
    }
    const fs::path target = scratch.path() / "target";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<Raster> picture;
        if (!c.refusal) {
            picture = tiledPicture(maps() / c.file);
            if (!picture) {
                continue;
            }
        }
        for (const fs::path& map : forms(maps() / c.file)) {
            SCOPED_TRACE(map.filename().string());
            fs::remove_all(target / "data");
            fs::create_directories(target / "data");
            harness::writeFile(target / "data" / "map.txt", std::string("1,1\nkept\n"));
            std::vector<fs::path> before = entries(scratch.path());
            Outcome outcome = import(map, target);
            if (c.refusal) {
                EXPECT_EQ(outcome.status, 1);
                EXPECT_NE(outcome.errors.find(c.refusal), std::string::npos) << outcome.errors;
                EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
                    << outcome.errors;
                EXPECT_EQ(before, entries(scratch.path())) << "a refused import wrote something";
                EXPECT_EQ(readWholeFile(target / "data" / "map.txt"), "1,1\nkept\n");
                continue;
            }
            if (outcome.status != 0) {
                ADD_FAILURE() << "refused: " << outcome.errors;
                continue;
            }
            for (const char* warning : c.warnings) {
                std::string line = "tilewalker-tiled: warning: ";
                line += warning;
                EXPECT_NE(outcome.errors.find(line), std::string::npos) << outcome.errors;
            }
            std::string error;
            std::optional<LoadedWorld> world = loadDataFolder(target / "data", error);
            if (!world) {
                ADD_FAILURE() << error;
                continue;
            }
            EXPECT_EQ(world->text.kinds.size(), c.kinds);
            EXPECT_EQ(world->pictures.size(), c.pictures);
            expectTiledShows(*picture, *world);
        }
    }
}

}  // namespace
