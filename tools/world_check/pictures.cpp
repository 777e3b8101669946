// The pictures as the game decodes them: which it rejects and why, and what it draws that the
// maker may not expect (the wrong size, data cut short, alpha, a pink fringe, see-through ground).
#include "world/pictures.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "check.h"
#include "platform/bmp.h"
#include "world/cell_pictures.h"
#include "world/world.h"

namespace worldcheck {

namespace {

// The picture file read for the decoder, as the game's picture reader reads it: a window at a
// time; a read that fails is kept, to be said.
class PictureSource final : public platform::BmpSource {
public:
    explicit PictureSource(int fd) : fd_(fd) {}

    size_t read(uint64_t offset, unsigned char* into, size_t count) override {
        size_t got = 0;
        while (got < count) {
            ssize_t part = ::pread(fd_, into + got, count - got, off_t(offset + got));
            if (part > 0) {
                got += size_t(part);
            } else if (part == 0) {
                break;
            } else if (errno != EINTR) {
                error_ = errno;
                break;
            }
        }
        return got;
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// A file of another picture format named .bmp: its format and how to turn it into a BMP the
// game reads, its see-through parts in the key colour with hard edges (no pink fringe).
std::string otherFormat(const std::vector<unsigned char>& bytes, const std::string& name) {
    const std::string file = shown(name);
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
                   "e.g. with ImageMagick: convert ", file, " -channel A -threshold 50% +channel ",
                   "-background '#FF00FF' -flatten BMP3:", file});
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

// One decoding over a fill that no pixel without alpha can match (every such pixel comes out
// opaque); only a 32-bit picture, whose alpha mask may give a pixel any value, is decoded again
// over a second fill. A run-length picture, whose decoding may walk the whole file, has no alpha
// and is decoded once.
Decoded decodeAsTheGame(PictureSource& file, uint64_t size, const platform::BmpHeader& h) {
    Pixels first(pictureSide * pictureSide, 0x00000000);
    platform::decodeBmp(file, size, first.data(), pictureSide, pictureSide);
    Decoded d{first, std::vector<bool>(first.size())};
    if (h.depth != 32) {
        for (size_t i = 0; i < first.size(); ++i) {
            d.filled[i] = first[i] != 0x00000000;
        }
        return d;
    }
    Pixels second(first.size(), 0xFFFFFFFF);
    platform::decodeBmp(file, size, second.data(), pictureSide, pictureSide);
    for (size_t i = 0; i < first.size(); ++i) {
        d.filled[i] = !(first[i] == 0x00000000 && second[i] == 0xFFFFFFFF);
    }
    return d;
}

// The alpha of each pixel as the file holds it, for 32-bit pictures (the game draws none of
// it); empty when every pixel has the same alpha, as in a file that does not use it. Only the
// pixels the game reads are read.
std::vector<int> alphaInFile(PictureSource& file, uint64_t size, const platform::BmpHeader& h,
                             const Decoded& d) {
    const uint64_t rowBytes = uint64_t(h.width) * 4;
    if (h.depth != 32) {
        return {};
    }
    std::vector<int> alpha(d.pixels.size(), -1);
    for (int64_t y = 0; y < std::min<int64_t>(h.height, pictureSide); ++y) {
        int64_t fileRow = h.topDown ? y : h.height - 1 - y;
        unsigned char row[pictureSide * 4];
        size_t got = 0;
        if (h.compression == 0 && uint64_t(fileRow) <= size / rowBytes) {
            got = file.read(h.pixelOffset + uint64_t(fileRow) * rowBytes, row,
                            size_t(std::min<int64_t>(h.width, pictureSide)) * 4);
        }
        for (int64_t x = 0; x < std::min<int64_t>(h.width, pictureSide); ++x) {
            size_t i = size_t(y * pictureSide + x);
            if (h.compression != 0) {
                alpha[i] = d.filled[i] ? int(d.pixels[i] >> 24) : -1;  // from the alpha mask
            } else {
                alpha[i] = size_t(x) * 4 + 3 < got ? row[x * 4 + 3] : -1;
            }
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
std::string sizeTrouble(const platform::BmpHeader& h) {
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
void checkTakenPicture(const std::string& label, PictureSource& file, uint64_t size,
                       const platform::BmpHeader& h, bool groundTile, PictureReport& report) {
    Decoded d = decodeAsTheGame(file, size, h);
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
    std::vector<int> alpha = alphaInFile(file, size, h, d);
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
    DataFile picture(joined({"Data\\", file}));
    if (!picture.present()) {
        report.troubles.add(label + ": missing");
        return false;
    }
    if (!picture.readable()) {
        report.unreadable.add(joined(
            {label, ": cannot read ", shown(picture.name()), " (", picture.whyUnreadable(), ")"}));
        return false;
    }
    PictureSource source(picture.fd());
    platform::BmpHeader header;
    const char* reason = platform::bmpRejection(source, picture.size(), &header);
    if (source.error() != 0) {
        report.unreadable.add(joined({label, ": cannot read ", shown(picture.name()), " (",
                                      std::strerror(source.error()), ")"}));
        return false;
    }
    if (reason) {
        std::string other = otherFormat(picture.head(), picture.name());
        report.troubles.add(label + ": " + (other.empty() ? rejectionText(reason) : other));
        return false;
    }
    checkTakenPicture(label, source, picture.size(), header, groundTile, report);
    if (source.error() != 0) {
        report.unreadable.add(joined({label, ": cannot read ", shown(picture.name()), " (",
                                      std::strerror(source.error()), ")"}));
        return false;
    }
    return true;
}

}  // namespace

PictureReport checkPictures(const std::vector<std::string>& kindNames) {
    PictureReport report;
    for (int n = 0; n < tilePictures; ++n) {
        std::string name = tilePictureName(n);
        if (!checkPicture(name, name, !isOverlay(tileCode(char('0' + n))), report)) {
            report.tilesNotTaken.push_back(n);
        }
    }
    for (size_t k = 0; k < kindNames.size(); ++k) {
        std::string name = kindPictureName(int(k));
        report.kindHasPicture.push_back(checkPicture(
            name, joined({name, " (kind ", std::to_string(k), ", \"", shown(kindNames[k]), "\")"}),
            false, report));
    }
    checkPicture(playerPictureName, std::string(playerPictureName) + " (the player)", false,
                 report);
    return report;
}

// The cells drawn with each tile picture the game did not take.
Findings cellsWithoutTheirPicture(const std::vector<int>& tiles) {
    Findings found;
    if (tiles.empty()) {
        return found;
    }
    int64_t cells[tilePictures] = {};
    for (const auto& column : worldMap) {
        for (const TileCode& code : column) {
            if (code.byte() >= '0' && code.byte() <= '9') {
                ++cells[code.byte() - '0'];
            }
        }
    }
    for (int n : tiles) {
        std::string picture = joined({"t", std::to_string(n), ".bmp: "});
        std::string count = std::to_string(cells[n]);
        if (cells[n] == 0) {
            continue;
        }
        if (isOverlay(tileCode(char('0' + n)))) {
            found.add(picture + "the " + count + " cells of \"5\" show their ground, no tree");
        } else {
            found.add(joined({picture, "every cell of \"", std::to_string(n),
                              "\" is drawn as nothing: ", count, " cells"}));
        }
    }
    return found;
}

void warnAboutPictures(Report& report, const PictureReport& pictures) {
    Findings undrawn = cellsWithoutTheirPicture(pictures.tilesNotTaken);
    if (undrawn.total > 0) {
        report.warn("cells-without-picture",
                    "tile pictures the game did not take (see the pictures above): each cell of "
                    "their digit is drawn as nothing, black with old frames showing through; "
                    "give the game a BMP file it reads under that name",
                    undrawn);
    }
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
