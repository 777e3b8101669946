// Reads BMP files: the headers and their checks, palettes and bit masks, plain rows in every depth
// we take and run-length rows, into the top-left corner of a picture.
#include "platform/bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr uint32_t compressionNone = 0;
constexpr uint32_t compressionRle8 = 1;
constexpr uint32_t compressionRle4 = 2;
constexpr uint32_t compressionMasks = 3;

constexpr uint64_t infoHeaderStart = 14;
constexpr uint32_t os2HeaderSize = 12;
constexpr uint32_t version4HeaderSize = 108;
// Where the masks sit in a header of 40 bytes or more: right after its first 40 bytes.
constexpr uint64_t headerMasksStart = infoHeaderStart + 40;

// The decoder reads at most this much of a file at a time, whatever the file's size.
constexpr size_t windowSize = 65536;
// Every header field and every header's masks lie in the file's first bytes.
constexpr size_t headBytes = 138;

// Every byte taken from the file goes through at(), after a holds() check: the whole file when
// it is in memory, else a window of it read from the source. A read that comes back short
// means the file has shrunk, and its size is lowered to what the read found.
class Bytes {
public:
    Bytes(const unsigned char* data, size_t size)
        : window_(data), windowLength_(data ? size : 0), size_(data ? size : 0) {}
    Bytes(BmpSource& source, uint64_t size, unsigned char* buffer)
        : source_(&source), buffer_(buffer), size_(size) {}

    bool holds(uint64_t offset, uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    uint64_t after(uint64_t offset) const { return offset < size_ ? size_ - offset : 0; }

    // The `count` bytes at `offset` (at most windowSize), or null when the file ends before.
    const unsigned char* at(uint64_t offset, size_t count) {
        if (offset >= windowStart_ && offset - windowStart_ <= windowLength_ &&
            count <= windowLength_ - (offset - windowStart_)) {
            return window_ + (offset - windowStart_);
        }
        return source_ && holds(offset, count) ? refill(offset, count) : nullptr;
    }

    // Up to `count` bytes at `offset`, fewer where the file ends; how many, with `bytes` on them.
    size_t upTo(uint64_t offset, size_t count, const unsigned char*& bytes) {
        for (;;) {
            size_t present = size_t(std::min<uint64_t>(count, after(offset)));
            if (present == 0 || (bytes = at(offset, present))) {
                return present;
            }
        }
    }

    // How many zero bytes follow from `offset` on, counting at most `most`: a word at a time.
    uint64_t zeroBytesAt(uint64_t offset, uint64_t most) {
        uint64_t zeros = 0;
        while (zeros < most) {
            const unsigned char* bytes = at(offset + zeros, 1);
            if (!bytes) {
                break;
            }
            size_t inWindow = windowLength_ - size_t(offset + zeros - windowStart_);
            size_t count = size_t(std::min<uint64_t>(inWindow, most - zeros));
            size_t run = 0;
            for (uint64_t word = 0; run + 8 <= count; run += 8) {
                std::memcpy(&word, bytes + run, 8);
                if (word != 0) {
                    break;
                }
            }
            while (run < count && bytes[run] == 0) {
                ++run;
            }
            zeros += run;
            if (run < count) {
                break;
            }
        }
        return zeros;
    }

private:
    const unsigned char* refill(uint64_t offset, size_t count) {
        size_t want = size_t(std::min<uint64_t>(windowSize, size_ - offset));
        size_t got = source_->read(offset, buffer_, want);
        windowStart_ = offset;
        windowLength_ = std::min(got, want);
        window_ = buffer_;
        if (windowLength_ < want) {
            size_ = offset + windowLength_;
        }
        return count <= windowLength_ ? window_ : nullptr;
    }

    BmpSource* source_ = nullptr;
    unsigned char* buffer_ = nullptr;
    const unsigned char* window_ = nullptr;
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
    uint64_t size_;
};

// The first headBytes of the file (fewer in a shorter one), read once.
struct Head {
    unsigned char bytes[headBytes] = {};

    uint32_t u16(uint64_t offset) const { return bytes[offset] | uint32_t(bytes[offset + 1]) << 8; }
    uint32_t u32(uint64_t offset) const { return u16(offset) | u16(offset + 2) << 16; }
};

// One colour channel of a masked pixel: where its bits lie and how many there are.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

Channel channelFor(uint32_t mask) {
    if (mask == 0) {
        return {};
    }
    int shift = std::countr_zero(mask);
    return {mask, shift, int(std::bit_width(mask >> shift))};
}

// Widens a channel to 8 bits so that its largest value becomes 255 where it has 4 bits or more.
uint32_t widen(const Channel& channel, uint32_t value) {
    uint32_t v = (value & channel.mask) >> channel.shift;
    int bits = channel.bits;
    if (bits >= 8) {
        return v >> (bits - 8);
    }
    if (bits >= 4) {
        return v << (8 - bits) | v >> (2 * bits - 8);
    }
    return v << (8 - bits);
}

// What the header says about the pixels, after its checks have passed.
struct Layout {
    int64_t width = 0;
    int64_t height = 0;  // the magnitude; topDown tells the order of the rows
    bool topDown = false;
    int depth = 0;
    uint32_t compression = compressionNone;
    uint64_t pixelOffset = 0;
    // Entries that the file does not hold stay black.
    std::array<Pixel, 256> palette{};
    Channel red, green, blue, alpha;
};

// A reason to reject: a text, with a number after it when hasNumber.
struct Rejection {
    const char* text = nullptr;
    bool hasNumber = false;
    long long number = 0;
};

Rejection rejectWith(const char* text) { return {text, false, 0}; }
Rejection rejectWith(const char* text, long long number) { return {text, true, number}; }

bool isReadDepth(int depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

void readPalette(Bytes& file, uint32_t headerSize, Layout& layout) {
    uint64_t start = infoHeaderStart + headerSize;
    uint64_t entrySize = headerSize == os2HeaderSize ? 3 : 4;
    uint64_t entries = layout.pixelOffset > start ? (layout.pixelOffset - start) / entrySize : 0;
    entries = std::min(entries, uint64_t(1) << layout.depth);
    layout.palette.fill(black);
    const unsigned char* bytes = nullptr;
    entries = file.upTo(start, size_t(entries * entrySize), bytes) / entrySize;
    for (uint64_t i = 0; i < entries; ++i) {
        const unsigned char* entry = bytes + i * entrySize;
        layout.palette[i] =
            0xFF000000 | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
    }
}

// Masks for 16, 24 and 32 bits; false when the file ends before the masks it names.
bool readMasks(const Bytes& file, const Head& head, uint32_t headerSize, Layout& layout) {
    std::array<uint32_t, 4> masks{};
    if (layout.compression == compressionMasks) {
        // The 52- and 56-byte headers hold the masks in the place where a 40-byte header is
        // followed by them; any other header without masks of its own is followed by them.
        uint64_t start = infoHeaderStart + headerSize;
        if (headerSize == 52 || headerSize == 56 || headerSize >= version4HeaderSize) {
            start = headerMasksStart;
        }
        if (!file.holds(start, 12)) {
            return false;
        }
        masks = {head.u32(start), head.u32(start + 4), head.u32(start + 8), 0};
    } else if (layout.depth <= 16) {
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else {
        masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
    }
    if (headerSize >= version4HeaderSize && layout.depth == 32) {
        masks[3] = head.u32(headerMasksStart + 12);
    }
    layout.red = channelFor(masks[0]);
    layout.green = channelFor(masks[1]);
    layout.blue = channelFor(masks[2]);
    layout.alpha = channelFor(masks[3]);
    return true;
}

// The one parser of the file and info headers, shared by decoding and by bmpRejection.
Rejection readHeader(Bytes& file, Layout& layout) {
    Head head;
    const unsigned char* start = nullptr;
    size_t headLength = file.upTo(0, headBytes, start);
    std::copy_n(start, headLength, head.bytes);
    if (!file.holds(0, 2) || head.bytes[0] != 'B' || head.bytes[1] != 'M') {
        return rejectWith("not a BMP file (signature)");
    }
    if (!file.holds(0, infoHeaderStart + 4)) {
        return rejectWith("header cut short");
    }
    layout.pixelOffset = head.u32(10);
    uint32_t headerSize = head.u32(infoHeaderStart);
    if (headerSize < 16 && headerSize != os2HeaderSize) {
        return rejectWith("unsupported header size", headerSize);
    }
    if (!file.holds(infoHeaderStart, headerSize)) {
        return rejectWith("header cut short");
    }
    uint32_t planes = 0;
    int64_t height = 0;
    if (headerSize == os2HeaderSize) {
        layout.width = head.u16(18);
        height = head.u16(20);
        planes = head.u16(22);
        layout.depth = int(head.u16(24));
    } else {
        layout.width = int32_t(head.u32(18));
        height = int32_t(head.u32(22));
        planes = head.u16(26);
        layout.depth = int(head.u16(28));
        if (headerSize >= 20) {
            layout.compression = head.u32(30);
        }
    }
    if (planes > 1) {
        return rejectWith("planes is", planes);
    }
    if (layout.width < 1) {
        return rejectWith("width", layout.width);
    }
    if (height == 0) {
        return rejectWith("height 0");
    }
    if (layout.compression > compressionMasks) {
        return rejectWith("compression", layout.compression);
    }
    bool runLength = layout.compression == compressionRle8 || layout.compression == compressionRle4;
    if (height < 0 && runLength) {
        return rejectWith("top-down rows with RLE");
    }
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    if (!isReadDepth(layout.depth)) {
        return rejectWith("depth", layout.depth);
    }
    if (layout.compression == compressionRle8 && layout.depth != 8) {
        return rejectWith("RLE8 with depth", layout.depth);
    }
    if (layout.compression == compressionRle4 && layout.depth != 4) {
        return rejectWith("RLE4 with depth", layout.depth);
    }
    // Compression 3 of a palette picture is Huffman coding in the 64-byte header, not masks.
    if (layout.compression == compressionMasks && layout.depth <= 8) {
        return rejectWith("bit masks with depth", layout.depth);
    }
    if (layout.depth <= 8) {
        readPalette(file, headerSize, layout);
    } else if (!readMasks(file, head, headerSize, layout)) {
        return rejectWith("bit masks cut short");
    }
    return {};
}

uint32_t rawPixel(const unsigned char* row, int depth, uint64_t x) {
    switch (depth) {
        case 1:
            return row[x >> 3] >> (7 - (x & 7)) & 1;
        case 4:
            return row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF;
        case 8:
            return row[x];
        case 16:
            return row[2 * x] | uint32_t(row[2 * x + 1]) << 8;
        case 24:
            return row[3 * x] | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
        default:
            return row[4 * x] | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
                   uint32_t(row[4 * x + 3]) << 24;
    }
}

Pixel colourOf(const Layout& layout, uint32_t value) {
    if (layout.depth <= 8) {
        return layout.palette[value];
    }
    uint32_t alpha = layout.alpha.mask ? widen(layout.alpha, value) : 255;
    return alpha << 24 | widen(layout.red, value) << 16 | widen(layout.green, value) << 8 |
           widen(layout.blue, value);
}

// Plain rows. Only the rows and columns that land in the picture are read, so a header's claims
// cost nothing beyond them; a row counts when the bytes of all its pixels are present.
void placeRows(const Layout& layout, Bytes& file, Pixel* picture, int width, int height) {
    uint64_t bits = uint64_t(layout.width) * uint64_t(layout.depth);
    uint64_t rowPixelBytes = (bits + 7) / 8;
    uint64_t rowBytes = (bits + 31) / 32 * 4;
    int64_t columns = std::min<int64_t>(layout.width, width);
    int64_t rows = std::min<int64_t>(layout.height, height);
    size_t readBytes = size_t((uint64_t(columns) * uint64_t(layout.depth) + 7) / 8);
    for (int64_t y = 0; y < rows; ++y) {
        uint64_t fileRow = layout.topDown ? uint64_t(y) : uint64_t(layout.height - 1 - y);
        // Asked again for each row, as a file found shorter while it is read has fewer.
        uint64_t available = file.after(layout.pixelOffset);
        uint64_t rowsPresent =
            available / rowBytes + (available % rowBytes >= rowPixelBytes ? 1 : 0);
        if (fileRow >= rowsPresent) {
            continue;
        }
        const unsigned char* row = file.at(layout.pixelOffset + fileRow * rowBytes, readBytes);
        if (!row) {
            continue;
        }
        Pixel* out = picture + size_t(y) * size_t(width);
        for (int64_t x = 0; x < columns; ++x) {
            out[x] = colourOf(layout, rawPixel(row, layout.depth, uint64_t(x)));
        }
    }
}

// Run-length rows, bottom row first. Pixels that a delta or an early end of line skips keep what
// they had, and runs past the right edge are dropped rather than wrapped. The codes are read
// through the window, so a huge file costs time but no memory.
void placeRunLengthRows(const Layout& layout, Bytes& file, Pixel* picture, int width, int height) {
    bool fourBits = layout.compression == compressionRle4;
    int64_t columns = std::min<int64_t>(layout.width, width);
    int64_t x = 0;
    int64_t fileRow = 0;
    auto put = [&](uint32_t index) {
        int64_t y = layout.height - 1 - fileRow;
        if (x < columns && y < height) {
            picture[size_t(y) * size_t(width) + size_t(x)] = layout.palette[index];
        }
        ++x;
    };
    uint64_t at = layout.pixelOffset;
    while (fileRow < layout.height) {
        const unsigned char* code = file.at(at, 2);
        if (!code) {
            return;
        }
        uint32_t count = code[0];
        uint32_t value = code[1];
        at += 2;
        if (count > 0) {
            int64_t visible = std::clamp<int64_t>(columns - x, 0, count);
            for (int64_t i = 0; i < visible; ++i) {
                put(!fourBits ? value : (i % 2 == 0 ? value >> 4 : value & 0xF));
            }
            x += count - visible;
        } else if (value == 0) {
            x = 0;
            ++fileRow;
            // A file padded with zeros is one end of line after another: 2 GiB of them took 3 s
            // a code at a time, and take a fraction of that a word at a time.
            uint64_t ends = file.zeroBytesAt(at, 2 * uint64_t(layout.height - fileRow)) / 2;
            fileRow += int64_t(ends);
            at += 2 * ends;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            const unsigned char* move = file.at(at, 2);
            if (!move) {
                return;
            }
            x += move[0];
            fileRow += move[1];
            at += 2;
        } else {
            size_t bytes = fourBits ? (value + 1) / 2 : value;
            const unsigned char* run = nullptr;
            size_t present = file.upTo(at, bytes, run);
            uint64_t pixels = std::min<uint64_t>(value, fourBits ? present * 2 : present);
            for (uint64_t i = 0; i < pixels; ++i) {
                uint32_t byte = run[fourBits ? i / 2 : i];
                put(!fourBits ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0xF));
            }
            if (present < bytes) {
                return;
            }
            at += bytes + (bytes & 1);  // absolute runs end on a 16-bit boundary
        }
    }
}

bool decode(Bytes& file, Pixel* picture, int width, int height) {
    Layout layout;
    if (readHeader(file, layout).text) {
        return false;
    }
    if (!picture || width < 1 || height < 1) {
        return true;
    }
    if (layout.compression == compressionRle8 || layout.compression == compressionRle4) {
        placeRunLengthRows(layout, file, picture, width, height);
    } else {
        placeRows(layout, file, picture, width, height);
    }
    return true;
}

// The reason as one text, valid until the next call on the same thread; null for none.
const char* rejectionText(const Rejection& rejection) {
    if (!rejection.text) {
        return nullptr;
    }
    thread_local char text[80];
    size_t length = std::min(std::strlen(rejection.text), sizeof text - 24);
    std::memcpy(text, rejection.text, length);
    char* end = text + length;
    if (rejection.hasNumber) {
        *end++ = ' ';
        end = std::to_chars(end, text + sizeof text - 1, rejection.number).ptr;
    }
    *end = '\0';
    return text;
}

}  // namespace

bool decodeBmp(const unsigned char* data, size_t size, Pixel* picture, int width, int height) {
    Bytes file(data, size);
    return decode(file, picture, width, height);
}

bool decodeBmp(BmpSource& source, uint64_t size, Pixel* picture, int width, int height) {
    auto window = std::make_unique<unsigned char[]>(windowSize);
    Bytes file(source, size, window.get());
    return decode(file, picture, width, height);
}

const char* bmpRejection(const unsigned char* data, size_t size) {
    Layout layout;
    Bytes file(data, size);
    return rejectionText(readHeader(file, layout));
}

const char* bmpRejection(BmpSource& source, uint64_t size, BmpHeader* header) {
    auto window = std::make_unique<unsigned char[]>(windowSize);
    Bytes file(source, size, window.get());
    Layout layout;
    Rejection rejection = readHeader(file, layout);
    if (!rejection.text && header) {
        *header = {layout.width, layout.height,      layout.topDown,
                   layout.depth, layout.compression, layout.pixelOffset};
    }
    return rejectionText(rejection);
}

}  // namespace platform
