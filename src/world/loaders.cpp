// The loaders of the three text files: the start point and the map rows, the enemy positions,
// and the enemy kinds with their pictures. Each stops where its table ends.
#include "world/loaders.h"

#include <algorithm>

#include "platform/platform.h"
#include "world/data_reader.h"
#include "world/pictures.h"
#include "world/world.h"

namespace {

// Text after the start point's second number, on its line, would wait for a number read that
// the map never makes, and the end test would never see the end: that text is dropped.
void skipRestOfStartLine(DataReader& reader) {
    if (reader.hasWaiting()) {
        reader.dropWaiting();
        reader.readLine(nullptr, 0);
    }
}

void readMapRows(DataReader& reader) {
    char line[mapSize];
    for (int row = 0; row < mapSize && !reader.atEnd(); ++row) {
        size_t length = reader.readLine(line, mapSize);
        for (size_t x = 0; x < length; ++x) {
            worldMap[x][row] = tileCode(line[x]);
        }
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
        skipRestOfStartLine(reader);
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
