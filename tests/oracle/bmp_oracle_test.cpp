// The BMP decoder against two independent readers, SDL_LoadBMP and ImageMagick, on files that
// ImageMagick writes from a picture made here and on files of our own writer, pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bmp_writer.h"
#include "../scratch_folder.h"
#include "platform/bmp.h"

namespace fs = std::filesystem;
using bmptest::BmpForm;
using bmptest::Bytes;
using platform::Pixel;

namespace {

constexpr int width = 40;
constexpr int height = 36;
constexpr Pixel untouched = 0x12345678;

bool haveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// The test command installs ImageMagick and says so, so that there a missing one fails rather
// than leaving its cases unchecked; elsewhere they are skipped, and reported as skipped.
void reportMissingConvert() {
    if (std::getenv("TILEWALKER_ORACLES_REQUIRED")) {
        ADD_FAILURE() << "ImageMagick's convert is not installed, and the test command needs it";
    } else {
        GTEST_SKIP() << "ImageMagick's convert is not installed: its cases were not checked";
    }
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The source picture: gradients over every channel, alpha varying, a block of the key colour and
// flat stretches for the run-length coders.
Pixel sourcePixel(int x, int y) {
    if (x >= 4 && x < 12 && y >= 4 && y < 12) {
        return 0xFFFF00FF;
    }
    uint32_t red = uint32_t(x * 6);
    uint32_t green = uint32_t(y * 7);
    uint32_t blue = uint32_t(x * y) & 0xFF;
    uint32_t alpha = uint32_t(255 - (x + y) * 3);
    if (y >= 20 && y < 24) {
        red = green = blue = x < 20 ? 0 : 255;
    }
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// A picture of palette indices for our own palette files, with runs and stretches of change.
uint32_t sourceIndex(int x, int y, int depth) {
    uint32_t index = y % 3 == 0 ? uint32_t(x / 5 + y) : uint32_t(x * 7 + y * 3);
    return index % (1u << depth);
}

std::vector<uint32_t> sourcePalette(int depth) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < (1u << depth); ++i) {
        palette.push_back((i * 37) % 256 << 16 | (255 - i) << 8 | (i * 91) % 256);
    }
    palette[1] = 0xFF00FF;
    return palette;
}

// A 32-bit pixel of the source packed into a stored word by channel masks of the given widths
// and positions (the top bits of each channel).
uint32_t packed(Pixel p, const std::vector<uint32_t>& masks) {
    uint32_t value = 0;
    const int shifts[4] = {16, 8, 0, 24};
    for (size_t c = 0; c < masks.size(); ++c) {
        uint32_t channel = p >> shifts[c] & 0xFF;
        uint32_t mask = masks[c];
        if (mask == 0) {
            continue;
        }
        int low = std::countr_zero(mask);
        int bits = int(std::bit_width(mask)) - low;
        value |= (channel >> (8 - bits)) << low;
    }
    return value;
}

class BmpOracle : public ::testing::Test {
protected:
    fixtures::ScratchFolder scratch_{"bmp-oracle"};
    const fs::path& folder_ = scratch_.path();

    // The source picture as a PAM file, which ImageMagick reads with its alpha.
    fs::path sourceFile() {
        fs::path path = folder_ / "source.pam";
        std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                             std::to_string(height) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        Bytes bytes(header.begin(), header.end());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Pixel p = sourcePixel(x, y);
                bmptest::append(bytes, {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24});
            }
        }
        writeBytes(path, bytes);
        return path;
    }
};

// The file decoded into a picture of the given size.
std::vector<Pixel> decoded(const Bytes& file, int pictureWidth = width,
                           int pictureHeight = height) {
    std::vector<Pixel> picture(size_t(pictureWidth) * pictureHeight, untouched);
    EXPECT_TRUE(
        platform::decodeBmp(file.data(), file.size(), picture.data(), pictureWidth, pictureHeight));
    return picture;
}

// SDL's reading, as 0xAARRGGBB; empty when SDL cannot read the file.
std::vector<Pixel> sdlReading(const fs::path& path) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) {
        return {};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    std::vector<Pixel> pixels;
    if (argb && argb->w == width && argb->h == height) {
        SDL_LockSurface(argb);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const Pixel*>(
                static_cast<const unsigned char*>(argb->pixels) + y * argb->pitch);
            pixels.insert(pixels.end(), row, row + width);
        }
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return pixels;
}

// ImageMagick's reading, as 0xAARRGGBB; empty when it cannot read the file.
std::vector<Pixel> magickReading(const fs::path& path) {
    fs::path raw = path;
    raw.replace_extension(".rgba");
    std::string command =
        "convert " + path.string() + " -depth 8 RGBA:" + raw.string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    Bytes bytes = readBytes(raw);
    std::vector<Pixel> pixels;
    for (size_t i = 0; i + 3 < bytes.size() && pixels.size() < size_t(width) * height; i += 4) {
        pixels.push_back(uint32_t(bytes[i + 3]) << 24 | uint32_t(bytes[i]) << 16 |
                         uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    }
    return pixels;
}

int storedDepth(const Bytes& file) {
    size_t at = file.size() > 14 && file[14] == 12 ? 24 : 28;
    return file.size() > at + 1 ? file[at] | file[at + 1] << 8 : 0;
}

enum class Oracle { sdl, magick };
// rgbOnlyAlphaOpaque: where the oracle reads an alpha that our rules do not have.
// topFiveBits: where SDL widens 5- and 6-bit channels its own way; the stored bits must agree.
enum class Compare { argb, rgbOnlyAlphaOpaque, topFiveBits };

struct OracleCase {
    const char* name;
    std::string options;  // for convert; the output format prefix is part of the file name
    std::string file;
    Oracle oracle;
    Compare compare;
};

// Counts the pixels of our picture (the top-left corner of the image) that differ from the
// oracle's reading of the whole image, and reports the first few.
int mismatches(const std::vector<Pixel>& ours, int pictureWidth, const std::vector<Pixel>& theirs,
               Compare compare) {
    int count = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        size_t x = i % size_t(pictureWidth);
        size_t y = i / size_t(pictureWidth);
        Pixel want = theirs[y * width + x];
        Pixel got = ours[i];
        if (compare != Compare::argb) {
            want = 0xFF000000 | (want & 0xFFFFFF);
        }
        if (compare == Compare::topFiveBits) {
            want &= 0xFFF8F8F8;
            got &= 0xFFF8F8F8;
        }
        if (got != want && ++count <= 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << ": ours " << std::hex << ours[i]
                          << ", the oracle's " << theirs[y * width + x];
        }
    }
    return count;
}

std::vector<Pixel> oracleReading(const fs::path& path, Oracle oracle) {
    return oracle == Oracle::sdl ? sdlReading(path) : magickReading(path);
}

// The whole image, and the 32 x 32 corner that a game picture takes.
void checkAgainst(const fs::path& path, Oracle oracle, Compare compare) {
    std::vector<Pixel> theirs = oracleReading(path, oracle);
    ASSERT_EQ(theirs.size(), size_t(width) * height) << "the oracle could not read " << path;
    Bytes file = readBytes(path);
    EXPECT_EQ(mismatches(decoded(file), width, theirs, compare), 0) << "the whole image";
    EXPECT_EQ(mismatches(decoded(file, 32, 32), 32, theirs, compare), 0) << "the 32 x 32 corner";
}

TEST_F(BmpOracle, FilesWrittenByImageMagick) {
    if (!haveConvert()) {
        reportMissingConvert();
        return;
    }
    // Alpha: ours is 255 unless a 32-bit pixel has an alpha mask, where SDL reads the spare byte
    // of a plain 32-bit file, and 16-bit alpha bits, as alpha.
    // clang-format off
    const OracleCase cases[] = {
        {"24 bits, 40-byte header", "-alpha off", "BMP3:rgb24.bmp", Oracle::sdl, Compare::argb},
        {"24 bits, OS/2 header", "-alpha off", "BMP2:os2rgb24.bmp", Oracle::sdl, Compare::argb},
        {"24 bits, version 5 header", "-alpha off", "BMP:rgb24v5.bmp", Oracle::sdl,
         Compare::argb},
        {"32 bits with an alpha mask", "", "BMP:argb32.bmp", Oracle::sdl, Compare::argb},
        {"32 bits with an alpha mask, read by ImageMagick", "", "BMP:argb32im.bmp",
         Oracle::magick, Compare::argb},
        {"32 bits, no alpha mask", "-define bmp3:alpha=true", "BMP3:xrgb32.bmp", Oracle::sdl,
         Compare::rgbOnlyAlphaOpaque},
        {"16 bits, 5-6-5", "-alpha off -define bmp:subtype=RGB565", "BMP:rgb565.bmp",
         Oracle::magick, Compare::argb},
        {"16 bits, 5-6-5, read by SDL", "-alpha off -define bmp:subtype=RGB565",
         "BMP:rgb565sdl.bmp", Oracle::sdl, Compare::topFiveBits},
        {"16 bits, 5-5-5", "-alpha off -define bmp:subtype=RGB555", "BMP:rgb555.bmp",
         Oracle::magick, Compare::argb},
        {"16 bits, 5-5-5, read by SDL", "-alpha off -define bmp:subtype=RGB555",
         "BMP:rgb555sdl.bmp", Oracle::sdl, Compare::topFiveBits},
        {"16 bits, 1-5-5-5 with an alpha bit", "-define bmp:subtype=ARGB1555", "BMP:argb1555.bmp",
         Oracle::magick, Compare::rgbOnlyAlphaOpaque},
        {"16 bits, 4-4-4-4", "-define bmp:subtype=ARGB4444", "BMP:argb4444.bmp", Oracle::sdl,
         Compare::rgbOnlyAlphaOpaque},
        {"8 bits", "-alpha off -type Palette -compress None", "BMP3:pal8.bmp", Oracle::sdl,
         Compare::argb},
        {"8 bits, OS/2 header", "-alpha off -type Palette -compress None", "BMP2:os2pal8.bmp",
         Oracle::magick, Compare::argb},
        {"8 bits, version 5 header", "-alpha off -type Palette -compress None",
         "BMP:pal8v5.bmp", Oracle::sdl, Compare::argb},
        {"8 bits, run-length", "-alpha off -type Palette -compress RLE", "BMP3:rle8.bmp",
         Oracle::sdl, Compare::argb},
        {"8 bits, run-length, read by ImageMagick", "-alpha off -type Palette -compress RLE",
         "BMP3:rle8im.bmp", Oracle::magick, Compare::argb},
        {"4 bits", "-alpha off -colors 16 -type Palette", "BMP3:pal4.bmp", Oracle::sdl,
         Compare::argb},
        {"4 bits, OS/2 header", "-alpha off -colors 16 -type Palette", "BMP2:os2pal4.bmp",
         Oracle::magick, Compare::argb},
        {"1 bit", "-alpha off -colors 2 -type Palette", "BMP3:pal1.bmp", Oracle::sdl,
         Compare::argb},
        {"1 bit, OS/2 header", "-alpha off -colors 2 -type Palette", "BMP2:os2pal1.bmp",
         Oracle::magick, Compare::argb},
    };
    // clang-format on
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.file.substr(c.file.find(':') + 1);
        fs::path path = folder_ / name;
        std::string command = "convert " + sourceFile().string() + " " + c.options + " " +
                              c.file.substr(0, c.file.find(':') + 1) + path.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        checkAgainst(path, c.oracle, c.compare);
        Bytes file = readBytes(path);
        if (storedDepth(file) > 1) {  // two colours cannot keep the key colour's block
            EXPECT_EQ(decoded(file)[6 * width + 6], 0xFFFF00FFu) << "the key colour";
        }
    }
}

struct OwnCase {
    const char* name;
    BmpForm form;  // width and height are filled in
    bool runLength;
    Oracle oracle;
    Compare compare;
};

// Our own file of the source picture in the given form.
Bytes ownFile(BmpForm form, bool runLength) {
    form.width = width;
    form.height = height;
    std::vector<uint32_t> masks = form.masks;
    if (form.depth > 8 && masks.empty()) {
        masks = form.depth == 16 ? std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F}
                                 : std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (form.depth <= 8) {
        form.palette = sourcePalette(form.depth);
    }
    std::vector<uint32_t> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            values.push_back(form.depth <= 8 ? sourceIndex(x, y, form.depth)
                                             : packed(sourcePixel(x, y), masks));
        }
    }
    if (runLength) {
        return bmptest::bmpWithData(form, bmptest::runLengthRows(form, values));
    }
    return bmptest::bmpFile(form, values);
}

TEST_F(BmpOracle, FilesOfOurOwnWriter) {
    const std::vector<uint32_t> argb = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
    const std::vector<uint32_t> rgb565 = {0xF800, 0x07E0, 0x001F};
    // clang-format off
    const OwnCase cases[] = {
        {"4 bits, run-length", {0, 0, 4, 40, 2, false, {}, {}}, true, Oracle::sdl,
         Compare::argb},
        {"8 bits, run-length", {0, 0, 8, 40, 1, false, {}, {}}, true, Oracle::sdl,
         Compare::argb},
        {"8 bits, top row first", {0, 0, 8, 40, 0, true, {}, {}}, false, Oracle::sdl,
         Compare::argb},
        {"4 bits, 3-byte palette", {0, 0, 4, 12, 0, false, {}, {}}, false, Oracle::sdl,
         Compare::argb},
        {"16 bits, 5-6-5 after a 40-byte header", {0, 0, 16, 40, 3, false, {}, rgb565}, false,
         Oracle::magick, Compare::argb},
        // ImageMagick takes an alpha mask from the four bytes after this header.
        {"16 bits, 5-6-5 in a 52-byte header", {0, 0, 16, 52, 3, false, {}, rgb565}, false,
         Oracle::magick, Compare::rgbOnlyAlphaOpaque},
        {"16 bits, 5-6-5 in a 52-byte header, read by SDL", {0, 0, 16, 52, 3, false, {}, rgb565},
         false, Oracle::sdl, Compare::topFiveBits},
        {"16 bits, 5-6-5 in a 56-byte header", {0, 0, 16, 56, 3, true, {}, rgb565}, false,
         Oracle::magick, Compare::argb},
        {"16 bits, 5-6-5 in a 56-byte header, read by SDL", {0, 0, 16, 56, 3, true, {}, rgb565},
         false, Oracle::sdl, Compare::topFiveBits},
        {"24 bits, top row first", {0, 0, 24, 40, 0, true, {}, {}}, false, Oracle::sdl,
         Compare::argb},
        {"24 bits, 64-byte header", {0, 0, 24, 64, 0, false, {}, {}}, false, Oracle::magick,
         Compare::argb},
        {"32 bits, version 4 header", {0, 0, 32, 108, 3, false, {}, argb}, false, Oracle::sdl,
         Compare::argb},
        {"32 bits, version 4 header, read by ImageMagick", {0, 0, 32, 108, 3, true, {}, argb},
         false, Oracle::magick, Compare::argb},
        {"32 bits, version 5 header, top row first", {0, 0, 32, 124, 3, true, {}, argb}, false,
         Oracle::sdl, Compare::argb},
    };
    // clang-format on
    bool convertMissing = !haveConvert();
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = folder_ / "own.bmp";
        writeBytes(path, ownFile(c.form, c.runLength));
        if (c.oracle == Oracle::magick && convertMissing) {
            continue;
        }
        checkAgainst(path, c.oracle, c.compare);
    }
    if (convertMissing) {
        reportMissingConvert();
    }
}

// A file cut after ten whole rows and part of the next: those ten rows match the oracle's
// reading of the whole file, and every other pixel keeps what it had.
TEST_F(BmpOracle, FileCutShortKeepsTheRowsBeforeTheEnd) {
    struct CutCase {
        const char* name;
        std::string convertTo;  // empty for our own top-down file
    };
    const CutCase cases[] = {
        {"24 bits, bottom row first", "-alpha off BMP3:"},
        {"8 bits, bottom row first", "-alpha off -type Palette -compress None BMP3:"},
        {"32 bits, top row first", ""},
    };
    const BmpForm topDown{0, 0, 32, 124, 3, true, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
    bool convertMissing = !haveConvert();
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path whole = folder_ / "whole.bmp";
        if (c.convertTo.empty()) {
            writeBytes(whole, ownFile(topDown, false));
        } else if (convertMissing) {
            continue;
        } else {
            std::string command =
                "convert " + sourceFile().string() + " " + c.convertTo + whole.string();
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::vector<Pixel> theirs = sdlReading(whole);
        ASSERT_EQ(theirs.size(), size_t(width) * height);
        Bytes file = readBytes(whole);
        size_t pixelOffset = file[10] | file[11] << 8;
        size_t rowBytes = (size_t(width) * storedDepth(file) + 31) / 32 * 4;
        file.resize(pixelOffset + 10 * rowBytes + rowBytes / 2);
        std::vector<Pixel> ours = decoded(file);
        bool bottomUp = !c.convertTo.empty();
        int firstKept = bottomUp ? height - 10 : 0;
        for (int y = 0; y < height; ++y) {
            bool kept = y >= firstKept && y < firstKept + 10;
            for (int x = 0; x < width; ++x) {
                Pixel want = kept ? theirs[size_t(y) * width + x] : untouched;
                ASSERT_EQ(ours[size_t(y) * width + x], want) << x << "," << y;
            }
        }
    }
    if (convertMissing) {
        reportMissingConvert();
    }
}

}  // namespace
