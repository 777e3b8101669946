// The world state every room shares: the map, the player, the enemies, the kinds and the
// picture handles. One instance of each, set aside for the whole run, zero and empty at start.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

using Image = platform::Image;

constexpr int mapSize = 1000;
constexpr int enemySlots = 1000;
constexpr int kindSlots = 11;
constexpr int tileSlots = 11;
constexpr int nameCapacity = 24;

// One map cell: a text of at most one character, held with its terminating zero.
struct TileCode {
    char text[2] = {0, 0};

    bool empty() const { return text[0] == 0; }
    unsigned char byte() const { return static_cast<unsigned char>(text[0]); }
};

TileCode tileCode(char c);  // a zero byte gives the empty code
// Texts compare by unsigned bytes, the shorter smaller: the empty code is below every character.
int compareCodes(const TileCode& a, const TileCode& b);
bool codeBlocks(const TileCode& code);    // greater than "4"
bool codeIsHazard(const TileCode& code);  // equal to "7"

// Indexed by column, then row: worldMap[x][y].
using WorldMap = std::array<std::array<TileCode, mapSize>, mapSize>;

struct Enemy {
    int32_t x = 0;
    int32_t y = 0;
    int8_t typeIndex = 0;
    int8_t heading = 0;      // 0 up, 1 right, 2 down, 3 left
    int8_t turnPending = 0;  // 1 after a turn, until the enemy's next processed update
    int8_t active = 0;       // 1 for a slot filled from the position file
};

struct EnemyType {
    char name[nameCapacity + 1] = {};
    int32_t stats[5] = {};
    Image image;
};

extern WorldMap worldMap;                            // written only by the map loader
extern std::array<Enemy, enemySlots> enemies;        // placed by the loader, moved by the enemies
extern std::array<EnemyType, kindSlots> enemyTypes;  // filled by the kind loader and its pictures
extern std::array<Image, tileSlots> tileImages;      // slots 0 to 9 the digits; slot 10 stays empty
extern Image playerImage;
extern int32_t playerX, playerY;  // the player's cell
extern int32_t spawnX, spawnY;    // the start point, from the map file

bool insideMap(int32_t x, int32_t y);
// The code at a position; a position outside the map holds no code.
TileCode cellAt(int32_t x, int32_t y);
// Whether a cell stops the player and the enemies: a code above "4", or no cell at all
// (outside the map), which nothing may walk onto.
bool cellBlocks(int32_t x, int32_t y);

// A coordinate moved by a few cells, wrapped rather than overflowed: that far out it lies off
// the map and blocks anyway.
int32_t movedBy(int32_t coordinate, int cells);

// Puts every item back to its start state, zero and empty (the pictures are the platform's).
void resetWorld();
