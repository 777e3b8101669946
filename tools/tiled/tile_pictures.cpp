// Drawing the tileset images: the game's own pictures where it has them, and the game's 8 x 8
// font for every code that has none.
#include "tile_pictures.h"

#include "platform/bmp_writer.h"
#include "platform/font8x8.h"
#include "world/cell_pictures.h"
#include "world/world.h"

namespace {

using platform::Pixel;

constexpr Pixel walkableBackground = 0xFF206030;
constexpr Pixel blockingBackground = 0xFF505058;
constexpr Pixel hazardBackground = 0xFFB02020;
constexpr Pixel unknownKindBackground = 0xFF8020A0;

Atlas emptyAtlas(size_t tiles) {
    Atlas atlas;
    atlas.rows = int((tiles + atlasColumns - 1) / atlasColumns);
    atlas.pixels.assign(size_t(atlas.width()) * atlas.height(), platform::keyColour);
    return atlas;
}

void place(Atlas& atlas, size_t tile, const PicturePixels& picture) {
    int left = int(tile % atlasColumns) * tileSize;
    int top = int(tile / atlasColumns) * tileSize;
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            atlas.pixels[size_t(top + y) * atlas.width() + left + x] = picture[y * tileSize + x];
        }
    }
}

// A glyph of the game's font, scaled up, with its top-left corner at (x, y) of a picture.
void drawGlyph(PicturePixels& picture, unsigned char c, int x, int y, int scale) {
    const unsigned char* rows = platform::glyphRows(c);
    for (int gy = 0; gy < 8 * scale; ++gy) {
        for (int gx = 0; gx < 8 * scale; ++gx) {
            if (rows[gy / scale] & (0x80 >> (gx / scale))) {
                picture[(y + gy) * tileSize + x + gx] = platform::white;
            }
        }
    }
}

PicturePixels codePicture(unsigned char code) {
    TileCode tile = tileCode(char(code));
    Pixel background = codeIsHazard(tile) ? hazardBackground
                       : codeBlocks(tile) ? blockingBackground
                                          : walkableBackground;
    PicturePixels picture(tileSize * tileSize, background);
    if (code > ' ' && code < 127) {
        drawGlyph(picture, code, 8, 8, 2);
    } else {
        // A space or a byte that does not print shows its value in hexadecimal.
        static const char digits[] = "0123456789ABCDEF";
        drawGlyph(picture, digits[code >> 4], 8, 12, 1);
        drawGlyph(picture, digits[code & 15], 16, 12, 1);
    }
    return picture;
}

// "r" has no picture in the game and shows only its ground; here it keeps a small letter in
// its corner so that it can be told from its ground in the editor.
PicturePixels overlayMarker(unsigned char code) {
    PicturePixels picture(tileSize * tileSize, platform::keyColour);
    drawGlyph(picture, code, 1, 1, 1);
    return picture;
}

}  // namespace

Atlas codesAtlas(const LoadedWorld& world, const std::vector<unsigned char>& codes) {
    Atlas atlas = emptyAtlas(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        unsigned char code = codes[i];
        int slot = tileSlotFor(tileCode(char(code)));
        if (slot >= 0 && slot < tilePictures) {
            place(atlas, i, world.tilePixels[size_t(slot)]);
        } else if (slot == overlaySlot) {
            place(atlas, i, overlayMarker(code));
        } else {
            place(atlas, i, codePicture(code));
        }
    }
    return atlas;
}

Atlas figuresAtlas(const LoadedWorld& world) {
    size_t kinds = world.kindPixels.size();
    Atlas atlas = emptyAtlas(kinds + 2);
    place(atlas, 0, world.playerPixels);
    for (size_t k = 0; k < kinds; ++k) {
        place(atlas, 1 + k, world.kindPixels[k]);
    }
    PicturePixels unknown(tileSize * tileSize, platform::keyColour);
    for (int y = 4; y < 28; ++y) {
        for (int x = 4; x < 28; ++x) {
            unknown[y * tileSize + x] = unknownKindBackground;
        }
    }
    drawGlyph(unknown, '?', 8, 8, 2);
    place(atlas, kinds + 1, unknown);
    return atlas;
}

std::string bmpFile(const Atlas& atlas) {
    platform::BmpBytes bytes = platform::bmpOfPixels(atlas.pixels, atlas.width(), atlas.height());
    return std::string(bytes.begin(), bytes.end());
}
