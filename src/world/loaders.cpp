// The loaders of the three text files: the start point and the map rows, the enemy positions,
// and the enemy kinds with their pictures. Each stops where its table ends.
#include "world/loaders.h"

#include <algorithm>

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

// Up to the shortest row every row of the block has a character, which keeps the inner loop
// free of tests; the columns past it check each row's length.
void storeRows(const RowBlock& block, int firstRow) {
    const size_t* lengths = block.length;
    size_t shortest = *std::min_element(lengths, lengths + block.rows);
    size_t widest = *std::max_element(lengths, lengths + block.rows);
    for (size_t x = 0; x < shortest; ++x) {
        TileCode* cells = &worldMap[x][firstRow];
        for (int k = 0; k < block.rows; ++k) {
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
