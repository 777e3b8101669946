// The loaders of the three text files: the start point and the map rows, the enemy positions,
// and the enemy kinds with their pictures. Each stops where its table ends.
#include "world/loaders.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/platform.h"
#include "world/data_reader.h"
#include "world/pictures.h"
#include "world/world.h"

namespace {

// worldMap is indexed by column first, so a row stored on its own would touch a thousand cache
// lines; rows are read a block at a time and stored column by column. Eight rows make one
// 16-byte run per column, which measured faster than blocks of 4, 16, 32 or 64 rows.
constexpr int blockRows = 8;

// As tileCode() does, here where the compiler can see it: a zero byte leaves the cell empty.
TileCode tileFrom(char c) { return TileCode{{c, '\0'}}; }

struct RowBlock {
    char text[blockRows][mapSize];
    size_t length[blockRows];
    int rows = 0;
};

// The four low bytes of v, each widened to 16 bits: four cells' codes, the byte and then 0.
uint64_t widenedBytes(uint64_t v) {
    v = (v | v << 16) & 0x0000FFFF0000FFFF;
    return (v | v << 8) & 0x00FF00FF00FF00FF;
}

// Eight columns of a full block at once: the 8 x 8 bytes are turned over in registers (rows
// become columns), and each column's eight cells go out in two 8-byte stores. Against a cell at
// a time this halved the time of loadMap.
void storeEightColumns(const RowBlock& block, size_t x, int firstRow) {
    uint64_t r[blockRows];
    for (int k = 0; k < blockRows; ++k) {
        std::memcpy(&r[k], &block.text[k][x], 8);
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
        TileCode* cells = &worldMap[x + j][firstRow];
        std::memcpy(static_cast<void*>(cells), &low, 8);
        std::memcpy(static_cast<void*>(cells + 4), &high, 8);
    }
}

// Up to the shortest row every row of the block has a character, which keeps the inner loop
// free of tests; the columns past it check each row's length.
void storeRows(const RowBlock& block, int firstRow) {
    static_assert(sizeof(TileCode) == 2 && std::is_trivially_copyable_v<TileCode> &&
                  blockRows == 8);
    const size_t* lengths = block.length;
    size_t shortest = *std::min_element(lengths, lengths + block.rows);
    size_t widest = *std::max_element(lengths, lengths + block.rows);
    size_t x = 0;
    if (block.rows == blockRows && std::endian::native == std::endian::little) {
        for (; x + 8 <= shortest; x += 8) {
            storeEightColumns(block, x, firstRow);
        }
    }
    for (; x < shortest; ++x) {
        TileCode* cells = &worldMap[x][firstRow];
        for (int k = 0; k < block.rows; ++k) {
            cells[k] = tileFrom(block.text[k][x]);
        }
    }
    for (x = shortest; x < widest; ++x) {
        TileCode* cells = &worldMap[x][firstRow];
        for (int k = 0; k < block.rows; ++k) {
            if (x < lengths[k]) {
                cells[k] = tileFrom(block.text[k][x]);
            }
        }
    }
}

void readMapRows(DataReader& reader) {
    RowBlock block;
    for (int firstRow = 0; firstRow < mapSize && !reader.atEnd(); firstRow += blockRows) {
        block.rows = 0;
        while (block.rows < blockRows && firstRow + block.rows < mapSize && !reader.atEnd()) {
            block.length[block.rows] = reader.readLine(block.text[block.rows], mapSize);
            ++block.rows;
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

}  // namespace

void loadMap() {
    platform::printLine(" - Loading map...");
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

void loadEnemyKinds() {
    platform::printLine(" - Loading enemies...");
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

void loadWorld() {
    loadMap();
    loadEnemyKinds();
    loadTileImages();
    loadPlayerImage();
}
