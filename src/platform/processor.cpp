// How wide a move the processor and this build copy with, asked of the processor once: the
// pictures and the map loader both choose their SIMD paths (AVX2, SSE2) by it.
#include <algorithm>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace platform {

namespace {

int processorMoves() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return 32;
    }
#endif
#if defined(__SSE2__)
    return 16;
#else
    return 8;
#endif
}

int movesLimit = 32;

}  // namespace

int widestMoves() {
    static const int moves = processorMoves();
    return std::min(moves, movesLimit);
}

void limitMoves(int bytes) { movesLimit = bytes; }

void resetMoves() { movesLimit = 32; }

}  // namespace platform
