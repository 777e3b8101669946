// Our own BMP writer, the decoder's other half: the generator, the Tiled tool and the tests make
// every BMP file with it, from raw values exactly as they are to be stored. The game writes none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/platform.h"

namespace platform {

using BmpBytes = std::vector<unsigned char>;

struct BmpForm {
    int width = 5;
    int height = 3;
    int depth = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    bool topDown = false;           // written as a negative height
    std::vector<uint32_t> palette;  // 0xRRGGBB; 3-byte entries with the 12-byte header
    std::vector<uint32_t> masks;    // red, green, blue (, alpha), where the form keeps them
    uint32_t pixelsPerMetre = 0;    // both ways, with headers of 40 bytes and more; 0 says none
};

// Little-endian fields at `at`, the bytes grown to hold them.
void putU16(BmpBytes& bytes, size_t at, uint32_t value);
void putU32(BmpBytes& bytes, size_t at, uint32_t value);
void append(BmpBytes& bytes, std::initializer_list<unsigned> values);

// The rows of raw values (palette indices, packed words or 0xRRGGBB), top row first, each row
// packed from the high bits and padded to 4 bytes, in the order the form stores them.
BmpBytes packRows(const BmpForm& form, const std::vector<uint32_t>& values);
// The headers and the palette, then pixelData as it stands (packed rows or run-length codes).
BmpBytes bmpWithData(const BmpForm& form, const BmpBytes& pixelData);
BmpBytes bmpFile(const BmpForm& form, const std::vector<uint32_t>& values);
// A plain 24-bit bottom-up file of width x height pixels, top row first, the plainest form
// every reader takes; alpha is not stored, so the key colour stays the key colour.
BmpBytes bmpOfPixels(const std::vector<Pixel>& pixels, int width, int height,
                     uint32_t pixelsPerMetre = 0);

}  // namespace platform
