// The BMP decoder against files written here, with every expected pixel worked out by hand from
// the format's rules: depths, header forms, masks, row order, placement, early ends, run-length
// data, rejections and headers that claim too much.
#include "platform/bmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_writer.h"
#include "harness.h"

using bmptest::BmpForm;
using bmptest::Bytes;
using platform::Pixel;

namespace {

constexpr Pixel untouched = 0x12345678;  // what the picture holds before decoding
constexpr Pixel keyColour = 0xFFFF00FF;

// A picture (rows of width pixels, one after the other) with guard pixels before and after it,
// so a write outside it shows.
class GuardedPicture {
public:
    GuardedPicture(int width, int height)
        : width_(width), height_(height), pixels_(size_t(width) * height + 2 * guard, untouched) {}

    Pixel* data() { return &pixels_[guard]; }
    Pixel at(int x, int y) const { return pixels_[guard + size_t(y) * width_ + x]; }
    bool decode(const Bytes& file) {
        return platform::decodeBmp(file.data(), file.size(), data(), width_, height_);
    }
    // True when every guard pixel still holds its first value.
    bool guardsIntact() const {
        for (size_t i = 0; i < guard; ++i) {
            if (pixels_[i] != untouched || pixels_[pixels_.size() - 1 - i] != untouched) {
                return false;
            }
        }
        return true;
    }
    bool allUntouched() const {
        for (Pixel p : pixels_) {
            if (p != untouched) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr size_t guard = 64;
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// One stored value and the pixel the rules make of it.
struct Sample {
    uint32_t raw;
    Pixel expected;
};

struct FormCase {
    const char* name;
    int depth;
    uint32_t headerSize;
    uint32_t compression;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> masks;
    std::vector<Sample> samples;  // the first is the key colour wherever the form can hold it
};

std::vector<uint32_t> greys16() {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) {
        palette.push_back(i * 0x111111);
    }
    palette[9] = 0xFF00FF;
    return palette;
}

// Entry i: red i, green 255 - i, blue i / 2; entry 200 the key colour.
std::vector<uint32_t> ramp201() {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 201; ++i) {
        palette.push_back(i << 16 | (255 - i) << 8 | i / 2);
    }
    palette[200] = 0xFF00FF;
    return palette;
}

const std::vector<Sample> twoColours = {{0, keyColour}, {1, 0xFF2080C0}};
const std::vector<Sample> sixteenGreys = {
    {9, keyColour}, {0, 0xFF000000}, {15, 0xFFFFFFFF}, {3, 0xFF333333}};
const std::vector<Sample> rampSamples = {
    {200, keyColour}, {0, 0xFF00FF00}, {128, 0xFF807F40}, {199, 0xFFC73863}};
const std::vector<Sample> rgb555 = {
    {0x7C1F, keyColour}, {0x0421, 0xFF080808}, {0x83E0, 0xFF00FF00}, {0x6318, 0xFFC6C6C6}};
const std::vector<Sample> rgb565 = {
    {0xF81F, keyColour}, {0x07E0, 0xFF00FF00}, {0x0020, 0xFF000400}, {0x8410, 0xFF848284}};
const std::vector<Sample> bgr24 = {
    {0xFF00FF, keyColour}, {0x123456, 0xFF123456}, {0x000000, 0xFF000000}, {0xFFFFFF, 0xFFFFFFFF}};
const std::vector<uint32_t> argbMasks = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};

// clang-format off
const std::vector<FormCase> formCases = {
    {"1 bit, 4-byte palette", 1, 40, 0, {0xFF00FF, 0x2080C0}, {}, twoColours},
    {"1 bit, 3-byte palette", 1, 12, 0, {0xFF00FF, 0x2080C0}, {}, twoColours},
    {"4 bits, 4-byte palette", 4, 40, 0, greys16(), {}, sixteenGreys},
    {"4 bits, 3-byte palette", 4, 12, 0, greys16(), {}, sixteenGreys},
    {"8 bits, 4-byte palette", 8, 40, 0, ramp201(), {}, rampSamples},
    {"8 bits, 3-byte palette", 8, 12, 0, ramp201(), {}, rampSamples},
    {"8 bits, 16-byte header", 8, 16, 0, ramp201(), {}, rampSamples},
    {"8 bits, version 5 header", 8, 124, 0, ramp201(), argbMasks, rampSamples},
    {"16 bits, default 5-5-5", 16, 40, 0, {}, {}, rgb555},
    {"16 bits, 5-5-5 bit fields", 16, 40, 3, {}, {0x7C00, 0x03E0, 0x001F}, rgb555},
    {"16 bits, 5-6-5 bit fields", 16, 40, 3, {}, {0xF800, 0x07E0, 0x001F}, rgb565},
    {"16 bits, 5-6-5 in a 52-byte header", 16, 52, 3, {}, {0xF800, 0x07E0, 0x001F}, rgb565},
    {"16 bits, 5-6-5 in a 56-byte header", 16, 56, 3, {}, {0xF800, 0x07E0, 0x001F, 0}, rgb565},
    {"16 bits, 5-6-5 after a 64-byte header", 16, 64, 3, {}, {0xF800, 0x07E0, 0x001F}, rgb565},
    {"16 bits, OS/2 header", 16, 12, 0, {}, {}, rgb555},
    {"16 bits, version 4 alpha mask unused", 16, 108, 3, {}, {0x7C00, 0x03E0, 0x001F, 0x8000},
     {{0x7C1F, keyColour}, {0x0000, 0xFF000000}, {0x83E0, 0xFF00FF00}}},
    {"16 bits, channels of 3, 2 and 1 bits", 16, 40, 3, {}, {0x0E00, 0x0180, 0x0001},
     {{0x0000, 0xFF000000}, {0x0E01, 0xFFE00080}, {0x0380, 0xFF20C000}}},
    {"24 bits", 24, 40, 0, {}, {}, bgr24},
    {"24 bits, OS/2 header", 24, 12, 0, {}, {}, bgr24},
    {"24 bits, 16-byte header", 24, 16, 0, {}, {}, bgr24},
    {"24 bits, 64-byte header", 24, 64, 0, {}, {}, bgr24},
    {"24 bits, version 5 header, alpha mask unused", 24, 124, 0, {}, argbMasks, bgr24},
    {"24 bits, bit fields in blue-green-red order", 24, 40, 3, {}, {0x0000FF, 0x00FF00, 0xFF0000},
     {{0xFF00FF, keyColour}, {0x563412, 0xFF123456}}},
    {"32 bits, no alpha mask", 32, 40, 0, {}, {},
     {{0x00FF00FF, keyColour}, {0x80123456, 0xFF123456}}},
    {"32 bits, bit fields in a 40-byte header have no alpha", 32, 40, 3, {},
     {0xFF000000, 0x00FF0000, 0x0000FF00}, {{0xFF00FF00, keyColour}, {0x12345680, 0xFF123456}}},
    {"32 bits, version 4 alpha mask", 32, 108, 3, {}, argbMasks,
     {{0xFFFF00FF, keyColour}, {0x00FF00FF, 0x00FF00FF}, {0x80123456, 0x80123456}}},
    {"32 bits, version 4 with alpha mask 0", 32, 108, 3, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0},
     {{0x00FF00FF, keyColour}, {0x80123456, 0xFF123456}}},
    {"32 bits, version 5 masks in red-green-blue-alpha order", 32, 124, 3, {},
     {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
     {{0xFFFF00FF, keyColour}, {0x40563412, 0x40123456}}},
    {"32 bits, version 5 default colours with its alpha mask", 32, 124, 0, {}, argbMasks,
     {{0x7FFF00FF, 0x7FFF00FF}, {0x00123456, 0x00123456}}},
    {"32 bits, 10-bit channels keep their top 8 bits", 32, 40, 3, {},
     {0x3FF00000, 0x000FFC00, 0x000003FF},
     {{0x3FF003FF, keyColour}, {512u << 20 | 129u << 10 | 3u, 0xFF802000}}},
    {"32 bits, masks of all ones and of nothing", 32, 40, 3, {}, {0xFFFFFFFF, 0, 0xFF},
     {{0xFF0000FF, keyColour}, {0x12000034, 0xFF120034}}},
};
// clang-format on

// A 5 x 3 image (odd width, so most depths pad their rows) cycling through the samples.
constexpr int formWidth = 5;
constexpr int formHeight = 3;

uint32_t sampleIndex(int x, int y, size_t count) { return uint32_t((x + y * formWidth) % count); }

Bytes formFile(const FormCase& c, bool topDown) {
    BmpForm form{formWidth,     formHeight, c.depth,   c.headerSize,
                 c.compression, topDown,    c.palette, c.masks};
    std::vector<uint32_t> values;
    for (int y = 0; y < formHeight; ++y) {
        for (int x = 0; x < formWidth; ++x) {
            values.push_back(c.samples[sampleIndex(x, y, c.samples.size())].raw);
        }
    }
    return bmptest::bmpFile(form, values);
}

TEST(BmpDecoding, EveryDepthAndHeaderFormInBothRowOrders) {
    for (const FormCase& c : formCases) {
        // The OS/2 header's height is unsigned, so its rows are always stored bottom row first.
        for (bool topDown : {false, true}) {
            if (topDown && c.headerSize == 12) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) +
                         (topDown ? ", top row first" : ", bottom row first"));
            Bytes file = formFile(c, topDown);
            EXPECT_EQ(platform::bmpRejection(file.data(), file.size()), nullptr);
            GuardedPicture picture(32, 32);
            ASSERT_TRUE(picture.decode(file));
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    Pixel want = x < formWidth && y < formHeight
                                     ? c.samples[sampleIndex(x, y, c.samples.size())].expected
                                     : untouched;
                    ASSERT_EQ(picture.at(x, y), want) << "pixel " << x << "," << y;
                }
            }
            EXPECT_TRUE(picture.guardsIntact());
        }
    }
}

// A pixel that tells where it came from: red the column, green the row.
Pixel positionColour(int x, int y) {
    return 0xFF000000 | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40;
}

Bytes positionFile(int width, int height, int depth, bool topDown) {
    BmpForm form{width, height, depth, 40, 0, topDown, {}, {}};
    std::vector<uint32_t> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            values.push_back(positionColour(x, y) & 0xFFFFFF);
        }
    }
    return bmptest::bmpFile(form, values);
}

TEST(BmpDecoding, FillsTheTopLeftCornerOfThePicture) {
    struct SizeCase {
        int fileWidth, fileHeight, pictureWidth, pictureHeight;
    };
    const SizeCase cases[] = {
        {16, 16, 32, 32},  // the top-left quarter; the rest keeps what it had
        {64, 48, 32, 32},  // the top-left 32 x 32 corner of the image
        {64, 48, 20, 10},  // any picture size: the corner that fits
        {1, 1, 32, 32},
    };
    for (const SizeCase& c : cases) {
        for (int depth : {24, 32}) {
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(std::to_string(c.fileWidth) + "x" + std::to_string(c.fileHeight) +
                             " into " + std::to_string(c.pictureWidth) + "x" +
                             std::to_string(c.pictureHeight) + ", depth " + std::to_string(depth) +
                             (topDown ? ", top down" : ""));
                GuardedPicture picture(c.pictureWidth, c.pictureHeight);
                ASSERT_TRUE(
                    picture.decode(positionFile(c.fileWidth, c.fileHeight, depth, topDown)));
                for (int y = 0; y < c.pictureHeight; ++y) {
                    for (int x = 0; x < c.pictureWidth; ++x) {
                        bool filled = x < c.fileWidth && y < c.fileHeight;
                        ASSERT_EQ(picture.at(x, y), filled ? positionColour(x, y) : untouched)
                            << x << "," << y;
                    }
                }
                EXPECT_TRUE(picture.guardsIntact());
            }
        }
    }
}

TEST(BmpDecoding, DataEndingEarlyKeepsTheWholeRowsReadBeforeIt) {
    // 7 x 6 at 24 bits: 21 pixel bytes and 3 padding bytes a row.
    constexpr int rowBytes = 24;
    struct CutCase {
        const char* name;
        int bytesOfPixelData;
        int fileRowsKept;
    };
    const CutCase cases[] = {
        {"two rows and part of a third", 2 * rowBytes + 10, 2},
        {"the last row without its padding", 5 * rowBytes + 21, 6},
        {"the last row one pixel byte short", 5 * rowBytes + 20, 5},
        {"no pixel data at all", 0, 0},
    };
    for (const CutCase& c : cases) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (topDown ? ", top down" : ", bottom up"));
            Bytes file = positionFile(7, 6, 24, topDown);
            uint32_t pixelOffset = file[10] | file[11] << 8;
            file.resize(pixelOffset + c.bytesOfPixelData);
            GuardedPicture picture(32, 32);
            ASSERT_TRUE(picture.decode(file)) << "a file cut short still passes the header checks";
            for (int y = 0; y < 6; ++y) {
                int fileRow = topDown ? y : 5 - y;
                bool kept = fileRow < c.fileRowsKept;
                for (int x = 0; x < 7; ++x) {
                    ASSERT_EQ(picture.at(x, y), kept ? positionColour(x, y) : untouched)
                        << x << "," << y;
                }
            }
            EXPECT_TRUE(picture.guardsIntact());
        }
    }
}

// A valid 24-bit file with one field changed.
struct Rejected {
    const char* expected;
    Bytes file;
};

Bytes changed(size_t at, uint32_t value, int width = 2) {
    Bytes file = positionFile(4, 3, 24, false);
    if (width == 2) {
        bmptest::putU16(file, at, value);
    } else {
        bmptest::putU32(file, at, value);
    }
    return file;
}

Bytes runLengthHeader(int depth, uint32_t compression, bool topDown) {
    BmpForm form{4, 3, depth, 40, compression, topDown, {0x000000, 0xFFFFFF}, {}};
    return bmptest::bmpWithData(form, {0, 1});
}

TEST(BmpDecoding, RejectsBadHeadersAndLeavesThePictureAlone) {
    Bytes masksMissing = bmptest::bmpWithData({4, 3, 16, 40, 3, false, {}, {}}, {});
    const Rejected cases[] = {
        {"not a BMP file (signature)", changed(0, 'B' | 'N' << 8)},
        {"not a BMP file (signature)", {}},
        {"not a BMP file (signature)", {'B'}},
        {"header cut short", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}},
        {"header cut short", changed(14, 124, 4)},
        {"header cut short", changed(14, 0xFFFFFFF0, 4)},
        {"unsupported header size 14", changed(14, 14, 4)},
        {"unsupported header size 0", changed(14, 0, 4)},
        {"planes is 2", changed(26, 2)},
        {"width 0", changed(18, 0, 4)},
        {"width -4", changed(18, uint32_t(-4), 4)},
        {"height 0", changed(22, 0, 4)},
        {"compression 4", changed(30, 4, 4)},
        {"compression 4294967295", changed(30, 0xFFFFFFFF, 4)},
        {"top-down rows with RLE", runLengthHeader(8, 1, true)},
        {"top-down rows with RLE", runLengthHeader(4, 2, true)},
        {"RLE8 with depth 4", runLengthHeader(4, 1, false)},
        {"RLE4 with depth 8", runLengthHeader(8, 2, false)},
        {"depth 33", changed(28, 33)},
        {"depth 2", changed(28, 2)},
        {"depth 0", changed(28, 0)},
        {"bit masks cut short", masksMissing},
        // With a palette, compression 3 is Huffman coding (in the 64-byte header), not masks.
        {"bit masks with depth 1",
         bmptest::bmpFile({4, 3, 1, 64, 3, false, {0, 0xFFFFFF}, {}}, std::vector<uint32_t>(12))},
        {"bit masks with depth 4",
         bmptest::bmpFile({4, 3, 4, 40, 3, false, {0, 0xFFFFFF}, {}}, std::vector<uint32_t>(12))},
        {"bit masks with depth 8",
         bmptest::bmpFile({4, 3, 8, 40, 3, false, {0, 0xFFFFFF}, {}}, std::vector<uint32_t>(12))},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.expected);
        const char* why = platform::bmpRejection(c.file.data(), c.file.size());
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, c.expected);
        GuardedPicture picture(32, 32);
        EXPECT_FALSE(picture.decode(c.file));
        EXPECT_TRUE(picture.allUntouched());
    }
    EXPECT_FALSE(platform::decodeBmp(nullptr, 0, nullptr, 0, 0));
}

TEST(BmpDecoding, AcceptsWhatTheChecksAllow) {
    const Bytes cases[] = {
        changed(26, 0),                // planes 0
        changed(22, uint32_t(-3), 4),  // top row first
        runLengthHeader(8, 1, false),  // run-length data bottom row first
        changed(10, 0xFFFFFFFF, 4),    // pixel data past the end
    };
    for (const Bytes& file : cases) {
        EXPECT_EQ(platform::bmpRejection(file.data(), file.size()), nullptr);
        GuardedPicture picture(32, 32);
        EXPECT_TRUE(picture.decode(file));
        EXPECT_TRUE(picture.guardsIntact());
    }
}

TEST(BmpDecoding, PaletteSizeComesFromThePixelDataOffsetAndMissingEntriesAreBlack) {
    // Three entries stored, a colour-count field claiming one: the offset decides.
    BmpForm form{4, 1, 8, 40, 0, false, {0xFF00FF, 0x102030, 0x405060}, {}};
    Bytes file = bmptest::bmpFile(form, {0, 1, 2, 3});
    bmptest::putU32(file, 46, 1);
    GuardedPicture picture(32, 32);
    ASSERT_TRUE(picture.decode(file));
    EXPECT_EQ(picture.at(0, 0), keyColour);
    EXPECT_EQ(picture.at(1, 0), 0xFF102030u);
    EXPECT_EQ(picture.at(2, 0), 0xFF405060u);
    EXPECT_EQ(picture.at(3, 0), 0xFF000000u) << "an index past the stored palette";

    // The same bytes with the offset moved back by one entry: the palette ends after two, and
    // the pixel data starts with the third entry's bytes (0x60, 0x50, 0x40, 0).
    bmptest::putU32(file, 10, file[10] - 4);
    GuardedPicture shorter(32, 32);
    ASSERT_TRUE(shorter.decode(file));
    EXPECT_EQ(shorter.at(0, 0), 0xFF000000u);
    EXPECT_EQ(shorter.at(3, 0), keyColour);

    // A 1-bit OS/2 file with one 3-byte entry stored.
    BmpForm os2{8, 1, 1, 12, 0, false, {0x0A0B0C}, {}};
    GuardedPicture single(32, 32);
    ASSERT_TRUE(single.decode(bmptest::bmpFile(os2, {0, 1, 0, 0, 0, 0, 0, 1})));
    EXPECT_EQ(single.at(0, 0), 0xFF0A0B0Cu);
    EXPECT_EQ(single.at(1, 0), 0xFF000000u);
    EXPECT_EQ(single.at(7, 0), 0xFF000000u);
    EXPECT_EQ(single.at(6, 0), 0xFF0A0B0Cu);
}

// The 8-bit run-length test image: palette entries.
const std::vector<uint32_t> runPalette = {0xFF00FF, 0x102030, 0x405060, 0x708090};
constexpr Pixel k = keyColour, p1 = 0xFF102030, p2 = 0xFF405060, p3 = 0xFF708090, u = untouched;

TEST(BmpDecoding, DecodesRunLengthEightBitData) {
    // 6 x 4, bottom row first.
    // clang-format off
    Bytes codes = {
        3, 1, 0, 3, 2, 3, 1, 0, 0, 0,  // run of three 1s; absolute 2 3 1 and its pad; end of line
        0, 2, 2, 0, 6, 2, 0, 0,        // delta to column 2; six 2s, the last two past the edge
        1, 0, 0, 2, 3, 1, 2, 1,        // one key pixel; delta 3 right, 1 up; two 1s
        0, 1, 5, 2,                    // end of bitmap; the codes after it are not read
    };
    // clang-format on
    BmpForm form{6, 4, 8, 40, 1, false, runPalette, {}};
    GuardedPicture picture(32, 32);
    ASSERT_TRUE(picture.decode(bmptest::bmpWithData(form, codes)));
    const Pixel expected[4][6] = {
        {u, u, u, u, p1, p1},
        {k, u, u, u, u, u},
        {u, u, p2, p2, p2, p2},
        {p1, p1, p1, p2, p3, p1},
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            Pixel want = x < 6 && y < 4 ? expected[y][x] : untouched;
            ASSERT_EQ(picture.at(x, y), want) << x << "," << y;
        }
    }
    EXPECT_TRUE(picture.guardsIntact());
}

TEST(BmpDecoding, DecodesRunLengthFourBitData) {
    // 5 x 3, bottom row first; entry i of the palette is grey i, entry 9 the key colour.
    // clang-format off
    Bytes codes = {
        5, 0x12, 0, 0,                 // five pixels alternating 1 and 2
        0, 3, 0x34, 0x50, 2, 0x67, 0, 0,  // absolute 3 4 5 (two bytes, no pad); 6 7
        0, 5, 0x89, 0xAB, 0xC0, 0,     // absolute 8 9 A B C (three bytes and a pad)
        0, 1,
    };
    // clang-format on
    BmpForm form{5, 3, 4, 40, 2, false, greys16(), {}};
    GuardedPicture picture(32, 32);
    ASSERT_TRUE(picture.decode(bmptest::bmpWithData(form, codes)));
    const int expected[3][5] = {{8, 9, 10, 11, 12}, {3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            int index = expected[y][x];
            Pixel want = index == 9 ? keyColour : 0xFF000000 | uint32_t(index) * 0x111111;
            EXPECT_EQ(picture.at(x, y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(picture.at(5, 0), untouched);
    EXPECT_EQ(picture.at(0, 3), untouched);
    EXPECT_TRUE(picture.guardsIntact());
}

TEST(BmpDecoding, RunLengthDataEndingEarlyKeepsThePixelsDecoded) {
    BmpForm form{4, 2, 8, 40, 1, false, runPalette, {}};
    struct Cut {
        Bytes codes;
        Pixel top[4];
        Pixel bottom[4];
    };
    // clang-format off
    const Cut cases[] = {
        {{4, 1, 0, 0, 0, 4, 2, 3}, {p2, p3, u, u}, {p1, p1, p1, p1}},  // inside an absolute run
        {{4, 1, 0, 0, 0, 2, 1}, {u, u, u, u}, {p1, p1, p1, p1}},        // inside a delta
        {{2, 3, 0}, {u, u, u, u}, {p3, p3, u, u}},                      // inside a code
        {{2, 3, 0, 0, 2, 2, 0, 0, 2, 1}, {p2, p2, u, u}, {p3, p3, u, u}},  // rows past the top
    };
    // clang-format on
    for (const Cut& c : cases) {
        GuardedPicture picture(32, 32);
        ASSERT_TRUE(picture.decode(bmptest::bmpWithData(form, c.codes)));
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(picture.at(x, 0), c.top[x]) << x;
            EXPECT_EQ(picture.at(x, 1), c.bottom[x]) << x;
        }
        EXPECT_EQ(picture.at(0, 2), untouched);
        EXPECT_TRUE(picture.guardsIntact());
    }
}

TEST(BmpDecoding, HeadersClaimingHugeSizesReadAndWriteOnlyWhatIsThere) {
    // Two 4-pixel rows of 24-bit data behind each header.
    Bytes twoRows = positionFile(4, 2, 24, false);
    auto withHeight = [&](uint32_t height) {
        Bytes file = twoRows;
        bmptest::putU32(file, 22, height);
        return file;
    };
    auto withWidth = [&](uint32_t width) {
        Bytes file = twoRows;
        bmptest::putU32(file, 18, width);
        return file;
    };

    // Top row first with a height of -2^31: the two rows stored are image rows 0 and 1.
    GuardedPicture tall(32, 32);
    ASSERT_TRUE(tall.decode(withHeight(0x80000000)));
    for (int x = 0; x < 4; ++x) {
        // Stored bottom-up by the writer, so file row 0 holds the image's row 1.
        EXPECT_EQ(tall.at(x, 0), positionColour(x, 1));
        EXPECT_EQ(tall.at(x, 1), positionColour(x, 0));
    }
    EXPECT_EQ(tall.at(0, 2), untouched);
    EXPECT_TRUE(tall.guardsIntact());

    // Bottom row first with a height of 2^31 - 1: the rows that would land in the picture lie
    // far past the end of the file.
    GuardedPicture bottomUp(32, 32);
    ASSERT_TRUE(bottomUp.decode(withHeight(0x7FFFFFFF)));
    EXPECT_TRUE(bottomUp.allUntouched());

    // A width of 2^31 - 1 at every depth: no row is whole.
    for (int depth : {1, 4, 8, 16, 24, 32}) {
        Bytes file = withWidth(0x7FFFFFFF);
        bmptest::putU16(file, 28, depth);
        GuardedPicture wide(32, 32);
        ASSERT_TRUE(wide.decode(file)) << depth;
        EXPECT_TRUE(wide.allUntouched()) << depth;
    }

    // A palette reaching past the end of the file: its entries there count as missing.
    BmpForm form{4, 1, 8, 40, 0, false, {0x102030}, {}};
    Bytes file = bmptest::bmpFile(form, {0, 0, 0, 0});
    bmptest::putU32(file, 10, 0x7FFFFFFF);
    GuardedPicture farPalette(32, 32);
    ASSERT_TRUE(farPalette.decode(file));
    EXPECT_TRUE(farPalette.allUntouched());

    // Run-length codes that jump far past every edge.
    BmpForm wideRuns{0x7FFFFFFF, 0x7FFFFFFF, 8, 40, 1, false, runPalette, {}};
    Bytes jumps;
    for (int i = 0; i < 1000; ++i) {
        bmptest::append(jumps, {255, 1, 0, 2, 255, 255});
    }
    GuardedPicture runs(32, 32);
    ASSERT_TRUE(runs.decode(bmptest::bmpWithData(wideRuns, jumps)));
    EXPECT_TRUE(runs.guardsIntact());
}

// Picture files read from the data folder, a window at a time.

// 32 x 32, 24 bits, bottom row first: a 54-byte header, then rows of 96 bytes from the bottom.
constexpr size_t fixtureHeader = 54;
constexpr size_t fixtureRow = 96;

Pixel rowColour(int y) { return 0xFF000000 | uint32_t(y + 1) * 0x030507; }

std::vector<Pixel> rowPicture() {
    std::vector<Pixel> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        std::fill_n(pixels.begin() + y * 32, 32, rowColour(y));
    }
    return pixels;
}

class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override { harness::resetAll(); }
    void TearDown() override { harness::resetAll(); }
};

// An editor saving over the picture, or a truncate, while the game reads it: the reader meets
// the new end and keeps the rows it found there, where a mapping of the old size would fault.
TEST_F(PictureFileTest, AFileCutShortBetweenItsOpenAndItsDecodeKeepsTheRowsLeft) {
    struct Case {
        const char* name;
        size_t keep;
        int status;
        int fileRowsKept;  // from the bottom of the picture
    };
    const Case cases[] = {
        {"to nothing", 0, -1, 0},
        {"inside the header", 20, -1, 0},
        {"before the first row", fixtureHeader, 0, 0},
        {"after ten rows", fixtureHeader + 10 * fixtureRow, 0, 10},
        {"inside the eleventh row", fixtureHeader + 10 * fixtureRow + 50, 0, 10},
        {"inside the last row", fixtureHeader + 31 * fixtureRow + 95, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::resetAll();
        harness::DataFolder data;
        data.picture("t0.bmp", rowPicture());
        Image image = platform::createImage(32, 32);
        platform::setPictureOpenedHook([&](const std::string& name) {
            EXPECT_EQ(name, "Data\\t0.bmp");
            std::filesystem::resize_file(data.path() / "t0.bmp", c.keep);
        });
        EXPECT_EQ(platform::loadBmp("Data\\t0.bmp", image), c.status);
        const Pixel* pixels = platform::imagePixels(image);
        for (int y = 0; y < 32; ++y) {
            Pixel expected = y >= 32 - c.fileRowsKept ? rowColour(y) : keyColour;
            EXPECT_EQ(pixels[y * 32], expected) << "row " << y;
            EXPECT_EQ(pixels[y * 32 + 31], expected) << "row " << y;
        }
    }
}

// Files far larger than the reader's window: rows and run-length codes are fetched piece by
// piece, and the picture comes out as from the whole file in memory.
TEST_F(PictureFileTest, FilesLargerThanTheReadWindowDecodeAsFromMemory) {
    const int tall = 6000;
    std::vector<uint32_t> values(size_t(32) * tall);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = uint32_t(i * 2654435761u >> 7) % 251;  // few repeats: absolute runs
    }
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) {
        palette[i] = i * 0x010307;
    }
    std::vector<uint32_t> colours(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        colours[i] = values[i] * 0x01020304;
    }
    std::vector<uint32_t> nibbles = values;
    for (uint32_t& v : nibbles) {
        v &= 0xF;
    }
    const BmpForm rle8{32, tall, 8, 40, 1, false, palette, {}};
    const BmpForm rle4{32, tall, 4, 40, 2, false, palette, {}};
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"24 bits, bottom row first",
         bmptest::bmpFile({32, tall, 24, 40, 0, false, {}, {}}, colours)},
        {"24 bits, top row first", bmptest::bmpFile({32, tall, 24, 40, 0, true, {}, {}}, colours)},
        {"run-length 8 bits", bmptest::bmpWithData(rle8, bmptest::runLengthRows(rle8, values))},
        {"run-length 4 bits", bmptest::bmpWithData(rle4, bmptest::runLengthRows(rle4, nibbles))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.file.size(), size_t(2) * 65536) << "several windows";
        harness::DataFolder data;
        harness::writeFile(data.path() / "big.bmp", c.file);
        Image image = platform::createImage(32, 32);
        ASSERT_EQ(platform::loadBmp("Data\\big.bmp", image), 0);
        std::vector<Pixel> expected(32 * 32, keyColour);
        ASSERT_TRUE(platform::decodeBmp(c.file.data(), c.file.size(), expected.data(), 32, 32));
        EXPECT_NE(expected[0], keyColour);
        const Pixel* pixels = platform::imagePixels(image);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels));
        platform::resetPlatform();
        platform::openScreen();
    }
}

}  // namespace
