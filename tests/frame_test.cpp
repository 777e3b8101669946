// The frame, read back from page 0: the view window at the map's edges, overlay cells on their
// ground, what page 1 keeps from the frame before, the enemies in view and the black strip.
#include "display/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "harness.h"
#include "world/loaders.h"
#include "world/pictures.h"

using namespace harness;

namespace {

constexpr uint32_t blackRgb = 0;
constexpr uint32_t playerRgb = 0xFFFF40;
constexpr uint32_t overlayRgb = 0x30E0E0;  // the middle of picture 5; the rest of it is keyed

uint32_t tileRgb(int digit) { return 0x102000 + 0x140000 * uint32_t(digit) + 0x11; }
uint32_t kindRgb(int kind) { return 0x0000C0 + 0x001000 * uint32_t(kind) + 0x400000; }

// A picture with a square of one colour in the middle and key colour around it.
std::vector<Pixel> middleSquare(uint32_t colour, int from, int to) {
    std::vector<Pixel> pixels(32 * 32, platform::keyColour);
    for (int y = from; y < to; ++y) {
        for (int x = from; x < to; ++x) {
            pixels[y * 32 + x] = 0xFF000000 | colour;
        }
    }
    return pixels;
}

void paint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, char code) {
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            worldMap[x][y] = tileCode(code);
        }
    }
}

// Codes of the eight neighbours of (x, y) in reading order; '.' leaves a cell empty.
void surround(int32_t x, int32_t y, const std::string& codes) {
    static constexpr int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (int i = 0; i < 8; ++i) {
        int32_t nx = x + around[i][0];
        int32_t ny = y + around[i][1];
        if (insideMap(nx, ny)) {
            worldMap[nx][ny] = codes[i] == '.' ? TileCode{} : tileCode(codes[i]);
        }
    }
}

// Tiles "0" to "9" solid in their own colours except "5", whose keyed border lets its ground
// show; the player a small square; kinds 0 to 4 solid, kind 5 without its file, kinds 6 to 10
// never loaded.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        for (int digit = 0; digit < 10; ++digit) {
            std::string name = numbered("t", digit) + ".bmp";
            if (digit == 5) {
                data.picture(name, middleSquare(overlayRgb, 8, 24));
            } else {
                data.picture(name, 0xFF000000 | tileRgb(digit));
            }
        }
        for (int kind = 0; kind < 5; ++kind) {
            data.picture(std::to_string(kind) + ".bmp", 0xFF000000 | kindRgb(kind));
        }
        data.picture("guy.bmp", middleSquare(playerRgb, 12, 20));
        data.kinds(6);
        loadWorld();
    }

    // A new world on the same pictures, with both pages black again as for a first frame.
    void startOver() {
        auto kinds = enemyTypes;
        auto tiles = tileImages;
        Image player = playerImage;
        resetWorld();
        enemyTypes = kinds;
        tileImages = tiles;
        playerImage = player;
        for (int page : {1, 0}) {
            platform::setPages(page, 0);
            platform::fillRect(0, 0, 639, 479, platform::black);
        }
    }

    DataFolder data;
};

// Colours on screen cell (column, row): near its top-left corner and in its middle.
uint32_t cornerOf(int column, int row) { return rgb(column * 32 + 2, row * 32 + 2); }
uint32_t middleOf(int column, int row) { return rgb(column * 32 + 16, row * 32 + 16); }

TEST(ViewWindowTest, FollowsThePlayerAndIsPushedInOnlyAtTheLeftAndTop) {
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    constexpr int32_t least = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t playerX, playerY, left, right, top, bottom;
    };
    const Case cases[] = {
        {500, 500, 490, 510, 494, 506},
        {3, 500, 0, 20, 494, 506},
        {500, 2, 490, 510, 0, 12},
        {0, 0, 0, 20, 0, 12},
        {10, 6, 0, 20, 0, 12},
        {995, 500, 985, 1005, 494, 506},
        {500, 997, 490, 510, 991, 1003},
        {-50, -7, 0, 20, 0, 12},
        // Far past the map the bounds stay in range: the right and bottom are held at the top.
        {most, most - 3, most - 10, most, most - 9, most},
        {least, least, 0, 20, 0, 12},
    };
    for (const Case& c : cases) {
        playerX = c.playerX;
        playerY = c.playerY;
        ViewWindow view = viewWindow();
        EXPECT_EQ(view.left, c.left) << c.playerX << ", " << c.playerY;
        EXPECT_EQ(view.right, c.right) << c.playerX << ", " << c.playerY;
        EXPECT_EQ(view.top, c.top) << c.playerX << ", " << c.playerY;
        EXPECT_EQ(view.bottom, c.bottom) << c.playerX << ", " << c.playerY;
    }
}

TEST_F(FrameTest, TheWindowLandsOnScreenAtEachEdgeAndInTheMiddle) {
    struct Case {
        int32_t playerX, playerY;
        int playerPixelX, playerPixelY;
    };
    const Case cases[] = {
        {500, 500, 320, 192}, {3, 500, 96, 192},    {500, 2, 320, 64},    {0, 0, 0, 0},
        {10, 6, 320, 192},    {995, 500, 320, 192}, {500, 997, 320, 192}, {999, 999, 320, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(numbered("player at ", c.playerX) + numbered(", ", c.playerY));
        startOver();
        playerX = c.playerX;
        playerY = c.playerY;
        ViewWindow view = viewWindow();
        paint(0, 0, mapSize - 1, mapSize - 1, '0');
        // Markers on the window's top-left cell and its last cell on screen.
        worldMap[view.left][view.top] = tileCode('1');
        int32_t lastColumn = std::min(view.left + 19, mapSize - 1);
        int32_t lastRow = std::min(view.bottom, mapSize - 1);
        worldMap[lastColumn][lastRow] = tileCode('2');
        drawFrame();

        EXPECT_EQ(cornerOf(0, 0), tileRgb(1)) << dumpPage();
        EXPECT_EQ(cornerOf(lastColumn - view.left, lastRow - view.top), tileRgb(2));
        EXPECT_EQ(rgb(c.playerPixelX + 12, c.playerPixelY + 12), playerRgb);
        EXPECT_EQ(rgb(c.playerPixelX + 19, c.playerPixelY + 19), playerRgb);
        EXPECT_NE(rgb(c.playerPixelX + 11, c.playerPixelY + 11), playerRgb);
        EXPECT_NE(rgb(c.playerPixelX + 20, c.playerPixelY + 20), playerRgb);
        // Cells past column or row 999 draw nothing: black in a first frame.
        for (int column = 0; column < 20; ++column) {
            for (int row = 0; row < 13; ++row) {
                bool onMap = view.left + column < mapSize && view.top + row < mapSize;
                if (!onMap) {
                    ASSERT_EQ(cornerOf(column, row), blackRgb) << column << ", " << row;
                }
            }
        }
    }
}

TEST(GroundDigitTest, TheDigitMostNeighboursHoldWithTiesToTheLower) {
    struct Case {
        std::string neighbours;
        int ground;
    };
    const Case cases[] = {
        {"111222.9", 1},  // 9 is never ground
        {"22221111", 1},  // equal counts: the lower wins, whatever the order
        {"89AzR:.r", 0},  // nothing counts
        {"........", 0},  //
        {"55555555", 5},  // a neighbour holding "5" counts for 5
        {"0666.777", 6},  //
        {"7777777/", 7},  // "7" is the highest ground digit
        {"8888 999", 0},  // neither does a space
        {"0123456 ", 0},  // one of each: the lowest
    };
    for (const Case& c : cases) {
        resetWorld();
        surround(500, 500, c.neighbours);
        worldMap[500][500] = tileCode('3');  // the cell's own code takes no part
        EXPECT_EQ(groundDigitFor(500, 500), c.ground) << c.neighbours;
    }
}

TEST(GroundDigitTest, NeighboursOffTheMapCountForNothing) {
    struct Case {
        int32_t x, y;
        int ground;
    };
    resetWorld();
    paint(0, 0, mapSize - 1, mapSize - 1, '6');
    paint(0, 0, 1, 1, '3');  // three of the corner cell's neighbours
    paint(998, 998, 999, 999, '2');
    paint(0, 998, 1, 999, '4');
    const Case cases[] = {
        {0, 0, 3},
        {999, 999, 2},
        {0, 999, 4},
        {999, 0, 6},
        {500, 0, 6},
        {0, 500, 6},
        {-1, -1, 3},  // only (0, 0) lies on the map
        {1000, 500, 6},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groundDigitFor(c.x, c.y), c.ground) << c.x << ", " << c.y;
    }
}

TEST(TileImageTest, DigitsTakeTheirSlotAndROnlySlotTen) {
    resetWorld();
    for (int slot = 0; slot < tileSlots; ++slot) {
        tileImages[slot] = Image{100 + slot};
    }
    struct Case {
        TileCode code;
        int id;
    };
    const Case cases[] = {
        {tileCode('0'), 100}, {tileCode('5'), 105},  {tileCode('9'), 109}, {tileCode('r'), 110},
        {tileCode('R'), 0},   {tileCode('/'), 0},    {tileCode(':'), 0},   {tileCode(' '), 0},
        {TileCode{}, 0},      {tileCode('\xB0'), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileImageFor(c.code).id, c.id) << "code " << int(c.code.byte());
    }
}

TEST_F(FrameTest, OverlayCellsStandOnTheirOwnGround) {
    playerX = playerY = 500;  // window columns 490 to 510, rows 494 to 506
    // Screen cell (2, 2): "r" among three "1", three "2" and two "9".
    worldMap[492][496] = tileCode('r');
    surround(492, 496, "111222.9");
    // Screen cell (8, 2): "5" among "8", "9", letters and nothing.
    worldMap[498][496] = tileCode('5');
    surround(498, 496, "8 9Ax.qz");
    // Screen cell (14, 3): "5" in a field of "5".
    paint(503, 496, 505, 498, '5');
    // Screen cell (5, 9): "r" in a field of "8".
    paint(494, 502, 496, 504, '8');
    worldMap[495][503] = tileCode('r');
    drawFrame();

    EXPECT_EQ(cornerOf(2, 2), tileRgb(1)) << dumpPage();
    EXPECT_EQ(middleOf(2, 2), tileRgb(1)) << "nothing is drawn over an \"r\" cell's ground";
    EXPECT_EQ(cornerOf(8, 2), tileRgb(0));
    EXPECT_EQ(middleOf(8, 2), overlayRgb);
    EXPECT_EQ(cornerOf(14, 3), blackRgb) << "ground 5 is keyed there too";
    EXPECT_EQ(middleOf(14, 3), overlayRgb);
    EXPECT_EQ(cornerOf(5, 9), tileRgb(0));
    EXPECT_EQ(middleOf(5, 8), tileRgb(8)) << "an \"8\" shows its picture";
    EXPECT_EQ(cornerOf(9, 1), tileRgb(9));
}

TEST_F(FrameTest, PageOneKeepsWhatThePreviousFrameLeft) {
    playerX = playerY = 500;
    worldMap[495][500] = tileCode('1');  // screen cell (5, 6)
    worldMap[497][500] = tileCode('5');  // screen cell (7, 6), on ground 0
    drawFrame();
    ASSERT_EQ(cornerOf(5, 6), tileRgb(1)) << dumpPage();
    ASSERT_EQ(cornerOf(7, 6), tileRgb(0));

    playerX = 501;  // the view moves one cell: everything on screen one cell to the left
    drawFrame();
    EXPECT_EQ(cornerOf(4, 6), tileRgb(1)) << dumpPage();
    EXPECT_EQ(cornerOf(5, 6), tileRgb(1)) << "an empty cell keeps the last frame's pixels";
    EXPECT_EQ(cornerOf(6, 6), tileRgb(0));
    EXPECT_EQ(middleOf(6, 6), overlayRgb);
    EXPECT_EQ(cornerOf(7, 6), tileRgb(0)) << "left by the overlay cell that moved away";
    EXPECT_EQ(middleOf(7, 6), overlayRgb);
    EXPECT_EQ(cornerOf(3, 6), blackRgb) << "empty in both frames";
}

TEST_F(FrameTest, TheFrameReplacesPageZeroWhole) {
    platform::printLine("Loading game...");
    platform::printLine(" - Loading map...");
    playerX = playerY = 500;
    drawFrame();  // an empty map: nothing drawn but the player and the strip
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(rgb(x, y), blackRgb) << x << ", " << y;
        }
    }
    // Page 0 is the drawing page again: what a caller draws now shows at once.
    platform::fillRect(5, 5, 5, 5, platform::white);
    EXPECT_EQ(pixel(5, 5), platform::white);
}

TEST_F(FrameTest, TheStripCoversTheBottom640By64) {
    platform::setPages(1, 0);
    platform::fillRect(0, 0, 639, 479, platform::white);
    platform::setPages(0, 0);
    paint(0, 0, mapSize - 1, mapSize - 1, '3');
    playerX = playerY = 500;
    drawFrame();

    const Pixel* shown = platform::pagePixels(0);
    EXPECT_EQ(std::memcmp(shown, platform::pagePixels(1), 640 * 480 * sizeof(Pixel)), 0)
        << "page 0 is page 1 copied whole";
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool inStrip = y >= 416;
            bool inPlayer = x >= 332 && x < 340 && y >= 204 && y < 212;
            uint32_t expected = inStrip ? blackRgb : inPlayer ? playerRgb : tileRgb(3);
            wrong += rgb(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0) << dumpPage();
}

TEST_F(FrameTest, EnemiesShowOnlyWhenActiveInViewAndOfAKindWithAPicture) {
    struct Placed {
        int32_t x, y;
        int8_t typeIndex, active;
    };
    struct Case {
        std::string what;
        int32_t playerX, playerY;
        std::vector<Placed> placed;
        int screenX, screenY;  // where a colour must show; -1 when the page stays as without them
        uint32_t colour;
    };
    const Case cases[] = {
        {"inside", 500, 500, {{495, 498, 0, 1}}, 160, 128, kindRgb(0)},
        {"window's first column", 500, 500, {{490, 494, 4, 1}}, 0, 0, kindRgb(4)},
        {"over the player", 500, 500, {{500, 500, 1, 1}}, 320, 192, kindRgb(1)},
        {"later over earlier", 500, 500, {{492, 495, 2, 1}, {492, 495, 3, 1}}, 64, 32, kindRgb(3)},
        {"left edge", 3, 500, {{0, 500, 2, 1}}, 0, 192, kindRgb(2)},
        {"top edge", 500, 2, {{500, 0, 2, 1}}, 320, 0, kindRgb(2)},
        {"border column, drawn at x 640", 500, 500, {{510, 500, 0, 1}}, -1, -1, 0},
        {"outside",
         500,
         500,
         {{511, 500, 0, 1}, {500, 507, 0, 1}, {489, 500, 0, 1}, {500, 493, 0, 1}},
         -1,
         -1,
         0},
        {"inactive", 500, 500, {{495, 498, 0, 0}, {496, 498, 0, 2}, {497, 498, 0, -1}}, -1, -1, 0},
        {"kind whose file is missing", 500, 500, {{495, 498, 5, 1}}, -1, -1, 0},
        {"kind never loaded", 500, 500, {{495, 498, 9, 1}, {495, 499, 10, 1}}, -1, -1, 0},
        {"no such kind",
         500,
         500,
         {{495, 498, -1, 1}, {495, 499, 11, 1}, {495, 500, 127, 1}, {495, 501, -128, 1}},
         -1,
         -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        paint(0, 0, 520, 520, '6');
        playerX = c.playerX;
        playerY = c.playerY;
        drawFrame();
        uint64_t withoutEnemies = pageHash();
        for (size_t i = 0; i < c.placed.size(); ++i) {
            // Slots spread over the table in the order given, the last slot included.
            Enemy& enemy = enemies[enemySlots - 1 - (c.placed.size() - 1 - i) * 300];
            enemy = Enemy{};
            enemy.x = c.placed[i].x;
            enemy.y = c.placed[i].y;
            enemy.typeIndex = c.placed[i].typeIndex;
            enemy.active = c.placed[i].active;
        }
        drawFrame();
        if (c.screenX < 0) {
            EXPECT_EQ(pageHash(), withoutEnemies) << dumpPage();
        } else {
            EXPECT_EQ(rgb(c.screenX + 1, c.screenY + 1), c.colour) << dumpPage();
            EXPECT_EQ(rgb(c.screenX + 16, c.screenY + 16), c.colour);
            EXPECT_EQ(rgb(c.screenX + 30, c.screenY + 30), c.colour);
            EXPECT_EQ(rgb(c.screenX + 33, c.screenY + 1), tileRgb(6)) << "one cell wide";
        }
    }
}

}  // namespace

// The frame draws cell by cell because every picture the game makes is one cell: a file of
// another size fills what of it lies on the cell and no more.
TEST(FramePicturesTest, EveryPictureIsOneCellWhateverTheSizeOfItsFile) {
    resetAll();
    DataFolder data;
    data.picture("t1.bmp", std::vector<Pixel>(40 * 24, 0xFF000000 | tileRgb(1)), 40, 24);
    data.picture("0.bmp", std::vector<Pixel>(64 * 64, 0xFF000000 | kindRgb(0)), 64, 64);
    data.picture("guy.bmp", std::vector<Pixel>(16 * 16, 0xFF000000 | playerRgb), 16, 16);
    data.kinds(1);
    loadWorld();
    std::vector<Image> made(tileImages.begin(), tileImages.begin() + 10);
    made.push_back(enemyTypes[0].image);
    made.push_back(playerImage);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(platform::imageWidth(made[i]), 32) << "picture " << i;
        EXPECT_EQ(platform::imageHeight(made[i]), 32) << "picture " << i;
    }
    // Tile 1 on the top-left screen cell only, the player and the enemy far from it: the cell to
    // its right (tile 0, no file) stays black.
    paint(0, 0, mapSize - 1, mapSize - 1, '0');
    playerX = playerY = 500;
    ViewWindow view = viewWindow();
    worldMap[view.left][view.top] = tileCode('1');
    drawFrame();
    EXPECT_EQ(cornerOf(0, 0), tileRgb(1));
    EXPECT_EQ(rgb(35, 2), blackRgb) << dumpPage();
}
