// The tests' and benchmarks' BMP files, made by the tools' own writer under the names the tests
// use, and the run-length codes that go inside some of them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bmp_writer.h"

namespace bmptest {

using Bytes = platform::BmpBytes;
using platform::append;
using platform::bmpFile;
using platform::BmpForm;
using platform::bmpOfPixels;
using platform::bmpWithData;
using platform::packRows;
using platform::putU16;
using platform::putU32;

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
