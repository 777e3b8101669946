// Writing BMP files field by field, in any header form, depth and row order the decoder reads.
#include "platform/bmp_writer.h"

#include <algorithm>

namespace platform {

void putU16(BmpBytes& bytes, size_t at, uint32_t value) {
    // Only grows, with zeros filling any gap; a field already inside the bytes is overwritten in
    // place, which lets bmpWithData come back to offsets 10 and 2 once the sizes are known.
    if (bytes.size() < at + 2) {
        bytes.resize(at + 2);
    }
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void putU32(BmpBytes& bytes, size_t at, uint32_t value) {
    putU16(bytes, at, value & 0xFFFF);
    putU16(bytes, at + 2, value >> 16);
}

void append(BmpBytes& bytes, std::initializer_list<unsigned> values) {
    for (unsigned v : values) {
        bytes.push_back(uint8_t(v));
    }
}

BmpBytes packRows(const BmpForm& form, const std::vector<uint32_t>& values) {
    // Width 5 at 24 bits is 120 bits: (120 + 31) / 32 * 4 = 16 bytes, 15 of pixels and one of
    // padding.
    size_t rowBytes = (size_t(form.width) * form.depth + 31) / 32 * 4;
    BmpBytes rows(rowBytes * form.height, 0);
    for (int y = 0; y < form.height; ++y) {
        int fileRow = form.topDown ? y : form.height - 1 - y;
        unsigned char* row = rows.data() + rowBytes * fileRow;
        for (int x = 0; x < form.width; ++x) {
            // `values` must hold width * height entries; nothing checks it here.
            uint32_t v = values[size_t(y) * form.width + x];
            size_t bit = size_t(x) * form.depth;
            if (form.depth < 8) {
                // ORed into zeroed bytes, leftmost pixel highest: at depth 4, x = 0 shifts by 4
                // and x = 1 by 0. A value wider than the depth would spill into its left
                // neighbour.
                row[bit / 8] |= uint8_t(v << (8 - form.depth - bit % 8));
            } else {
                for (int b = 0; b < form.depth / 8; ++b) {
                    row[bit / 8 + b] = uint8_t(v >> (8 * b));
                }
            }
        }
    }
    return rows;
}

BmpBytes bmpWithData(const BmpForm& form, const BmpBytes& pixelData) {
    BmpBytes file;
    append(file, {'B', 'M'});
    putU32(file, 14, form.headerSize);
    if (form.headerSize == 12) {
        putU16(file, 18, form.width);
        putU16(file, 20, form.height);
        putU16(file, 22, 1);
        putU16(file, 24, form.depth);
    } else {
        // Sized first, so fields not set below stay zero and an appended palette starts right
        // after the header.
        file.resize(14 + form.headerSize, 0);
        putU32(file, 18, form.width);
        putU32(file, 22, uint32_t(form.topDown ? -form.height : form.height));
        putU16(file, 26, 1);
        putU16(file, 28, form.depth);
        // A 16-byte header ends at offset 30, so writing this field there would lengthen it and
        // shift what follows.
        if (form.headerSize >= 20) {
            putU32(file, 30, form.compression);
        }
        if (form.headerSize >= 24) {
            putU32(file, 34, uint32_t(pixelData.size()));
        }
        if (form.headerSize >= 40) {
            putU32(file, 38, form.pixelsPerMetre);
            putU32(file, 42, form.pixelsPerMetre);
        }
    }
    // The same header sizes for which readMasks looks at offset 54, which is 14 + 40.
    bool masksInHeader = form.headerSize == 52 || form.headerSize == 56 || form.headerSize >= 108;
    for (size_t i = 0; i < form.masks.size(); ++i) {
        if (masksInHeader) {
            putU32(file, 54 + 4 * i, form.masks[i]);
        } else {
            putU32(file, file.size(), form.masks[i]);
        }
    }
    for (uint32_t colour : form.palette) {
        append(file, {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF});
        if (form.headerSize != 12) {
            file.push_back(0);
        }
    }
    // Must come before the pixels are added: the size so far is their offset, 54 for a 40-byte
    // header without masks or palette.
    putU32(file, 10, uint32_t(file.size()));
    file.insert(file.end(), pixelData.begin(), pixelData.end());
    putU32(file, 2, uint32_t(file.size()));
    return file;
}

// The rows are always packed plain, so run-length codes have to go through bmpWithData.
BmpBytes bmpFile(const BmpForm& form, const std::vector<uint32_t>& values) {
    return bmpWithData(form, packRows(form, values));
}

BmpBytes bmpOfPixels(const std::vector<Pixel>& pixels, int width, int height,
                     uint32_t pixelsPerMetre) {
    std::vector<uint32_t> values(pixels.size());
    std::transform(pixels.begin(), pixels.end(), values.begin(),
                   [](Pixel p) { return p & 0xFFFFFF; });
    BmpForm form;
    form.width = width;
    form.height = height;
    form.pixelsPerMetre = pixelsPerMetre;
    return bmpFile(form, values);
}

}  // namespace platform
