// The one instance of each world item, and the tile code rules every room shares.
#include "world/world.h"

// Holds the shared world state and the rules for reading it: cellBlocks checks the bounds, then
// codeBlocks ranks the cell's code against "4" through compareCodes.
WorldMap worldMap;
std::array<Enemy, enemySlots> enemies;
std::array<EnemyType, kindSlots> enemyTypes;
std::array<Image, tileSlots> tileImages;
Image playerImage;
int32_t playerX = 0, playerY = 0;
int32_t spawnX = 0, spawnY = 0;

TileCode tileCode(char c) {
    TileCode code;
    code.text[0] = c;
    return code;
}

int compareCodes(const TileCode& a, const TileCode& b) {
    if (a.empty() || b.empty()) {
        return (a.empty() ? 0 : 1) - (b.empty() ? 0 : 1);
    }
    return int(a.byte()) - int(b.byte());
}

// "5" gives 53 - 52 = 1 and blocks; the empty code gives -1 and stays open. The hazard "7" blocks
// too.
bool codeBlocks(const TileCode& code) { return compareCodes(code, tileCode('4')) > 0; }

bool codeIsHazard(const TileCode& code) { return compareCodes(code, tileCode('7')) == 0; }

bool insideMap(int32_t x, int32_t y) { return x >= 0 && x < mapSize && y >= 0 && y < mapSize; }

TileCode cellAt(int32_t x, int32_t y) { return insideMap(x, y) ? worldMap[x][y] : TileCode{}; }

// The bounds come first because cellAt's empty code would count as open off the map.
bool cellBlocks(int32_t x, int32_t y) { return !insideMap(x, y) || codeBlocks(worldMap[x][y]); }

int32_t movedBy(int32_t coordinate, int cells) {
    // Unsigned addition wraps where signed overflow is undefined: 2147483647 + 1 becomes
    // -2147483648, which insideMap refuses.
    return static_cast<int32_t>(static_cast<uint32_t>(coordinate) + static_cast<uint32_t>(cells));
}

void resetWorld() {
    for (auto& column : worldMap) {
        column.fill(TileCode{});
    }
    enemies = {};
    // Drops the picture handles without releasing them, so releaseImages can no longer find them
    // afterwards.
    enemyTypes = {};
    tileImages = {};
    playerImage = {};
    playerX = playerY = 0;
    spawnX = spawnY = 0;
}
