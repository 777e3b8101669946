// The loaders of the three text files: the start point and the map rows, the enemy positions,
// and the enemy kinds with their pictures. Each stops where its table ends.
#include "world/loaders.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"
#include "world/data_reader.h"
#include "world/pictures.h"
#include "world/world.h"

namespace {

// worldMap is indexed by column first, so a row stored on its own would touch a thousand cache
// lines; rows are read a block at a time and stored column by column, each block turned over by
// a SIMD transpose (SSE2's 16-byte moves, AVX2's 32-byte ones where platform::widestMoves() says
// the processor has them, 8-byte turns in plain registers without either). With 16- or 32-byte
// moves a block is 32 rows, one 64-byte run per column, a cache line's worth: the store alone
// measured 10% faster than with 16 rows, and 64 rows made the whole load slower. The 8-byte turn
// keeps the blocks of 8 rows that measured fastest for it.
constexpr int blockRows = 32;
constexpr int narrowBlockRows = 8;

// As tileCode() does, here where the compiler can see it: a zero byte leaves the cell empty.
TileCode tileFrom(char c) { return TileCode{{c, '\0'}}; }

// The rows of a block, each seen where it stands: in the reader's text read ahead when the whole
// line was there, else in a copy of its own.
struct RowBlock {
    const char* text[blockRows];
    size_t length[blockRows];
    int rows = 0;
    int capacity = blockRows;  // the rows of a full block: blockRows, or narrowBlockRows
    char copies[blockRows][mapSize];

    // The reader is about to read from the file, which replaces the text that rows seen in place
    // stand in: they move to their copies first.
    void copyRowsReadAhead() {
        for (int k = 0; k < rows; ++k) {
            if (text[k] != copies[k]) {
                std::memcpy(copies[k], text[k], length[k]);
                text[k] = copies[k];
            }
        }
    }
};

#if defined(__SSE2__)

// Sixteen columns of sixteen rows: the 16 x 16 bytes are turned over with byte, word and
// doubleword interleaves, which leave each register holding two half columns; interleaving those
// with zero both parts them and widens each byte to its cell's 16 bits.
// Sixteen columns of `2 pairs` rows from `row` on, two rows interleaved in each register: columns
// 0-7 in rowPairs[0, pairs), columns 8-15 in rowPairs[pairs, 2 pairs).
void interleaveRowPairs(const RowBlock& block, size_t x, int row, int pairs, __m128i* rowPairs) {
    for (int p = 0; p < pairs; ++p) {
        const char* even = block.text[row + 2 * p] + x;
        const char* odd = block.text[row + 2 * p + 1] + x;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(even));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(odd));
        rowPairs[p] = _mm_unpacklo_epi8(a, b);
        rowPairs[p + pairs] = _mm_unpackhi_epi8(a, b);
    }
}

void storeSixteenBySixteen(const RowBlock& block, size_t x, int row, int firstRow) {
    __m128i rowPairs[16];
    interleaveRowPairs(block, x, row, 8, rowPairs);
    // Four rows of four columns each: [quad][column group].
    __m128i quads[4][4];
    for (int q = 0; q < 4; ++q) {
        for (int half = 0; half < 2; ++half) {
            __m128i a = rowPairs[half * 8 + 2 * q], b = rowPairs[half * 8 + 2 * q + 1];
            quads[q][half * 2] = _mm_unpacklo_epi16(a, b);
            quads[q][half * 2 + 1] = _mm_unpackhi_epi16(a, b);
        }
    }
    const __m128i zero = _mm_setzero_si128();
    for (int group = 0; group < 4; ++group) {
        for (int h = 0; h < 2; ++h) {
            __m128i a = quads[2 * h][group], b = quads[2 * h + 1][group];
            // Eight rows of columns 4 group + 0 and 1, then + 2 and 3.
            __m128i pairs[2] = {_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b)};
            for (int pair = 0; pair < 2; ++pair) {
                size_t column = x + size_t(4 * group + 2 * pair);
                TileCode* first = &worldMap[column][firstRow + row + 8 * h];
                TileCode* second = &worldMap[column + 1][firstRow + row + 8 * h];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(first),
                                 _mm_unpacklo_epi8(pairs[pair], zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(second),
                                 _mm_unpackhi_epi8(pairs[pair], zero));
            }
        }
    }
}

// Sixteen columns of eight rows from `row` on, for a block short of rows: the same interleaves
// on 8 x 16 bytes leave each register holding two columns of eight cells.
void storeEightRowsSixteen(const RowBlock& block, size_t x, int row, int firstRow) {
    __m128i rowPairs[8];
    interleaveRowPairs(block, x, row, 4, rowPairs);
    const __m128i zero = _mm_setzero_si128();
    for (int half = 0; half < 2; ++half) {
        const __m128i* pairs = rowPairs + 4 * half;
        // Rows 0-3 and 4-7 of columns 8 half + 0-3, then of + 4-7.
        __m128i top[2] = {_mm_unpacklo_epi16(pairs[0], pairs[1]),
                          _mm_unpackhi_epi16(pairs[0], pairs[1])};
        __m128i bottom[2] = {_mm_unpacklo_epi16(pairs[2], pairs[3]),
                             _mm_unpackhi_epi16(pairs[2], pairs[3])};
        for (int group = 0; group < 2; ++group) {
            __m128i columnPairs[2] = {_mm_unpacklo_epi32(top[group], bottom[group]),
                                      _mm_unpackhi_epi32(top[group], bottom[group])};
            for (int pair = 0; pair < 2; ++pair) {
                size_t column = x + size_t(8 * half + 4 * group + 2 * pair);
                TileCode* first = &worldMap[column][firstRow + row];
                TileCode* second = &worldMap[column + 1][firstRow + row];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(first),
                                 _mm_unpacklo_epi8(columnPairs[pair], zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(second),
                                 _mm_unpackhi_epi8(columnPairs[pair], zero));
            }
        }
    }
}

void storeSixteenColumns(const RowBlock& block, size_t x, int firstRow) {
    for (int row = 0; row < blockRows; row += 16) {
        storeSixteenBySixteen(block, x, row, firstRow);
    }
}

#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// Sixteen columns of sixteen rows with 32-byte moves, where the processor has them: each
// register holds row k in its low half and row k + 8 in its high one, so that turning over the
// 8 x 16 bytes of each half and widening leave a column's 16 cells whole in one register. It
// takes half the interleaves of the 16-byte path: the store alone measured 15% faster.
__attribute__((target("avx2"))) void storeSixteenBySixteenWide(const RowBlock& block, size_t x,
                                                               int row, int firstRow) {
    __m256i rows[8];
    for (int k = 0; k < 8; ++k) {
        const char* low = block.text[row + k] + x;
        const char* high = block.text[row + k + 8] + x;
        rows[k] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
    }
    __m256i rowPairs[8];
    for (int p = 0; p < 4; ++p) {
        rowPairs[p] = _mm256_unpacklo_epi8(rows[2 * p], rows[2 * p + 1]);      // columns 0-7
        rowPairs[p + 4] = _mm256_unpackhi_epi8(rows[2 * p], rows[2 * p + 1]);  // columns 8-15
    }
    const __m256i zero = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
        const __m256i* pairs = rowPairs + 4 * half;
        // Four rows of four columns each: [quad][column group].
        __m256i quads[2][2] = {
            {_mm256_unpacklo_epi16(pairs[0], pairs[1]), _mm256_unpackhi_epi16(pairs[0], pairs[1])},
            {_mm256_unpacklo_epi16(pairs[2], pairs[3]), _mm256_unpackhi_epi16(pairs[2], pairs[3])},
        };
        for (int group = 0; group < 2; ++group) {
            __m256i a = quads[0][group], b = quads[1][group];
            __m256i columnPairs[2] = {_mm256_unpacklo_epi32(a, b), _mm256_unpackhi_epi32(a, b)};
            for (int pair = 0; pair < 2; ++pair) {
                size_t column = x + size_t(8 * half + 4 * group + 2 * pair);
                TileCode* first = &worldMap[column][firstRow + row];
                TileCode* second = &worldMap[column + 1][firstRow + row];
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(first),
                                    _mm256_unpacklo_epi8(columnPairs[pair], zero));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(second),
                                    _mm256_unpackhi_epi8(columnPairs[pair], zero));
            }
        }
    }
}

__attribute__((target("avx2"))) void storeSixteenColumnsWide(const RowBlock& block, size_t x,
                                                             int firstRow) {
    for (int row = 0; row < blockRows; row += 16) {
        storeSixteenBySixteenWide(block, x, row, firstRow);
    }
}

#endif

// The four low bytes of v, each widened to 16 bits: four cells' codes, the byte and then 0.
uint64_t widenedBytes(uint64_t v) {
    v = (v | v << 16) & 0x0000FFFF0000FFFF;
    return (v | v << 8) & 0x00FF00FF00FF00FF;
}

// Eight columns of eight rows of a block from `row` on, at once: where there are no 16-byte
// moves, and for a block short of rows. The 8 x 8 bytes are turned over in registers (rows
// become columns), and each column's eight cells go out in two 8-byte stores.
void storeEightColumns(const RowBlock& block, size_t x, int row, int firstRow) {
    uint64_t r[narrowBlockRows];
    for (int k = 0; k < narrowBlockRows; ++k) {
        std::memcpy(&r[k], block.text[row + k] + x, 8);
    }
    auto swap = [&r](int a, int b, int shift, uint64_t mask) {
        uint64_t t = ((r[a] >> shift) ^ r[b]) & mask;
        r[a] ^= t << shift;
        r[b] ^= t;
    };
    for (int k = 0; k < 4; ++k) {
        swap(k, k + 4, 32, 0x00000000FFFFFFFF);
    }
    for (int k : {0, 1, 4, 5}) {
        swap(k, k + 2, 16, 0x0000FFFF0000FFFF);
    }
    for (int k : {0, 2, 4, 6}) {
        swap(k, k + 1, 8, 0x00FF00FF00FF00FF);
    }
    for (int j = 0; j < 8; ++j) {
        uint64_t low = widenedBytes(r[j] & 0xFFFFFFFF);
        uint64_t high = widenedBytes(r[j] >> 32);
        TileCode* cells = &worldMap[x + j][firstRow + row];
        std::memcpy(static_cast<void*>(cells), &low, 8);
        std::memcpy(static_cast<void*>(cells + 4), &high, 8);
    }
}

// Columns [0, end) of a full block of 32 rows, sixteen at a time; the last few, when 16 does
// not divide `end`, are stored again with the ones before them: the same bytes land in them
// twice. Returns how many columns it stored.
template <typename Store>
size_t storeSixteenAtATime(Store store, const RowBlock& block, size_t end, int firstRow) {
    if (end < 16) {
        return 0;
    }
    size_t x = 0;
    for (; x + 16 <= end; x += 16) {
        store(block, x, firstRow);
    }
    if (x < end) {
        store(block, end - 16, firstRow);
    }
    return end;
}

// Columns [0, end) of a full block, many at once where it can; returns how many it stored. The
// 8-byte turn has one call, no overlap at the end: with a second the compiler kept it out of
// line, and the browser's load took 1.47 ms against 1.30.
size_t storeFullColumns(const RowBlock& block, size_t end, int firstRow) {
    if (block.capacity == blockRows) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (platform::widestMoves() >= 32) {
            return storeSixteenAtATime(storeSixteenColumnsWide, block, end, firstRow);
        }
#endif
#if defined(__SSE2__)
        return storeSixteenAtATime(storeSixteenColumns, block, end, firstRow);
#endif
    }
    size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= end; x += 8) {
            storeEightColumns(block, x, 0, firstRow);
        }
    }
    return x;
}

// The first `rows` rows (a multiple of 8) of a block short of rows, in columns [0, end): sixteen
// columns at a time with 16-byte moves (the last few again with the ones before them), else
// eight at a time. Returns how many columns it stored.
size_t storeEightRowGroups(const RowBlock& block, int rows, size_t end, int firstRow) {
#if defined(__SSE2__)
    if (platform::widestMoves() >= 16 && end >= 16) {
        for (int row = 0; row < rows; row += 8) {
            size_t x = 0;
            for (; x + 16 <= end; x += 16) {
                storeEightRowsSixteen(block, x, row, firstRow);
            }
            if (x < end) {
                storeEightRowsSixteen(block, end - 16, row, firstRow);
            }
        }
        return end;
    }
#endif
    size_t columns = 0;
    if constexpr (std::endian::native == std::endian::little) {
        columns = end / 8 * 8;
        for (int row = 0; row < rows; row += 8) {
            for (size_t x = 0; x < columns; x += 8) {
                storeEightColumns(block, x, row, firstRow);
            }
        }
    }
    return columns;
}

// Up to the shortest row every row of the block has a character, which keeps the inner loops
// free of tests; the columns past it check each row's length. A block short of rows (the last of
// a map of 1000 rows has 8) is turned over 8 rows at a time as far as it can: with the 8-byte
// turn alone its 8000 cells took 2% of the shipped map's load.
void storeRows(const RowBlock& block, int firstRow) {
    static_assert(sizeof(TileCode) == 2 && std::is_trivially_copyable_v<TileCode> &&
                  blockRows == 32 && narrowBlockRows == 8);
    const size_t* lengths = block.length;
    size_t shortest = *std::min_element(lengths, lengths + block.rows);
    size_t widest = *std::max_element(lengths, lengths + block.rows);
    size_t turnedColumns = 0;  // rows [0, turnedRows) are stored in columns [0, turnedColumns)
    int turnedRows = 0;
    if (block.rows == block.capacity) {
        turnedColumns = storeFullColumns(block, shortest, firstRow);
        turnedRows = block.rows;
    } else {
        turnedRows = block.rows / 8 * 8;
        turnedColumns = storeEightRowGroups(block, turnedRows, shortest, firstRow);
    }
    for (size_t x = turnedRows < block.rows ? 0 : turnedColumns; x < shortest; ++x) {
        TileCode* cells = &worldMap[x][firstRow];
        for (int k = x < turnedColumns ? turnedRows : 0; k < block.rows; ++k) {
            cells[k] = tileFrom(block.text[k][x]);
        }
    }
    for (size_t x = shortest; x < widest; ++x) {
        TileCode* cells = &worldMap[x][firstRow];
        for (int k = 0; k < block.rows; ++k) {
            if (x < lengths[k]) {
                cells[k] = tileFrom(block.text[k][x]);
            }
        }
    }
}

// A row whose line stands whole in the reader's text is seen there; any other is read into its
// copy, after the rows seen in place have moved to theirs. A map's rows are mostly of one width:
// after a row seen in place, the rows that follow it in the text are taken at once when all are
// as wide as it (one pass over them in place of a line end search per row). When one is not, the
// rest of the block goes row by row, so a ragged file costs at most that one pass more.
void readMapRows(DataReader& reader) {
    RowBlock block;
    block.capacity = platform::widestMoves() >= 16 ? blockRows : narrowBlockRows;
    constexpr size_t unknown = size_t(-1);
    size_t width = unknown;  // of the last row seen in place, before it was cut to the map
    for (int firstRow = 0; firstRow < mapSize && !reader.atEnd(); firstRow += block.capacity) {
        block.rows = 0;
        bool rowsAlike = true;
        while (block.rows < block.capacity && firstRow + block.rows < mapSize) {
            int k = block.rows;
            const char* text = nullptr;
            size_t room = size_t(std::min(block.capacity - k, mapSize - firstRow - k));
            size_t taken = 0;
            if (width != unknown && rowsAlike) {
                std::optional<size_t> alike = reader.takeEqualLinesReadAhead(width, room, text);
                rowsAlike = alike.has_value();
                taken = alike.value_or(0);
            }
            if (taken > 0) {
                for (size_t n = 0; n < taken; ++n) {
                    block.text[k + int(n)] = text + n * (width + 1);
                    block.length[k + int(n)] = std::min(width, size_t(mapSize));
                }
                block.rows += int(taken);
            } else if (std::optional<std::string_view> line = reader.takeLineReadAhead()) {
                width = line->size();
                block.text[k] = line->data();
                block.length[k] = std::min(width, size_t(mapSize));
                ++block.rows;
            } else {
                block.copyRowsReadAhead();
                if (reader.atEnd()) {
                    break;
                }
                width = unknown;
                block.length[k] = reader.readLine(block.copies[k], mapSize);
                block.text[k] = block.copies[k];
                ++block.rows;
            }
        }
        storeRows(block, firstRow);
    }
}

void readEnemyPositions() {
    DataReader reader("data\\enemyloc.txt");
    for (int n = 0; n < enemySlots && !reader.atEnd(); ++n) {
        Enemy& enemy = enemies[n];
        enemy.x = reader.readNumber();
        enemy.y = reader.readNumber();
        enemy.typeIndex = lowestByte(reader.readNumber());
        enemy.active = 1;
    }
}

void readMapFiles() {
    {
        DataReader reader("data\\map.txt");
        spawnX = reader.readNumber();
        spawnY = reader.readNumber();
        playerX = spawnX;
        playerY = spawnY;
        reader.dropRestOfLine();  // text after the start point is not read
        readMapRows(reader);
    }
    readEnemyPositions();
}

void readEnemyKinds() {
    DataReader reader("data\\enemy.txt");
    for (int k = 0; k < kindSlots && !reader.atEnd(); ++k) {
        EnemyType& kind = enemyTypes[k];
        std::fill(std::begin(kind.name), std::end(kind.name), '\0');
        reader.readLine(kind.name, nameCapacity);
        for (int32_t& stat : kind.stats) {
            stat = reader.readNumber();
        }
        loadKindImage(k);
    }
}

}  // namespace

void loadMap() {
    platform::printLine(" - Loading map...");
    readMapFiles();
}

void loadEnemyKinds() {
    platform::printLine(" - Loading enemies...");
    readEnemyKinds();
}

void loadWorld() {
    loadMap();
    loadEnemyKinds();
    loadTileImages();
    loadPlayerImage();
}

void readWorldAgain() {
    readMapFiles();
    readEnemyKinds();
    fillTileImages();
    loadPlayerImage();
}
