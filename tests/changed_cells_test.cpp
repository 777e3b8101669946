// Frames that draw only the changed cells against frames drawn whole: long scripted runs with
// walks, jumps, deaths, crowds, the map's edges, overlays, missing pictures and other drawings
// between frames must leave the same pages after every frame; and what the window side hears
// of each change to page 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "display/frame.h"
#include "harness.h"
#include "world/loaders.h"

using namespace harness;

namespace {

constexpr int pagePixelCount = platform::screenWidth * platform::screenHeight;

// The test's own model of a frame, drawn plainly: every cell of the view with its ground under an
// overlay and its own picture, then the player, the enemies in table order and the black strip
// on page 1, which is never cleared, and page 1 copied whole onto page 0.
void drawWholeFrame() {
    ViewWindow view = viewWindow();
    auto pixelFor = [](int64_t position, int32_t firstInView) {
        return double((position - firstInView) * cellPixels);
    };
    platform::setPages(1, 0);
    for (int32_t i = 0; i < viewColumns; ++i) {
        for (int32_t j = 0; j < viewRows; ++j) {
            int64_t column = int64_t(view.left) + i;
            int64_t row = int64_t(view.top) + j;
            bool onMap = column >= 0 && column < mapSize && row >= 0 && row < mapSize;
            TileCode code = onMap ? worldMap[column][row] : TileCode{};
            double px = pixelFor(column, view.left);
            double py = pixelFor(row, view.top);
            if (isOverlay(code)) {
                int ground = groundDigitFor(int32_t(column), int32_t(row));
                platform::drawImage(tileImageFor(tileCode(char('0' + ground))), px, py);
            }
            platform::drawImage(tileImageFor(code), px, py);
        }
    }
    platform::drawImage(playerImage, pixelFor(playerX, view.left), pixelFor(playerY, view.top));
    for (const Enemy& enemy : enemies) {
        bool namesKind = enemy.typeIndex >= 0 && enemy.typeIndex < kindSlots;
        if (enemy.active == 1 && namesKind && view.contains(enemy.x, enemy.y)) {
            platform::drawImage(enemyTypes[enemy.typeIndex].image, pixelFor(enemy.x, view.left),
                                pixelFor(enemy.y, view.top));
        }
    }
    platform::fillRect(0, 416, platform::screenWidth - 1, platform::screenHeight - 1,
                       platform::black);
    platform::copyPage();
    platform::setPages(0, 0);
}

uint64_t hashOf(const Pixel* page) {
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < pagePixelCount; ++i) {
        hash = (hash ^ page[i]) * 1099511628211ull;
    }
    return hash;
}

// A picture of one of four kinds: opaque, key colour round its edges, key colour in scattered
// holes as well, or key colour all over but for a few pixels.
std::vector<Pixel> randomPicture(std::mt19937& random, int width = 32, int height = 32) {
    int kind = int(random() % 4);
    Pixel colour = 0xFF000000 | (random() & 0xFFFFFF);
    std::vector<Pixel> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        int margin = int(random() % 9);
        for (int x = 0; x < width; ++x) {
            bool keyed = false;
            if (kind == 1) {
                keyed = x < margin || x >= width - margin;
            } else if (kind == 2) {
                keyed = x < margin || random() % 5 == 0;
            } else if (kind == 3) {
                keyed = random() % 10 != 0;
            }
            pixels[size_t(y) * width + x] = keyed ? platform::keyColour : colour + Pixel(x ^ y);
        }
    }
    return pixels;
}

// Where a run keeps the player: teleports land inside, and steps that leave it come back.
struct Region {
    int32_t left, top, right, bottom;
};

struct Scenario {
    std::string name;
    uint32_t seed;
    int frames;
    Region region;
    bool crowd;  // all 1000 enemies kept in view, every one moving every frame
};

// One scripted run, drawn one way: the same seed gives the same world and the same events.
class ScriptedRun {
public:
    ScriptedRun(const Scenario& scenario, void (*draw)())
        : s_(scenario), draw_(draw), random_(s_.seed) {}

    // Page hashes after every frame: page 0, then page 1.
    std::vector<uint64_t> play(const std::vector<uint64_t>& expected = {}) {
        resetAll();
        DataFolder data;
        makeWorld(data);
        std::vector<uint64_t> hashes;
        for (int frame = 0; frame < s_.frames && failure.empty(); ++frame) {
            beforeFrame();
            draw_();
            hashes.push_back(hashOf(platform::pagePixels(0)));
            hashes.push_back(hashOf(platform::pagePixels(1)));
            size_t at = hashes.size() - 2;
            if (!expected.empty() &&
                (hashes[at] != expected[at] || hashes[at + 1] != expected[at + 1])) {
                failure = numbered("frame ", frame) +
                          (hashes[at] != expected[at] ? ": page 0" : ": page 1") + " differs; " +
                          dumpPage();
            }
        }
        return hashes;
    }

    std::string failure;

private:
    int32_t within(int32_t from, int32_t to) {
        return from + int32_t(random_() % uint32_t(to - from + 1));
    }

    void makeWorld(DataFolder& data) {
        // Tile 3 and kinds 6 and 7 have no file (all key colour); kinds 8 to 10 are never loaded.
        for (int digit = 0; digit < 10; ++digit) {
            if (digit != 3) {
                data.picture(numbered("t", digit) + ".bmp", randomPicture(random_));
            }
        }
        for (int kind = 0; kind < 6; ++kind) {
            data.picture(numbered("", kind) + ".bmp", randomPicture(random_));
        }
        data.picture("guy.bmp", randomPicture(random_));
        data.picture("other.bmp", randomPicture(random_));
        data.kinds(8);
        loadWorld();
        data.picture("odd.bmp", randomPicture(random_, 40, 24), 40, 24);

        const char codes[] = "0123456789rr55  xA";
        Region r = s_.region;
        for (int32_t x = std::max(r.left - 25, 0); x <= std::min(r.right + 25, mapSize - 1); ++x) {
            for (int32_t y = std::max(r.top - 15, 0); y <= std::min(r.bottom + 15, mapSize - 1);
                 ++y) {
                int roll = int(random_() % 100);
                // Wide patches of one ground, so that some cells keep their stack as the view
                // moves.
                worldMap[x][y] =
                    roll < 60 ? tileCode('1') : tileCode(codes[random_() % (sizeof(codes) - 1)]);
            }
        }
        spawnX = playerX = (r.left + r.right) / 2;
        spawnY = playerY = (r.top + r.bottom) / 2;
        int placed = s_.crowd ? enemySlots : 40;
        for (int i = 0; i < placed; ++i) {
            Enemy& enemy = enemies[i];
            enemy.active = int8_t(random_() % 10 == 0 ? 0 : 1);
            enemy.typeIndex = int8_t(within(-1, kindSlots));  // -1 and 11 name no kind
            enemy.x = within(playerX - 12, playerX + 12);
            enemy.y = within(playerY - 8, playerY + 8);
        }
    }

    void moveEnemies() {
        ViewWindow view = viewWindow();
        for (Enemy& enemy : enemies) {
            if (!view.contains(enemy.x, enemy.y)) {
                if (s_.crowd) {
                    enemy.x = within(view.left, view.right);
                    enemy.y = within(view.top, view.bottom);
                }
                continue;
            }
            uint32_t roll = random_() % (s_.crowd ? 4 : 10);
            if (roll == 0) {
                enemy.x += within(-1, 1);
            } else if (roll == 1) {
                enemy.y += within(-1, 1);
            }
        }
        if (random_() % 20 == 0) {
            Enemy& enemy = enemies[random_() % 40];
            enemy.active = int8_t(1 - enemy.active);
        }
    }

    void keepInRegion() {
        const Region& r = s_.region;
        if (playerX < r.left || playerX > r.right || playerY < r.top || playerY > r.bottom) {
            playerX = within(r.left, r.right);
            playerY = within(r.top, r.bottom);
        }
    }

    // The death screen as playerDies draws it: the frame, the texts on page 0, the frame again
    // at the start point.
    void die() {
        draw_();
        platform::drawText(20, 20, "You died!");
        platform::drawText(40, 100, "Okay");
        playerX = spawnX;
        playerY = spawnY;
    }

    void beforeFrame() {
        moveEnemies();
        int roll = int(random_() % 100);
        if (roll < 40) {
            (random_() % 2 ? playerX : playerY) += within(0, 1) ? 1 : -1;
        } else if (roll < 48) {
            (random_() % 2 ? playerX : playerY) += within(0, 1) ? 2 : -2;
        } else if (roll < 52) {
            playerX = within(s_.region.left, s_.region.right);
            playerY = within(s_.region.top, s_.region.bottom);
        } else if (roll < 54) {
            die();
        } else if (roll < 56) {
            platform::printLine(" - Loading map...");
        } else if (roll < 58) {
            platform::setPages(1, 0);
            platform::fillRect(within(-20, 640), within(-20, 480), within(0, 700), within(0, 500),
                               random_());
            platform::setPages(0, 0);
        } else if (roll < 59) {
            platform::fillRect(within(0, 639), within(0, 479), within(0, 639), within(0, 479),
                               random_());
        } else if (roll < 60) {
            platform::setPages(1, 0);
            platform::drawImage(tileImages[random_() % 10], within(-40, 660), within(-40, 500));
            platform::setPages(0, 0);
        } else if (roll < 61) {
            // A picture filled anew from another file.
            platform::loadBmp(random_() % 2 ? "data\\other.bmp" : "data\\t1.bmp", tileImages[1]);
        } else if (roll < 62) {
            // A file larger than a cell, which fills the kind's picture of one cell only.
            platform::loadBmp("data\\odd.bmp", enemyTypes[2].image);
        } else if (roll < 63) {
            std::swap(tileImages[4], tileImages[6]);
        } else if (roll < 70) {
            int32_t x = playerX + within(-10, 10);
            int32_t y = playerY + within(-6, 6);
            if (insideMap(x, y)) {
                worldMap[x][y] = tileCode("15r9 "[random_() % 5]);
            }
        }
        keepInRegion();
    }

    const Scenario& s_;
    void (*draw_)();
    std::mt19937 random_;
};

TEST(ChangedCellsTest, EveryFrameLeavesThePagesOfAWholeFrame) {
    const Scenario scenarios[] = {
        {"a walk in the middle of the map", 1, 600, {470, 470, 530, 530}, false},
        {"the top-left corner, where the view stops", 2, 400, {-1, -1, 14, 9}, false},
        {"the bottom-right corner, the view past 999", 3, 400, {984, 990, 1003, 1003}, false},
        {"1000 enemies in view", 4, 250, {490, 490, 510, 510}, true},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        std::vector<uint64_t> whole = ScriptedRun(scenario, &drawWholeFrame).play();
        ScriptedRun changed(scenario, &drawFrame);
        changed.play(whole);
        EXPECT_EQ(changed.failure, "");
        // The same frames with the moves of a processor without the wider ones.
        platform::limitMoves(16);
        ScriptedRun narrow(scenario, &drawFrame);
        narrow.play(whole);
        platform::limitMoves(32);
        EXPECT_EQ(narrow.failure, "") << "without the wider moves";
    }
}

// What a window half learns from shownPageChangesSince: the rectangles since a version.
std::vector<platform::Rect> changesSince(uint64_t version) {
    std::vector<platform::Rect> rects;
    std::lock_guard<std::mutex> lock(platform::pageLock());
    platform::shownPageChangesSince(version, rects);
    return rects;
}

std::string describe(const std::vector<platform::Rect>& rects) {
    std::string text;
    for (const platform::Rect& r : rects) {
        text += numbered("(", r.x) + numbered(",", r.y) + numbered(" ", r.width) +
                numbered("x", r.height) + ")";
    }
    return text;
}

int hookCalls = 0;
void countHookCall() { ++hookCalls; }

// Solid ground, the player and one enemy, the first frame drawn; the hook counts its calls.
class ShownPageChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        data.picture("t0.bmp", 0xFF204080);
        data.picture("guy.bmp", 0xFFC03020);
        data.picture("0.bmp", 0xFF20C040);
        data.kinds(1);
        loadWorld();
        for (auto& column : worldMap) {
            column.fill(tileCode('0'));
        }
        playerX = playerY = 500;
        enemies[7] = Enemy{495, 498, 0, 0, 0, 1};  // screen cell (5, 4)
        drawFrame();
        hookCalls = 0;
        platform::WindowHooks hooks;
        hooks.shownPageChanged = &countHookCall;
        platform::setWindowHooks(hooks);
    }
    void TearDown() override { platform::setWindowHooks({}); }

    DataFolder data;
};

TEST_F(ShownPageChangesTest, AFrameNamesOnlyTheCellsThatChanged) {
    struct Case {
        std::string what;
        void (*change)();
        std::string rects;
    };
    const Case cases[] = {
        {"nothing moved", [] {}, ""},
        {"the enemy stepped right", [] { enemies[7].x += 1; }, "(160,128 64x32)"},
        {"the enemy stepped down", [] { enemies[7].y += 1; }, "(160,128 32x64)"},
        {"the enemy left the view", [] { enemies[7].x = 100; }, "(160,128 32x32)"},
        {"the view moved over even ground: the enemy's cells only", [] { playerX += 1; },
         "(128,128 64x32)"},
        {"the view moved onto other ground",
         [] {
             playerX += 1;
             for (auto& column : worldMap) {
                 column.fill(tileCode('2'));
             }
         },
         "(0,0 640x416)"},
        {"the death texts were drawn on page 0", [] { platform::drawText(20, 20, "You died!"); },
         "(20,20 72x8)(0,0 640x480)"},
        {"a picture was filled anew", [] { platform::loadBmp("data\\guy.bmp", playerImage); },
         "(0,0 640x480)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        uint64_t before = platform::shownPageVersion();
        c.change();
        drawFrame();
        EXPECT_EQ(describe(changesSince(before)), c.rects);
        EXPECT_EQ(platform::shownPageVersion() == before, c.rects.empty());
        EXPECT_EQ(hookCalls, c.what.find("texts") == std::string::npos ? 1 : 2)
            << "the window side hears of every frame, one that changed nothing too";
        TearDown();
    }
}

// The cells a frame copies are told to the window joined where they touch; the joined
// rectangles must cover those cells and nothing else, or a window that copies only them keeps a
// stale cell (or copies more than changed). Cells are given as a frame gives them, row by row.
TEST_F(ShownPageChangesTest, JoinedRectanglesCoverTheChangedCellsAndNothingElse) {
    struct Cell {
        int column, row;
    };
    struct Case {
        std::string what;
        std::vector<Cell> cells;
    };
    std::vector<Cell> fullRow;
    for (int column = 0; column < 20; ++column) {
        fullRow.push_back({column, 3});
    }
    std::vector<Cell> fullRowAndOneBelow = fullRow;
    fullRowAndOneBelow.push_back({7, 4});
    const Case cases[] = {
        {"a cell alone", {{5, 4}}},
        {"a block of the same width", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"a wider row above a narrower one", {{1, 1}, {2, 1}, {1, 2}}},
        {"a narrower row above a wider one", {{1, 1}, {1, 2}, {2, 2}}},
        {"rows of the same width in offset columns", {{1, 1}, {2, 1}, {2, 2}, {3, 2}}},
        {"a column of cells", {{4, 0}, {4, 1}, {4, 2}, {4, 12}}},
        {"cells apart in one row", {{1, 1}, {3, 1}}},
        {"a cell under the right end of a pair", {{1, 5}, {2, 5}, {2, 6}}},
        {"a full row", fullRow},
        {"a full row and a cell under it", fullRowAndOneBelow},
        {"three rows each narrower", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}},
    };
    constexpr Pixel drawn = 0xFF123456;
    constexpr Pixel shown = 0xFF654321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setPages(1, 0);
        platform::fillRect(0, 0, 639, 479, drawn);
        platform::setPages(0, 0);
        platform::fillRect(0, 0, 639, 479, shown);
        std::vector<bool> changed(pagePixelCount, false);
        std::vector<platform::Rect> rects;
        for (const Cell& cell : c.cells) {
            rects.push_back({cell.column * 32, cell.row * 32, 32, 32});
            for (int y = cell.row * 32; y < cell.row * 32 + 32; ++y) {
                for (int x = cell.column * 32; x < cell.column * 32 + 32; ++x) {
                    changed[size_t(y) * 640 + size_t(x)] = true;
                }
            }
        }
        uint64_t before = platform::shownPageVersion();
        platform::setPages(1, 0);
        platform::copyPageRects(rects.data(), int(rects.size()));
        platform::setPages(0, 0);
        std::vector<platform::Rect> told = changesSince(before);
        std::vector<bool> covered(pagePixelCount, false);
        for (const platform::Rect& r : told) {
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, 480); ++y) {
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, 640); ++x) {
                    covered[size_t(y) * 640 + size_t(x)] = true;
                }
            }
        }
        auto differ = std::mismatch(changed.begin(), changed.end(), covered.begin());
        EXPECT_TRUE(differ.first == changed.end())
            << "told " << describe(told) << "; first pixel told wrongly at x "
            << (differ.first - changed.begin()) % 640 << ", y "
            << (differ.first - changed.begin()) / 640;
        const Pixel* page = platform::pagePixels(0);
        int wrong = 0;
        for (int i = 0; i < pagePixelCount; ++i) {
            wrong += page[i] != (changed[size_t(i)] ? drawn : shown);
        }
        EXPECT_EQ(wrong, 0) << "pixels of page 0 other than the copy made them";
    }
}

TEST_F(ShownPageChangesTest, TooManyChangesOrRectanglesComeBackAsABoundingBoxOrTheWholePage) {
    uint64_t before = platform::shownPageVersion();
    std::vector<platform::Rect> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back({10 + 8 * i, 30 + i, 4, 4});
    }
    platform::setPages(1, 0);
    platform::copyPageRects(many.data(), int(many.size()));
    platform::setPages(0, 0);
    EXPECT_EQ(describe(changesSince(before)), "(10,30 316x43)");

    before = platform::shownPageVersion();
    for (int i = 0; i < 16; ++i) {
        platform::fillRect(i, 0, i, 0, platform::white);
    }
    EXPECT_EQ(changesSince(before).size(), 16u) << "sixteen changes back are still known";
    platform::fillRect(0, 1, 0, 1, platform::white);
    EXPECT_EQ(describe(changesSince(before)), "(0,0 640x480)");
    EXPECT_EQ(describe(changesSince(platform::shownPageVersion() - 1)), "(0,1 1x1)");
}

}  // namespace
