// The enemy kinds, and the enemies placed where the player can meet them: gathered in their
// lairs and wandering the open land, never near the start point.
#include "land.h"

namespace worldgen {

static_assert(kindCount <= kindSlots, "the game keeps no more kinds");

// A row's position is its kind's number: enemyText writes int(kind), while kindText and
// writePictures go through the rows in this order. Rows and Kind must therefore be reordered
// together.
const KindRecord kindRecords[kindCount] = {
    {"Bog Slime", {12, 3, 1, 2, 5}, slimePicture},
    {"Cave Bat", {8, 4, 0, 6, 6}, batPicture},
    {"Forest Spider", {14, 6, 2, 5, 9}, spiderPicture},
    {"Goblin Raider", {20, 7, 3, 4, 12}, goblinPicture},
    {"Restless Skeleton", {24, 8, 4, 3, 15}, skeletonPicture},
    {"Castle Ghost", {18, 9, 6, 4, 20}, ghostPicture},
    {"Fire Imp", {16, 11, 3, 6, 22}, impPicture},
    {"Sand Scorpion", {22, 10, 6, 4, 18}, scorpionPicture},
    {"Marsh Viper", {10, 9, 1, 7, 11}, snakePicture},
    {"Rock Golem", {60, 14, 12, 1, 40}, golemPicture},
};

namespace {

// No enemy stands this near the start point, so the first moments are calm.
constexpr int calmRadius = 40;
constexpr int wandererCount = 200;

template <typename T>
void shuffle(std::vector<T>& items, Chance& chance) {
    // Each step swaps the last open place with one drawn from 0 to i - 1, itself included.
    // Counting down to i > 1 leaves empty and one-item lists alone without a draw.
    for (size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[size_t(chance.below(int(i)))]);
    }
}

bool fitForEnemy(const Land& land, const Reach& reach, Point p) {
    // The distance is the larger of the two axis offsets and must exceed the radius: 40 cells away
    // is refused, 41 accepted.
    return land.walkable(p) && reach.contains(p.x, p.y) && chebyshev(p, land.start) > calmRadius;
}

void garrisonLair(const Land& land, const Lair& lair, const Reach& reach, Chance& chance,
                  std::vector<EnemyRecord>& out) {
    std::vector<Point> room;
    for (int y = lair.topLeft.y; y <= lair.bottomRight.y; ++y) {
        for (int x = lair.topLeft.x; x <= lair.bottomRight.x; ++x) {
            if (fitForEnemy(land, reach, {x, y})) {
                room.push_back({x, y});
            }
        }
    }
    // Cells were gathered row by row; shuffling them first scatters the troops, and taking them
    // from the front gives no cell twice within this lair.
    shuffle(room, chance);
    size_t taken = 0;
    for (const Troop& troop : lair.troops) {
        // taken runs on across the troops, so a cramped lair shortchanges the later ones: with 20
        // free cells, troops of 16 and 6 become 16 and 4.
        for (int i = 0; i < troop.count && taken < room.size(); ++i) {
            out.push_back({room[taken++], troop.kind});
        }
    }
}

// The kind met wandering in the open, by the lie of the land.
Kind wandererKind(int x, int y, Chance& chance) {
    // Drawn before the region is known, so every call uses exactly one draw. The first matching
    // test below wins where regions overlap.
    bool either = chance.chance(0.5);
    // Radius and seed match those in spreadDesert, so these kinds keep to the same ragged border
    // as the sand; the swamp test pairs with soakSwamp likewise.
    if (regionDepth(x, y, desertCentre, 175, 6) > 0) {
        return either ? scorpion : viper;
    }
    if (regionDepth(x, y, swampCentre, 135, 9) > 0) {
        return either ? slime : viper;
    }
    if (distance(x, y, volcanoCentre) < 125) {
        return either ? imp : golem;
    }
    if (x > 630 && y < 300) {
        return either ? skeleton : ghost;
    }
    // Depth is 1 at the centre and 0 at the ragged edge, so 0.25 leaves out the outer quarter.
    if (regionDepth(x, y, mountainCentre, 230, 4) > 0.25) {
        return either ? bat : golem;
    }
    if (regionDepth(x, y, forestCentre, 175, 61) > 0) {
        return either ? spider : goblin;
    }
    return either ? slime : goblin;
}

bool insideLair(const Land& land, Point p) {
    for (const Lair& lair : land.lairs) {
        if (p.x >= lair.topLeft.x && p.x <= lair.bottomRight.x && p.y >= lair.topLeft.y &&
            p.y <= lair.bottomRight.y) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<EnemyRecord> placeEnemies(const Land& land, const Reach& reach) {
    // One sequence serves the lairs and then the wanderers, so a change to any lair's draws also
    // moves everything placed after it.
    Chance chance(0x5eed0e4e);
    std::vector<EnemyRecord> out;
    for (const Lair& lair : land.lairs) {
        garrisonLair(land, lair, reach, chance, out);
    }
    // The cap on attempts ends the loop when fitting cells are scarce, so fewer than wandererCount
    // may be placed.
    for (int placed = 0, attempt = 0; placed < wandererCount && attempt < 200000; ++attempt) {
        // Braces fix the order of evaluation, x before y, so every compiler places the same
        // enemies.
        Point p{chance.below(mapSize), chance.below(mapSize)};
        if (fitForEnemy(land, reach, p) && !insideLair(land, p)) {
            out.push_back({p, wandererKind(p.x, p.y, chance)});
            ++placed;
        }
    }
    return out;
}

}  // namespace worldgen
