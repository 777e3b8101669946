// A plain 24-bit bottom-up BMP file of given pixels: the fixture picture of tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

// Pixels are 0xAARRGGBB, width x height, top row first; alpha is not stored.
inline std::vector<unsigned char> bmpFile(const std::vector<uint32_t>& pixels, int width,
                                          int height) {
    int rowBytes = (width * 3 + 3) & ~3;
    uint32_t dataSize = uint32_t(rowBytes) * uint32_t(height);
    std::vector<unsigned char> file(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        size_t row = 54 + size_t(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * width + x];
            file[row + x * 3 + 0] = static_cast<unsigned char>(p);
            file[row + x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            file[row + x * 3 + 2] = static_cast<unsigned char>(p >> 16);
        }
    }
    return file;
}

}  // namespace fixtures
