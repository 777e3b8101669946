// Our own BMP decoder: the bytes of a file in, 32-bit pixels out. It never touches files, so the
// picture loader, the world checker and the tests all feed it bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Decodes a BMP file's bytes into the top-left corner of a width x height picture of
// 0xAARRGGBB pixels (row-major, top row first), leaving other pixels as they are.
// Returns true when the file passed the header checks (even if its pixel data ends early),
// false when it was rejected and the picture was left unchanged.
bool decodeBmp(const unsigned char* data, size_t size, Pixel* picture, int width, int height);

// Where the decoder gets the bytes of a file that is not in memory: up to `count` bytes from
// `offset` on, returning how many came; fewer only where the data ends.
class BmpSource {
public:
    virtual size_t read(uint64_t offset, unsigned char* into, size_t count) = 0;

protected:
    ~BmpSource() = default;
};

// The same decoding, over `size` bytes of a source read through a small window of fixed size:
// a file that turns out shorter than `size` while it is read just ends there.
bool decodeBmp(BmpSource& source, uint64_t size, Pixel* picture, int width, int height);

// Why the decoder rejects these bytes ("not a BMP file (signature)", "unsupported header size
// 14", "planes is 2", "width 0", "height 0", "compression 4", "top-down rows with RLE",
// "bit masks with depth 8",
// "depth 33" ...), or nullptr when it accepts them. The text stays valid until the next call
// on the same thread.
const char* bmpRejection(const unsigned char* data, size_t size);

// What the header of an accepted file says, as the decoder read it.
struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;  // the magnitude; topDown tells the order of the rows
    bool topDown = false;
    int depth = 0;
    uint32_t compression = 0;
    uint64_t pixelOffset = 0;
};

// The same judgement over `size` bytes of a source, read through the decoder's window; for a
// file it accepts, fills `header` when one is given.
const char* bmpRejection(BmpSource& source, uint64_t size, BmpHeader* header = nullptr);

}  // namespace platform
