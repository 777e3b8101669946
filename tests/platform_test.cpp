// The in-memory platform as the game relies on it: pages, text, fills, keyed pictures, the key
// queue, the clock stand-in and the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "bmp_writer.h"
#include "harness.h"
#include "platform/testing.h"

using namespace harness;

namespace {

// Cases built on this fixture begin from the harness's reset, which leaves a screen open, so they
// can draw at once. The plain TEST cases further down skip it and set up what they need
// themselves.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
};

TEST_F(PlatformTest, ScreenOpensBlackWithPageZeroShownAndRefusesOtherModes) {
    // The fixture has opened a screen already, so it is taken away first. Each mode then refused
    // departs from the accepted one in one respect: the size, then the third value, then the
    // fourth.
    platform::resetPlatform();
    EXPECT_NE(platform::openScreen({800, 600, 32, 2}), 0);
    EXPECT_NE(platform::openScreen({640, 480, 16, 2}), 0);
    EXPECT_NE(platform::openScreen({640, 480, 32, 1}), 0);
    EXPECT_EQ(platform::openScreen(), 0);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(platform::pagePixels(page)[0], platform::black);
        // The last pixel of a page is index 307199, so the first and last together catch a page
        // cleared only in part.
        EXPECT_EQ(platform::pagePixels(page)[640 * 480 - 1], platform::black);
    }
    platform::fillRect(0, 0, 0, 0, platform::white);
    EXPECT_EQ(pixel(0, 0), platform::white) << "page 0 is drawn on after opening";
}

TEST_F(PlatformTest, PrintedLinesStandOneUnderTheOtherWhiteOnBlack) {
    // A colour that is neither black nor white shows which pixels the printing touched: a printed
    // cell has its background painted black, while the page around it keeps this colour.
    platform::fillRect(0, 0, 639, 479, 0xFF123456);
    platform::printLine("|");
    // The leading space moves the same glyph one cell of 8 pixels to the right, and the second
    // line sits 8 rows lower. The bar of line one at x 0 to 7, y 0 to 7 must therefore turn up
    // again at x 8 to 15, y 8 to 15.
    platform::printLine(" |");
    int lit = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            lit += pixel(x, y) == platform::white;
            EXPECT_TRUE(pixel(x, y) == platform::white || pixel(x, y) == platform::black);
            EXPECT_EQ(pixel(x, 8 + y), platform::black) << "the leading space is a cell of its own";
        }
    }
    EXPECT_GT(lit, 0);
    for (int y = 8; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(pixel(x + 8, y), pixel(x, y - 8));
        }
    }
    EXPECT_EQ(pixel(20, 20), 0xFF123456u) << "nothing beyond the printed cells";
}

TEST_F(PlatformTest, DrawnTextLeavesTheBackgroundBetweenGlyphPixels) {
    platform::fillRect(0, 0, 639, 479, 0xFF123456);
    platform::drawText(20, 20, "O");
    std::set<Pixel> seen;
    for (int y = 20; y < 28; ++y) {
        for (int x = 20; x < 28; ++x) {
            seen.insert(pixel(x, y));
        }
    }
    // Comparing the whole set proves three things at once: some glyph pixels are white, some
    // background stays, and no black cell is painted as printLine would do.
    EXPECT_EQ(seen, (std::set<Pixel>{0xFF123456, platform::white}));
}

TEST_F(PlatformTest, FillIncludesBothCornersInEitherOrderAndClips) {
    // The corners come bottom right first. Both count as filled, so x 10 to 12 and y 7 to 9 turn
    // white, 3 by 3 pixels, and the neighbours at x 13 and y 10 stay black.
    platform::fillRect(12, 9, 10, 7, platform::white);
    EXPECT_EQ(pixel(10, 7), platform::white);
    EXPECT_EQ(pixel(12, 9), platform::white);
    EXPECT_EQ(pixel(13, 9), platform::black);
    EXPECT_EQ(pixel(12, 10), platform::black);
    platform::fillRect(630, 470, 5000, 5000, platform::white);
    EXPECT_EQ(pixel(639, 479), platform::white);
}

TEST_F(PlatformTest, PicturesStartKeyColouredAndDrawClippedWithoutTheKey) {
    DataFolder folder;
    // All key colour but for two opposite corners, each in its own colour, so a picture that is
    // shifted, flipped or drawn with its key shows up in a few pixel checks.
    std::vector<Pixel> art = solidPicture(platform::keyColour);
    art[0] = 0xFF00FF00;             // top-left corner
    art[31 * 32 + 31] = 0xFF0000FF;  // bottom-right corner
    folder.picture("pic.bmp", art);
    Image image = platform::createImage(32, 32);
    ASSERT_NE(image.id, 0);
    EXPECT_EQ(platform::imagePixels(image)[100], platform::keyColour);
    EXPECT_EQ(platform::loadBmp("Data\\pic.bmp", image), 0);

    platform::drawImage(image, 10, 20);
    EXPECT_EQ(pixel(10, 20), 0xFF00FF00u);
    // The far corner lands at 10 + 31 and 20 + 31. The two checks after it fall on keyed pixels,
    // where the page has to show through.
    EXPECT_EQ(pixel(41, 51), 0xFF0000FFu);
    EXPECT_EQ(pixel(15, 25), platform::black);
    EXPECT_EQ(pixel(11, 20), platform::black);

    platform::drawImage(image, -31, -31);  // only the bottom-right pixel lands on the page
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
    platform::drawImage(image, 639, 479);
    EXPECT_EQ(pixel(639, 479), 0xFF00FF00u);
    // A picture wholly off the page still counts as drawn and returns 0; only the empty handle
    // gives an error.
    EXPECT_EQ(platform::drawImage(image, 640, 0), 0);
    EXPECT_EQ(platform::drawImage(Image{}, 0, 0), -1);

    platform::releaseImage(image);
    // Releasing the same handle twice must be harmless, and the count must end at 0 rather than
    // below it.
    platform::releaseImage(image);
    EXPECT_EQ(platform::liveImageCount(), 0);
    // The first drawing left green at 10, 20, so the page is cleared before checking that the
    // released handle draws nothing there.
    platform::fillRect(0, 0, 639, 479, platform::black);
    platform::drawImage(image, 10, 20);
    EXPECT_EQ(pixel(10, 20), platform::black) << "a released handle draws nothing";
}

// Pictures with an alpha channel (32 bits, version 4 and 5 headers): the key colour is left out
// whatever its alpha, and the alpha of other pixels does not hide them.
TEST_F(PlatformTest, TheKeyColourIsLeftOutWhateverItsAlpha) {
    constexpr Pixel page = 0xFF0A0B0C;
    constexpr Pixel green = 0xFF20C040;
    struct Spot {
        // Column within row 1 of the picture, the row all the spots share.
        int x;
        Pixel stored;  // as the file holds it: alpha, red, green, blue
        Pixel shown;   // on the page, without alpha
    };
    // Four spots carry the key's red, green and blue under different alphas and must vanish.
    // 0x80FF00FE and 0x7FFE00FF miss the key by one step in one channel and must show, as must
    // 0x00123456 despite its alpha of 0. Column 0 is an ordinary pixel for comparison.
    const Spot spots[] = {
        {1, 0x00FF00FF, page},       {2, 0x80FF00FF, page},       {3, 0xFFFF00FF, page},
        {4, 0x01FF00FF, page},       {5, 0x00123456, 0xFF123456}, {6, 0x80FF00FE, 0xFFFF00FE},
        {7, 0x7FFE00FF, 0xFFFE00FF}, {0, green, green},
    };
    for (uint32_t headerSize : {108u, 124u}) {
        SCOPED_TRACE(headerSize);
        std::vector<uint32_t> values(32 * 32, green);
        for (const Spot& spot : spots) {
            // Row 1 begins at index 32. With the picture drawn at 100, 200, the spot of column 5
            // is stored at index 37 and read back from the page at 105, 201.
            values[32 + spot.x] = spot.stored;
        }
        // The four masks put red, green, blue and alpha where Spot::stored has them, so the values
        // go into the file as written in the table.
        bmptest::BmpForm form{32, 32,    32, headerSize,
                              3,  false, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
        DataFolder folder;
        writeFile(folder.path() / "alpha.bmp", bmptest::bmpFile(form, values));
        Image image = platform::createImage(32, 32);
        ASSERT_EQ(platform::loadBmp("Data\\alpha.bmp", image), 0);
        EXPECT_EQ(platform::imagePixels(image)[32 + 1], 0x00FF00FFu) << "the alpha is kept";
        platform::fillRect(0, 0, 639, 479, page);
        platform::drawImage(image, 100, 200);
        for (const Spot& spot : spots) {
            EXPECT_EQ(rgb(100 + spot.x, 201), spot.shown & 0xFFFFFF) << std::hex << spot.stored;
        }
        // The second header size starts from a fresh platform. The screen has to be opened again,
        // since createImage gives no picture without one.
        platform::resetPlatform();
        platform::openScreen();
    }
}

TEST_F(PlatformTest, NoPicturesWithoutAScreen) {
    platform::resetPlatform();
    EXPECT_EQ(platform::createImage(32, 32).id, 0);
    // With a screen open again, the next refusal can only come from the width of 0.
    resetAll();
    EXPECT_EQ(platform::createImage(0, 32).id, 0);
}

TEST_F(PlatformTest, CopyPutsTheDrawingPageWholeOntoTheShownPage) {
    platform::setPages(1, 0);
    platform::fillRect(0, 0, 639, 479, platform::white);
    EXPECT_EQ(pixel(0, 0), platform::black) << "drawing on page 1 does not show";
    // Taken after the fill, so that the rise in the version is owed to the copy alone.
    uint64_t before = platform::shownPageVersion();
    platform::copyPage();
    EXPECT_GT(platform::shownPageVersion(), before);
    EXPECT_EQ(pixel(0, 0), platform::white);
    EXPECT_EQ(pixel(639, 479), platform::white);
}

// Stacks drawn in one pass against the same stacks drawn and copied one after another, from the
// same noisy pages: both pages must come out the same, with and without the wider moves.
TEST_F(PlatformTest, StacksDrawnInOnePassLeaveThePagesOfStackAfterStack) {
    std::mt19937 random(11);
    // About one pixel in three is keyed unless the picture is opaque, so lower pictures show
    // through upper ones in scattered places. The fixed seed repeats the same art on each run.
    auto picture = [&](int width, int height, bool opaque) {
        std::vector<Pixel> pixels(size_t(width) * height);
        for (Pixel& p : pixels) {
            bool keyed = !opaque && random() % 3 == 0;
            p = keyed ? platform::keyColour : 0xFF000000 | (random() & 0xFFFFFF);
        }
        return pixels;
    };
    DataFolder folder;
    struct Made {
        const char* name;
        int width, height;
        bool opaque = false;  // no pixel of the key colour
    };
    const Made made[] = {{"a.bmp", 32, 32},       {"b.bmp", 32, 32},       {"c.bmp", 40, 24},
                         {"d.bmp", 8, 8},         {"e.bmp", 17, 32},       {"f.bmp", 32, 20},
                         {"g.bmp", 32, 32, true}, {"h.bmp", 32, 32, true}, {"i.bmp", 32, 20, true},
                         {"j.bmp", 17, 32, true}};
    std::vector<Image> images;
    for (const Made& m : made) {
        folder.picture(m.name, picture(m.width, m.height, m.opaque), m.width, m.height);
        images.push_back(platform::createImage(m.width, m.height));
        ASSERT_EQ(platform::loadBmp(std::string("data\\") + m.name, images.back()), 0);
    }
    Image a = images[0], b = images[1], wide = images[2], small = images[3], narrow = images[4],
          low = images[5], solid = images[6], solid2 = images[7], solidLow = images[8],
          solidNarrow = images[9], stale = platform::createImage(32, 32);
    // Its handle is kept after the release, to stand in a stack among live pictures and draw
    // nothing.
    platform::releaseImage(stale);
    using Stacks = std::vector<platform::PictureStack>;
    // The list must fit into PictureStack::capacity, as the copy into the fixed array does not
    // check it.
    auto stack = [](platform::Rect area, std::vector<Image> drawn) {
        platform::PictureStack s;
        s.area = area;
        s.count = int(drawn.size());
        std::copy(drawn.begin(), drawn.end(), s.images);
        return s;
    };
    struct Case {
        const char* what;
        Stacks stacks;
        bool onePage = false;  // drawn with page 0 both drawn on and shown
    };
    // Each case bends one condition a combined pass might rely on: alignment, full cover, areas
    // that keep apart or lie on the page, pictures no larger than their area. In the taller
    // picture's case, b has 32 rows in an area of 16, so its rows 16 to 31 reach the drawing page
    // but are not copied to the shown one.
    const Case cases[] = {
        {"two bands of cells, pictures repeated and over one another",
         {stack({0, 0, 32, 32}, {a}), stack({32, 0, 32, 32}, {a, b, a}),
          stack({96, 0, 32, 32}, {b, b}), stack({0, 32, 32, 32}, {b, a}),
          stack({608, 448, 32, 32}, {a, b})}},
        {"pictures smaller than their areas, of other widths, stale and empty handles",
         {stack({10, 5, 48, 32}, {wide, small}), stack({58, 5, 17, 32}, {narrow}),
          stack({75, 5, 32, 32}, {stale, Image{}, low, small}), stack({200, 300, 32, 32}, {})}},
        {"opaque pictures over and under others, some not covering their areas",
         {stack({0, 64, 32, 32}, {a, solid, b}), stack({32, 64, 32, 32}, {solid}),
          stack({64, 64, 32, 32}, {b, solidLow, a}), stack({96, 64, 32, 32}, {solid, b, solid2}),
          stack({128, 64, 48, 32}, {a, solid}),
          stack({0, 96, 17, 32}, {narrow, solidNarrow, small}),
          stack({17, 96, 32, 32}, {b, solid, small})}},
        {"cells of 32 pixels off the 8-pixel grid, beside cells on it",
         {stack({4, 200, 32, 32}, {a, b}), stack({36, 200, 32, 32}, {solid, a}),
          stack({96, 200, 32, 32}, {b})}},
        {"areas over one another in a band",
         {stack({0, 0, 48, 32}, {wide}), stack({20, 0, 32, 32}, {a, small})}},
        {"a picture taller than its area",
         {stack({0, 0, 32, 32}, {a}), stack({32, 0, 32, 16}, {b}), stack({64, 0, 32, 32}, {b})}},
        {"a picture wider than its area, at the page's edge",
         {stack({0, 40, 32, 32}, {b}), stack({608, 40, 32, 32}, {wide})}},
        {"an area off the page", {stack({620, 100, 32, 32}, {a}), stack({-8, 100, 32, 32}, {b})}},
        {"a count past the capacity",
         {stack({0, 0, 32, 32}, {a}),
          [&] {
              platform::PictureStack s = stack({64, 0, 32, 32}, {b});
              s.count = 99;
              return s;
          }()}},
        {"the drawing page is the shown page", {stack({0, 0, 32, 32}, {a, b})}, true},
    };
    // Thirty stripes of 16 rows on each page. One generator runs on across both, so the pages
    // differ from each other, while the same seed brings back the same start for both ways of
    // drawing. It ends with page 0 as the drawing page, so callers set the pages again.
    auto noise = [](uint32_t seed) {
        std::mt19937 fill(seed);
        for (int page = 1; page >= 0; --page) {
            platform::setPages(page, 0);
            for (int y = 0; y < 480; y += 16) {
                platform::fillRect(0, y, 639, y + 15, 0xFF000000 | (fill() & 0xFFFFFF));
            }
        }
    };
    // Page 0 comes first and page 1 after it, which lets the failure message turn an index into a
    // page and an offset: 307205 is offset 5 of page 1.
    auto pages = [] {
        std::vector<Pixel> both(platform::pagePixels(0), platform::pagePixels(0) + 640 * 480);
        both.insert(both.end(), platform::pagePixels(1), platform::pagePixels(1) + 640 * 480);
        return both;
    };
    for (bool wideMoves : {true, false}) {
        platform::limitMoves(wideMoves ? 32 : 16);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wideMoves ? "" : ", without the wider moves"));
            int drawPage = c.onePage ? 0 : 1;
            noise(5);
            platform::setPages(drawPage, 0);
            // The reference result. Each stack is drawn in list order and its area copied before
            // the next begins, which matters where areas overlap. Drawing is not cut to the area,
            // only the copy is.
            for (const platform::PictureStack& s : c.stacks) {
                // The bound keeps the count of 99 from reading past the array; drawStacksAndCopy
                // has to stop at the same place.
                for (int i = 0; i < std::min(s.count, platform::PictureStack::capacity); ++i) {
                    platform::drawImage(s.images[i], s.area.x, s.area.y);
                }
                platform::copyPageRects(&s.area, 1);
            }
            std::vector<Pixel> expected = pages();
            noise(5);
            platform::setPages(drawPage, 0);
            uint64_t before = platform::shownPageVersion();
            platform::drawStacksAndCopy(c.stacks.data(), int(c.stacks.size()));
            EXPECT_GT(platform::shownPageVersion(), before);
            std::vector<Pixel> got = pages();
            auto first = std::mismatch(expected.begin(), expected.end(), got.begin());
            EXPECT_TRUE(first.first == expected.end())
                << "page " << (first.first - expected.begin()) / (640 * 480) << " differs first at "
                << (first.first - expected.begin()) % (640 * 480);
        }
    }
    platform::limitMoves(32);
    platform::setPages(0, 0);
}

// Tests narrow the moves to reach the paths of other processors; a reset gives back the
// processor's own, so that a case that stopped halfway leaves no narrow moves to the next.
TEST(WidestMoves, ALimitNarrowsThemAndAResetGivesBackTheProcessorsOwn) {
    int own = platform::widestMoves();
    EXPECT_TRUE(own == 32 || own == 16 || own == 8) << own;
    platform::limitMoves(8);
    EXPECT_EQ(platform::widestMoves(), 8);
    platform::limitMoves(16);
    // A limit replaces the one before, so 16 after 8 widens the moves again, but it cannot exceed
    // what the processor has: where that is 8, the answer stays 8.
    EXPECT_EQ(platform::widestMoves(), std::min(own, 16));
    platform::resetPlatform();
    EXPECT_EQ(platform::widestMoves(), own);
}

TEST_F(PlatformTest, KeyQueueHoldsFifteenAndPushesOutTheOldest) {
    // Seventeen keys, a to q, go into fifteen places, so a and b are lost and c to q come out in
    // order. The read after those fifteen finds the queue empty.
    for (int i = 0; i < 17; ++i) {
        platform::postKey(std::string(1, char('a' + i)));
    }
    EXPECT_EQ(platform::readKey(), "c");
    for (int i = 1; i < 15; ++i) {
        EXPECT_EQ(platform::readKey(), std::string(1, char('c' + i)));
    }
    EXPECT_EQ(platform::readKey(), "");
}

TEST_F(PlatformTest, HeldKeysAndMouseReadBackAsSet) {
    EXPECT_FALSE(platform::keyHeld(platform::scanEscape));
    platform::setKeyHeld(platform::scanEscape, true);
    EXPECT_TRUE(platform::keyHeld(platform::scanEscape));
    platform::releaseAllKeys();
    EXPECT_FALSE(platform::keyHeld(platform::scanEscape));
    // Codes outside the range of keys read as not held.
    EXPECT_FALSE(platform::keyHeld(-1));
    EXPECT_FALSE(platform::keyHeld(100000));
    EXPECT_EQ(platform::readMouse().buttons, -1) << "no window is active at start";
    platform::setMouse({3, 4, 2});
    EXPECT_EQ(platform::readMouse().x, 3);
    EXPECT_EQ(platform::readMouse().buttons, 2);
}

TEST_F(PlatformTest, VirtualClockMovesOnlyOnWaitsAndPauses) {
    EXPECT_EQ(platform::clockSeconds(), 0.0);
    // The second reading shows that asking for the time does not move it.
    EXPECT_EQ(platform::clockSeconds(), 0.0);
    platform::waitUntil(0.5);
    EXPECT_EQ(platform::clockSeconds(), 0.5);
    platform::waitUntil(0.25);
    EXPECT_EQ(platform::clockSeconds(), 0.5) << "a deadline passed already waits no more";
    platform::pause(0.002);
    EXPECT_DOUBLE_EQ(platform::clockSeconds(), 0.502);
}

// A wait late by a millisecond made 1.4 % of frames slow, so lateness is bounded too: by the
// smallest over short waits, which a loaded machine leaves small even when it makes many of
// them late. A machine busier than its cores (the test command runs a test a core) can make
// twenty in a row late, so the waits go on, up to 200, until one is on time; a wait that is
// always late fails all of them.
TEST(RealClock, WaitReturnsAtOrJustAfterItsDeadline) {
    // Only the platform is reset here, as the fixture's reset would leave the virtual clock, which
    // moves only on waits and pauses and could show no lateness.
    platform::resetPlatform();
    double smallestLateness = 1;
    for (int i = 0; i < 200 && (i < 20 || smallestLateness >= 0.0005); ++i) {
        double deadline = platform::clockSeconds() + 0.002;
        platform::waitUntil(deadline);
        double end = platform::clockSeconds();
        // Returning early is a failure in every round; only lateness is judged by the best one.
        EXPECT_GE(end, deadline);
        smallestLateness = std::min(smallestLateness, end - deadline);
    }
    EXPECT_LT(smallestLateness, 0.0005);
}

TEST(Random, OutputsStayInFifteenBitsAndFollowTheSeed) {
    platform::seedRandom(12345);
    std::vector<int> first;
    std::set<int> distinct;
    for (int i = 0; i < 1000; ++i) {
        int value = platform::nextRandom();
        ASSERT_GE(value, 0);
        // Staying at or below 32767 matters to users that scale the output: 5 * 32767 / 32768 is
        // just under 5, so its floor is at most 4.
        ASSERT_LE(value, 32767);
        first.push_back(value);
        distinct.insert(value);
    }
    // A thousand even draws from 32768 values would give about 985 different ones, so 900 leaves
    // room for chance yet fails a generator stuck in a short cycle.
    EXPECT_GT(distinct.size(), 900u);
    platform::seedRandom(12345);
    for (int value : first) {
        ASSERT_EQ(platform::nextRandom(), value);
    }
}

TEST(WindowTitle, IsTheProgramNameWithoutFolderAndExtension) {
    struct Case {
        const char* path;
        const char* title;
    };
    // Both kinds of slash end a folder, and only the last extension goes, so my.game.exe keeps its
    // first dot while my.game becomes my. A dot at the very start of the name does not begin an
    // extension.
    for (const Case& c : {Case{"/usr/games/game", "game"}, Case{"game.exe", "game"},
                          Case{"./my.game.exe", "my.game"}, Case{"my.game", "my"},
                          Case{"C:\\games\\game.exe", "game"}, Case{"/x/.hidden", ".hidden"}}) {
        EXPECT_EQ(platform::titleFromProgramPath(c.path), c.title) << c.path;
    }
}

}  // namespace
