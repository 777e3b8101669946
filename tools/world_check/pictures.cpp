// The pictures as the game decodes them: which it rejects and why, and what it draws that the
// maker may not expect (the wrong size, data cut short, alpha, a pink fringe, see-through ground).
#include "world/pictures.h"

#include <filesystem>
#include <map>

#include "check.h"
#include "platform/bmp.h"
#include "world/cell_pictures.h"
#include "world/world.h"

namespace worldcheck {

namespace {

uint32_t u16At(const std::vector<unsigned char>& b, size_t at) {
    return at + 2 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0;
}
uint32_t u32At(const std::vector<unsigned char>& b, size_t at) {
    return u16At(b, at) | u16At(b, at + 2) << 16;
}

// The few header fields reported below, read only from a file that the decoder accepted.
struct BmpHeader {
    int64_t width = 0, height = 0;
    bool topDown = false;
    int depth = 0;
    uint32_t compression = 0;
    uint32_t pixelOffset = 0;
};

BmpHeader headerOf(const std::vector<unsigned char>& bytes) {
    BmpHeader h;
    h.pixelOffset = u32At(bytes, 10);
    if (u32At(bytes, 14) == 12) {
        h.width = u16At(bytes, 18);
        h.height = u16At(bytes, 20);
        h.depth = int(u16At(bytes, 24));
        return h;
    }
    h.width = int32_t(u32At(bytes, 18));
    int64_t height = int32_t(u32At(bytes, 22));
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    h.depth = int(u16At(bytes, 28));
    h.compression = u32At(bytes, 14) >= 20 ? u32At(bytes, 30) : 0;
    return h;
}

// A file of another picture format named .bmp: its format and how to turn it into a BMP the
// game reads, its see-through parts in the key colour with hard edges (no pink fringe).
std::string otherFormat(const std::vector<unsigned char>& bytes, const std::string& name) {
    auto startsWith = [&](std::string_view mark) {
        return bytes.size() >= mark.size() &&
               std::equal(mark.begin(), mark.end(), bytes.begin(),
                          [](char m, unsigned char b) { return (unsigned char)m == b; });
    };
    const char* format = startsWith("\x89PNG")                          ? "PNG"
                         : startsWith("\xFF\xD8\xFF")                   ? "JPEG"
                         : startsWith("GIF87a") || startsWith("GIF89a") ? "GIF"
                                                                        : nullptr;
    if (!format) {
        return {};
    }
    return joined({"a ", format, " file named .bmp, which the game does not read; convert it, ",
                   "e.g. with ImageMagick: convert ", name, " -channel A -threshold 50% +channel ",
                   "-background '#FF00FF' -flatten BMP3:", name});
}

// The decoder's reason, with what a compression number stands for.
std::string rejectionText(const char* reason) {
    std::string text = std::string("rejected: ") + reason;
    static const std::map<std::string, std::string> compressions = {
        {"compression 4", "JPEG data inside a BMP"},
        {"compression 5", "PNG data inside a BMP"},
        {"compression 6", "bit fields with alpha"},
    };
    auto known = compressions.find(reason);
    if (known != compressions.end()) {
        text += " (" + known->second + "); save it as an uncompressed 24-bit BMP";
    } else if (text.find("compression") != std::string::npos) {
        text += " (not a BMP compression); save it as an uncompressed 24-bit BMP";
    }
    return text;
}

using Pixels = std::vector<platform::Pixel>;

bool isKey(platform::Pixel p) { return (p & 0xFFFFFF) == (platform::keyColour & 0xFFFFFF); }

// Red, green and blue close to the key colour's 255, 0, 255 (but not it): what smoothing leaves
// where a figure's edge meets the key colour.
bool nearKey(platform::Pixel p) {
    int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return !isKey(p) && (255 - r) + g + (255 - b) <= 150;
}

std::string rgbText(platform::Pixel p) {
    return joined({"(", std::to_string(p >> 16 & 0xFF), ", ", std::to_string(p >> 8 & 0xFF), ", ",
                   std::to_string(p & 0xFF), ")"});
}

// A picture as the game decodes it into its 32 x 32 image, and which pixels the file filled.
struct Decoded {
    Pixels pixels;
    std::vector<bool> filled;
};

Decoded decodeAsTheGame(const std::vector<unsigned char>& bytes) {
    // Two fills that no decoded pixel can match both of: what still holds its fill is unfilled.
    Pixels first(pictureSide * pictureSide, 0x00000000), second(first.size(), 0xFFFFFFFF);
    platform::decodeBmp(bytes.data(), bytes.size(), first.data(), pictureSide, pictureSide);
    platform::decodeBmp(bytes.data(), bytes.size(), second.data(), pictureSide, pictureSide);
    Decoded d{first, std::vector<bool>(first.size())};
    for (size_t i = 0; i < first.size(); ++i) {
        d.filled[i] = !(first[i] == 0x00000000 && second[i] == 0xFFFFFFFF);
    }
    return d;
}

// The alpha of each pixel as the file holds it, for 32-bit pictures (the game draws none of
// it); empty when every pixel has the same alpha, as in a file that does not use it.
std::vector<int> alphaInFile(const std::vector<unsigned char>& bytes, const BmpHeader& h,
                             const Decoded& d) {
    if (h.depth != 32) {
        return {};
    }
    std::vector<int> alpha(d.pixels.size(), -1);
    for (int64_t y = 0; y < std::min<int64_t>(h.height, pictureSide); ++y) {
        for (int64_t x = 0; x < std::min<int64_t>(h.width, pictureSide); ++x) {
            size_t i = size_t(y * pictureSide + x);
            if (h.compression != 0) {
                alpha[i] = d.filled[i] ? int(d.pixels[i] >> 24) : -1;  // from the alpha mask
                continue;
            }
            int64_t fileRow = h.topDown ? y : h.height - 1 - y;
            uint64_t at = h.pixelOffset + uint64_t(fileRow * h.width + x) * 4 + 3;
            alpha[i] = at < bytes.size() ? bytes[at] : -1;
        }
    }
    int seen = -1;
    for (int a : alpha) {
        if (a >= 0 && seen >= 0 && a != seen) {
            return alpha;
        }
        seen = a >= 0 ? a : seen;
    }
    return {};
}

// "16 × 32: the right 16 columns are left see-through", and the like.
std::string sizeTrouble(const BmpHeader& h) {
    auto part = [](int64_t size, const char* what, const char* where) -> std::string {
        int64_t n = std::abs(size - pictureSide);
        std::string cells = std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        if (size > pictureSide) {
            return cells + " " + where + " are cut off";
        }
        return size < pictureSide ? cells + " " + where + " are left see-through" : "";
    };
    std::string columns = part(h.width, "column", "on the right");
    std::string rows = part(h.height, "row", "at the bottom");
    std::string text = std::to_string(h.width) + " × " + std::to_string(h.height) + ": ";
    return text + columns + (columns.empty() || rows.empty() ? "" : "; ") + rows;
}

// Everything said about one picture that the game took.
void checkTakenPicture(const std::string& label, const std::vector<unsigned char>& bytes,
                       bool groundTile, PictureReport& report) {
    BmpHeader h = headerOf(bytes);
    Decoded d = decodeAsTheGame(bytes);
    if (h.width != pictureSide || h.height != pictureSide) {
        report.sizes.add(label + " is " + sizeTrouble(h));
    }
    size_t unfilled = 0, keyed = 0, nearCount = 0, alphaBoxes = 0;
    std::string firstNear;
    for (int y = 0; y < pictureSide; ++y) {
        for (int x = 0; x < pictureSide; ++x) {
            size_t i = size_t(y * pictureSide + x);
            if (x >= h.width || y >= h.height) {
                continue;  // reported with the size
            }
            platform::Pixel p = d.pixels[i];
            if (!d.filled[i]) {
                ++unfilled;
            } else if (isKey(p)) {
                ++keyed;
            } else if (nearKey(p)) {
                if (nearCount++ == 0) {
                    firstNear = position(x, y) + " " + rgbText(p);
                }
            }
        }
    }
    if (unfilled > 0) {
        bool runLength = h.compression == 1 || h.compression == 2;
        report.cutShort.add(
            label + ": " + std::to_string(unfilled) + " pixels are left " + "see-through, as " +
            (runLength ? "its run-length data skips them"
                       : std::string("the file ends before them") +
                             (h.topDown ? " (the bottom rows)" : " (the top rows)")));
    }
    std::vector<int> alpha = alphaInFile(bytes, h, d);
    for (size_t i = 0; i < alpha.size(); ++i) {
        alphaBoxes += alpha[i] >= 0 && alpha[i] < 128 && !isKey(d.pixels[i]) ? 1 : 0;
    }
    if (alphaBoxes > 0) {
        report.alpha.add(label + ": " + std::to_string(alphaBoxes) +
                         " pixels see-through by their alpha only");
    }
    if (nearCount > 0 && keyed > 0) {
        report.nearKey.add(label + ": " + std::to_string(nearCount) + " pixels, the first at " +
                           firstNear);
    }
    // Only the tree picture is drawn over a ground; elsewhere the last frame shows through.
    if (groundTile && keyed > 0) {
        report.seeThrough.add(label + ": " + std::to_string(keyed) +
                              " pixels of the key colour, through which the last frame shows");
    }
}

// Returns whether the game takes the picture.
bool checkPicture(const std::string& file, const std::string& label, bool groundTile,
                  PictureReport& report) {
    std::string path = platform::dataPath(joined({"Data\\", file}));
    if (path.empty()) {
        report.troubles.add(label + ": missing");
        return false;
    }
    std::vector<unsigned char> bytes = fileBytes(path);
    if (const char* reason = platform::bmpRejection(bytes.data(), bytes.size())) {
        std::string other = otherFormat(bytes, std::filesystem::path(path).filename().string());
        report.troubles.add(label + ": " + (other.empty() ? rejectionText(reason) : other));
        return false;
    }
    checkTakenPicture(label, bytes, groundTile, report);
    return true;
}

}  // namespace

PictureReport checkPictures(int kindCount) {
    PictureReport report;
    for (int n = 0; n < tilePictures; ++n) {
        std::string name = tilePictureName(n);
        checkPicture(name, name, !isOverlay(tileCode(char('0' + n))), report);
    }
    for (int k = 0; k < kindCount; ++k) {
        std::string name = kindPictureName(k);
        report.kindHasPicture.push_back(checkPicture(
            name, name + " (kind " + std::to_string(k) + ", \"" + enemyTypes[k].name + "\")", false,
            report));
    }
    checkPicture(playerPictureName, std::string(playerPictureName) + " (the player)", false,
                 report);
    return report;
}

void warnAboutPictures(Report& report, const PictureReport& pictures) {
    if (pictures.sizes.total > 0) {
        report.warn("picture-size",
                    "pictures that are not 32 × 32: the game draws the top-left 32 × 32 of each "
                    "and leaves what the file lacks see-through; draw them at 32 × 32",
                    pictures.sizes);
    }
    if (pictures.cutShort.total > 0) {
        report.warn("picture-cut-short",
                    "pictures whose pixel data ends early: the pixels it lacks are left "
                    "see-through, so old frames show through them; save the picture again",
                    pictures.cutShort);
    }
    if (pictures.alpha.total > 0) {
        report.warn("picture-alpha",
                    "32-bit pictures that use alpha for see-through pixels: the game draws no "
                    "alpha, so those pixels show in their colour, as a box round the figure; "
                    "paint them in the key colour (red 255, green 0, blue 255) instead",
                    pictures.alpha);
    }
    if (pictures.nearKey.total > 0) {
        report.warn("picture-near-key",
                    "pixels near the key colour but not exactly it (the pink fringe of smoothed "
                    "drawing): they are drawn, as a pink edge round the figure; draw without "
                    "antialiasing, so that every see-through pixel is exactly red 255, green 0, "
                    "blue 255",
                    pictures.nearKey);
    }
}

}  // namespace worldcheck
