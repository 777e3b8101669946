// Loading the pictures: which file fills which slot, what a missing file leaves, the loading
// line, and the release at the end that lets go of each picture once.
#include "world/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "world/loaders.h"

using namespace harness;

namespace {

constexpr Pixel rgbMask = 0x00FFFFFF;

// A colour no other file in the folder has, so a slot's colour names the file it came from.
Pixel colourOf(int fileNumber) {
    uint32_t n = uint32_t(fileNumber);
    return 0xFF000000 | (10 + 5 * n) << 16 | (200 - 3 * n) << 8 | 77;
}

void expectFilledWith(Image image, Pixel colour, const std::string& what) {
    const Pixel* pixels = platform::imagePixels(image);
    ASSERT_NE(pixels, nullptr) << what << " holds no picture";
    EXPECT_EQ(pixels[0] & rgbMask, colour & rgbMask) << what << ", top left";
    EXPECT_EQ(pixels[32 * 32 - 1] & rgbMask, colour & rgbMask) << what << ", bottom right";
}

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    // Everything as start-up loads it, from a kind file of `kinds` records.
    void loadEverything(int kinds) {
        data.kinds(kinds);
        loadWorld();
    }

    DataFolder data;
};

TEST_F(PicturesTest, EachFileFillsItsOwnSlot) {
    // Numbers 0 to 10 the kind files, 20 to 30 the tile files (t10 included, which no slot
    // takes), 40 the player.
    for (int n = 0; n <= 10; ++n) {
        data.picture(std::to_string(n) + ".bmp", colourOf(n));
        data.picture(numbered("t", n) + ".bmp", colourOf(20 + n));
    }
    data.picture("guy.bmp", colourOf(40));

    loadEverything(kindSlots);

    for (int k = 0; k < kindSlots; ++k) {
        expectFilledWith(enemyTypes[k].image, colourOf(k), numbered("kind ", k));
    }
    for (int n = 0; n < 10; ++n) {
        expectFilledWith(tileImages[n], colourOf(20 + n), numbered("tile ", n));
    }
    expectFilledWith(playerImage, colourOf(40), "player");
    EXPECT_EQ(tileImages[10].id, 0) << "slot 10 never gets a picture";
    EXPECT_EQ(platform::liveImageCount(), kindSlots + 10 + 1);
}

TEST_F(PicturesTest, KindsOutsideTheTableGetNoPicture) {
    data.picture("11.bmp", colourOf(11));
    loadKindImage(11);
    loadKindImage(-1);
    EXPECT_EQ(platform::liveImageCount(), 0);
}

TEST_F(PicturesTest, AMissingFileLeavesAPictureAllKeyColour) {
    data.picture("t3.bmp", colourOf(3));
    loadEverything(2);

    expectFilledWith(tileImages[3], colourOf(3), "tile 3");
    for (Image image :
         {tileImages[0], tileImages[9], enemyTypes[0].image, enemyTypes[1].image, playerImage}) {
        const Pixel* pixels = platform::imagePixels(image);
        ASSERT_NE(pixels, nullptr) << "the picture is made even without its file";
        int keyed = 0;
        for (int i = 0; i < 32 * 32; ++i) {
            keyed += (pixels[i] & rgbMask) == (platform::keyColour & rgbMask);
        }
        EXPECT_EQ(keyed, 32 * 32);
    }
}

TEST_F(PicturesTest, ReleaseLetsGoOfEveryLoadedPictureAndNothingElse) {
    for (int kinds : {0, 3, kindSlots}) {
        SCOPED_TRACE(numbered("kinds ", kinds));
        resetAll();
        // Pictures the loaders never made: one in tile slot 10, which release must not touch,
        // and one held elsewhere.
        Image inSlotTen = platform::createImage(32, 32);
        Image elsewhere = platform::createImage(32, 32);
        tileImages[10] = inSlotTen;
        loadEverything(kinds);
        ASSERT_EQ(platform::liveImageCount(), 2 + kinds + 10 + 1);

        releaseImages();

        EXPECT_EQ(platform::liveImageCount(), 2);
        EXPECT_NE(platform::imagePixels(inSlotTen), nullptr);
        EXPECT_NE(platform::imagePixels(elsewhere), nullptr);
        releaseImages();  // a second call finds nothing left to release
        EXPECT_EQ(platform::liveImageCount(), 2);
    }
}

std::vector<Pixel> topTextRows() {
    const Pixel* page = platform::pagePixels(0);
    return {page, page + 40 * platform::screenWidth};
}

TEST_F(PicturesTest, TheTilesLoadingLineComesUnderTheThreeBefore) {
    const std::vector<std::string> before = {"Loading game...", " - Loading map...",
                                             " - Loading enemies..."};
    for (const auto& line : before) {
        platform::printLine(line);
    }
    loadTileImages();
    std::vector<Pixel> printed = topTextRows();

    resetAll();
    for (const auto& line : before) {
        platform::printLine(line);
    }
    platform::printLine(" - Loading tiles...");
    EXPECT_EQ(printed, topTextRows());

    // The leading space keeps x 0 to 7 black; the dash stands at x 8 to 15 of rows 24 to 31.
    int dashPixels = 0;
    for (int y = 24; y < 32; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(printed[y * 640 + x] & rgbMask, 0u) << x << ", " << y;
        }
        for (int x = 8; x < 16; ++x) {
            dashPixels += printed[y * 640 + x] == platform::white;
        }
    }
    EXPECT_GT(dashPixels, 0);
}

}  // namespace
