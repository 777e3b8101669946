// Feeds arbitrary bytes to the BMP decoder: it must never write outside the picture, and a file
// it rejects must leave the picture as it was and be the one that bmpRejection names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bmp.h"

namespace {

constexpr platform::Pixel canary = 0xA5C3E1F0;
constexpr size_t guard = 256;  // pixels on each side of the picture

void decodeInto(const uint8_t* data, size_t size, int width, int height, bool accepted) {
    size_t area = size_t(width) * size_t(height);
    std::vector<platform::Pixel> buffer(guard + area + guard, canary);
    bool result = platform::decodeBmp(data, size, buffer.data() + guard, width, height);
    if (result != accepted) {
        std::abort();
    }
    for (size_t i = 0; i < guard; ++i) {
        if (buffer[i] != canary || buffer[guard + area + i] != canary) {
            std::abort();
        }
    }
    if (!result) {
        for (size_t i = guard; i < guard + area; ++i) {
            if (buffer[i] != canary) {
                std::abort();
            }
        }
    }
}

// The same bytes read once more as a file whose size was taken before it was cut short: it
// claims more bytes than it gives.
class ShrunkFile final : public platform::BmpSource {
public:
    ShrunkFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t read(uint64_t offset, unsigned char* into, size_t count) override {
        size_t got = offset < size_ ? std::min<size_t>(count, size_ - size_t(offset)) : 0;
        if (got > 0) {
            std::copy_n(data_ + offset, got, into);
        }
        return got;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

void decodeShrunk(const uint8_t* data, size_t size) {
    size_t kept = size > 0 ? size - data[size - 1] % (size + 1) : 0;
    ShrunkFile file(data, kept);
    std::vector<platform::Pixel> buffer(guard + 32 * 32 + guard, canary);
    platform::decodeBmp(file, size, buffer.data() + guard, 32, 32);
    for (size_t i = 0; i < guard; ++i) {
        if (buffer[i] != canary || buffer[guard + 32 * 32 + i] != canary) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool accepted = platform::bmpRejection(data, size) == nullptr;
    decodeInto(data, size, 32, 32, accepted);
    decodeInto(data, size, 1, 1, accepted);
    decodeInto(data, size, 7, 3, accepted);
    decodeInto(data, size, 64, 48, accepted);
    decodeShrunk(data, size);
    return 0;
}
