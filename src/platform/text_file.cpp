// Data files read in text mode, in bounded memory: CR LF as LF, nothing past a byte 26, and
// every read ended early once the player holds Esc during loading.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

namespace {

constexpr int endOfText = 26;  // Ctrl-Z: nothing from it on is read

std::atomic<bool> readsCut{false};

// Where the first 26 or CR stands in text[0, length), or length. Most chunks hold neither:
// one SIMD pass over them in place of a search for each.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// One bit for each of 32 bytes from `at` that is a 26 or a CR.
__attribute__((target("avx2"), always_inline)) inline uint32_t endsOrReturnsAt(
    const unsigned char* at) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return uint32_t(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(endOfText)),
                                             _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))));
}

__attribute__((target("avx2,bmi"))) size_t firstEndOrReturnWide(const unsigned char* text,
                                                                size_t length) {
    size_t i = 0;
    for (; i + 64 <= length; i += 64) {
        uint64_t bits = endsOrReturnsAt(text + i) | uint64_t(endsOrReturnsAt(text + i + 32)) << 32;
        if (bits != 0) {
            return i + size_t(_tzcnt_u64(bits));
        }
    }
    for (; i < length; ++i) {
        if (text[i] == endOfText || text[i] == '\r') {
            return i;
        }
    }
    return length;
}
#endif

size_t firstEndOrReturn(const unsigned char* text, size_t length) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (widestMoves() >= 32) {
        return firstEndOrReturnWide(text, length);
    }
#endif
    auto* end = static_cast<const unsigned char*>(std::memchr(text, endOfText, length));
    auto* ret = static_cast<const unsigned char*>(std::memchr(text, '\r', length));
    return size_t(std::min(end ? end : text + length, ret ? ret : text + length) - text);
}

}  // namespace

bool readsGoOn() {
    if (!readsCut.load(std::memory_order_relaxed) && keyHeld(scanEscape)) {
        readsCut = true;
    }
    return !readsCut.load(std::memory_order_relaxed);
}

bool leftWhileLoading() { return readsCut; }

void resetDataFiles() { readsCut = false; }

TextFile::~TextFile() { close(); }

bool TextFile::open(const std::string& name) {
    close();
    if (const MemoryFolder* folder = memoryFolderInUse()) {
        std::optional<std::string_view> bytes = memoryFileBytes(*folder, name);
        if (!bytes) {
            return false;
        }
        memory_ = *bytes;
        inMemory_ = true;
        memoryReadSize_ = std::max<size_t>(folder->readSize, 1);
        return true;
    }
    fd_ = openDataFile(name);
    return fd_ >= 0;
}

void TextFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    inMemory_ = false;
    memory_ = {};
    length_ = position_ = 0;
    heldReturn_ = false;
    returnsKept_ = false;
    ended_ = false;
}

// Up to `room` bytes of the file; 0 at its end, on an error, or once the player holds Esc.
size_t TextFile::readRaw(unsigned char* into, size_t room) {
    if (!readsGoOn()) {
        return 0;
    }
    if (inMemory_) {
        size_t count = std::min({room, memoryReadSize_, memory_.size()});
        std::memcpy(into, memory_.data(), count);
        memory_.remove_prefix(count);
        return count;
    }
    for (;;) {
        ssize_t got = ::read(fd_, into, room);
        if (got >= 0) {
            return size_t(got);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

// Reads the next chunk and turns it into text in place (it only ever shrinks): CR LF becomes
// LF, a 26 ends the text. A CR that ends a chunk is held back until the next byte is known. One
// pass finds both: the runs between CRs move down at once, as CRs are few.
bool TextFile::fill() {
    position_ = length_ = 0;
    while (length_ == 0 && isOpen() && !ended_) {
        size_t start = 0;
        if (heldReturn_) {
            buffer_[start++] = '\r';
            heldReturn_ = false;
        }
        size_t got = readRaw(buffer_ + start, sizeof buffer_ - start);
        bool fileDone = got == 0;
        size_t raw = start + got;
        returnsKept_ = false;
        size_t out = 0;
        for (size_t in = 0; in < raw;) {
            size_t runEnd = in + firstEndOrReturn(buffer_ + in, raw - in);
            if (out != in) {
                std::memmove(buffer_ + out, buffer_ + in, runEnd - in);
            }
            out += runEnd - in;
            if (runEnd == raw) {
                break;
            }
            if (buffer_[runEnd] == endOfText) {
                fileDone = true;
                break;
            }
            in = runEnd + 1;  // past a CR: dropped before a LF, held at the chunk's end
            if (in == raw && !fileDone) {
                heldReturn_ = true;
            } else if (in == raw || buffer_[in] != '\n') {
                buffer_[out++] = '\r';
                returnsKept_ = true;
            }
        }
        length_ = out;
        ended_ = fileDone;
    }
    return length_ > 0;
}

int TextFile::getAfterFill() { return fill() ? buffer_[position_++] : -1; }

int TextFile::peekAfterFill() { return fill() ? buffer_[position_] : -1; }

}  // namespace platform
