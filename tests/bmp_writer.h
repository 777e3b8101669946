// The one BMP writer of the tests and benchmarks: small files for the decoder's checks in every
// header form, depth and row order we read, from raw values exactly as they are to be stored,
// and the plain 24-bit fixture picture made from screen pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bmptest {

using Bytes = std::vector<unsigned char>;

struct BmpForm {
    int width = 5;
    int height = 3;
    int depth = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    bool topDown = false;           // written as a negative height
    std::vector<uint32_t> palette;  // 0xRRGGBB; 3-byte entries with the 12-byte header
    std::vector<uint32_t> masks;    // red, green, blue (, alpha), where the form keeps them
};

inline void putU16(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 2) {
        bytes.resize(at + 2);
    }
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

inline void putU32(Bytes& bytes, size_t at, uint32_t value) {
    putU16(bytes, at, value & 0xFFFF);
    putU16(bytes, at + 2, value >> 16);
}

inline void append(Bytes& bytes, std::initializer_list<unsigned> values) {
    for (unsigned v : values) {
        bytes.push_back(uint8_t(v));
    }
}

// The rows of raw values (palette indices or packed words), top row first, each row packed from
// the high bits and padded to 4 bytes, in the order the form stores them.
inline Bytes packRows(const BmpForm& form, const std::vector<uint32_t>& values) {
    size_t rowBytes = (size_t(form.width) * form.depth + 31) / 32 * 4;
    Bytes rows(rowBytes * form.height, 0);
    for (int y = 0; y < form.height; ++y) {
        int fileRow = form.topDown ? y : form.height - 1 - y;
        unsigned char* row = rows.data() + rowBytes * fileRow;
        for (int x = 0; x < form.width; ++x) {
            uint32_t v = values[size_t(y) * form.width + x];
            size_t bit = size_t(x) * form.depth;
            if (form.depth < 8) {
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

// The headers and the palette, then pixelData as it stands (packed rows or run-length codes).
inline Bytes bmpWithData(const BmpForm& form, const Bytes& pixelData) {
    Bytes file;
    append(file, {'B', 'M'});
    putU32(file, 14, form.headerSize);
    if (form.headerSize == 12) {
        putU16(file, 18, form.width);
        putU16(file, 20, form.height);
        putU16(file, 22, 1);
        putU16(file, 24, form.depth);
    } else {
        file.resize(14 + form.headerSize, 0);
        putU32(file, 18, form.width);
        putU32(file, 22, uint32_t(form.topDown ? -form.height : form.height));
        putU16(file, 26, 1);
        putU16(file, 28, form.depth);
        if (form.headerSize >= 20) {
            putU32(file, 30, form.compression);
        }
        if (form.headerSize >= 24) {
            putU32(file, 34, uint32_t(pixelData.size()));
        }
    }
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
    putU32(file, 10, uint32_t(file.size()));
    file.insert(file.end(), pixelData.begin(), pixelData.end());
    putU32(file, 2, uint32_t(file.size()));
    return file;
}

inline Bytes bmpFile(const BmpForm& form, const std::vector<uint32_t>& values) {
    return bmpWithData(form, packRows(form, values));
}

// A plain 24-bit bottom-up file of 0xAARRGGBB pixels, width x height, top row first; alpha is
// not stored.
inline Bytes bmpOfPixels(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<uint32_t> values(pixels.size());
    std::transform(pixels.begin(), pixels.end(), values.begin(),
                   [](uint32_t p) { return p & 0xFFFFFF; });
    BmpForm form;
    form.width = width;
    form.height = height;
    return bmpFile(form, values);
}

// Run-length codes (8 bits a pixel, or 4 with form.depth 4) of palette indices, top row first:
// repeated pixels as runs, other stretches of three or more as absolute runs, each row ended.
inline Bytes runLengthRows(const BmpForm& form, const std::vector<uint32_t>& values) {
    bool fourBits = form.depth == 4;
    Bytes codes;
    for (int fileRow = 0; fileRow < form.height; ++fileRow) {
        const uint32_t* row = values.data() + size_t(form.height - 1 - fileRow) * form.width;
        int x = 0;
        while (x < form.width) {
            int same = 1;
            while (x + same < form.width && same < 255 && row[x + same] == row[x]) {
                ++same;
            }
            int literal = 0;
            while (x + literal < form.width && literal < 254 &&
                   (x + literal + 1 >= form.width || row[x + literal + 1] != row[x + literal])) {
                ++literal;
            }
            if (same >= 2 || literal < 3) {
                uint32_t pair = fourBits ? row[x] << 4 | row[x] : row[x];
                append(codes, {unsigned(same), pair});
                x += same;
                continue;
            }
            append(codes, {0, unsigned(literal)});
            size_t bytes = fourBits ? size_t(literal + 1) / 2 : size_t(literal);
            for (size_t b = 0; b < bytes; ++b) {
                if (!fourBits) {
                    codes.push_back(uint8_t(row[x + b]));
                } else {
                    uint32_t low = 2 * b + 1 < size_t(literal) ? row[x + 2 * b + 1] : 0;
                    codes.push_back(uint8_t(row[x + 2 * b] << 4 | low));
                }
            }
            if (bytes % 2 == 1) {
                codes.push_back(0);  // absolute runs end on a 16-bit boundary
            }
            x += literal;
        }
        append(codes, {0, 0});
    }
    append(codes, {0, 1});
    return codes;
}

}  // namespace bmptest
