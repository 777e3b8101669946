// The land the generator makes, held in the game's own map so that the game's rules (what
// blocks, what ground an overlay stands on, where the player can get to) read it as they
// will read the written file; and the steps that make it, from the coast to the enemies.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "art.h"
#include "world/reach.h"
#include "world/world.h"

namespace worldgen {

// The enemy kinds, in the order of their records.
enum Kind { slime, bat, spider, goblin, skeleton, ghost, imp, scorpion, viper, golem, kindCount };

struct KindRecord {
    const char* name;
    int stats[5];  // health, attack, defence, speed, reward: the game keeps them as read
    Picture (*draw)();
};

extern const KindRecord kindRecords[kindCount];

namespace code {
constexpr char grass = '0', sand = '1', dirt = '2', planks = '3', paving = '4', tree = '5',
               rock = '6', lava = '7', water = '8', wall = '9', barrier = 'r';
}

struct Point {
    int x = 0, y = 0;
};

inline int chebyshev(Point a, Point b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

inline double distance(double x, double y, Point c) {
    return std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y));
}

// A one-cell gap of lava or water that the player has to jump, and the direction across it.
struct Gap {
    Point at;
    int dx = 0, dy = 0;
};

struct Troop {
    Kind kind;
    int count;
};

// A place where enemies gather, thicker than in the open land: a rectangle, corners included.
struct Lair {
    const char* name;
    Point topLeft, bottomRight;
    std::vector<Troop> troops;
};

// There is one game map, so there is one Land at a time; it starts as sea everywhere.
class Land {
public:
    Land() : reserved_(size_t(mapSize) * mapSize, 0) {
        resetWorld();
        for (auto& column : worldMap) {
            column.fill(tileCode(code::water));
        }
    }
    Land(const Land&) = delete;
    Land& operator=(const Land&) = delete;

    static bool inside(int x, int y) { return insideMap(x, y); }
    char at(int x, int y) const { return inside(x, y) ? worldMap[x][y].text[0] : code::wall; }
    char at(Point p) const { return at(p.x, p.y); }
    // Whether the player and the enemies may stand there, by the game's rule.
    bool walkable(int x, int y) const { return !cellBlocks(x, y); }
    bool walkable(Point p) const { return walkable(p.x, p.y); }
    void set(int x, int y, char c) {
        if (inside(x, y)) {
            worldMap[x][y] = tileCode(c);
        }
    }
    // Cells of buildings and roads: later steps leave them alone.
    bool reserved(int x, int y) const { return !inside(x, y) || reserved_[indexOf(x, y)]; }
    void build(int x, int y, char c) {
        if (inside(x, y)) {
            set(x, y, c);
            reserved_[indexOf(x, y)] = 1;
        }
    }
    void buildRect(int x0, int y0, int x1, int y1, char c) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                build(x, y, c);
            }
        }
    }
    // A rectangle's border, `thickness` cells deep, inside its bounds.
    void buildFrame(int x0, int y0, int x1, int y1, int thickness, char c) {
        buildRect(x0, y0, x1, y0 + thickness - 1, c);
        buildRect(x0, y1 - thickness + 1, x1, y1, c);
        buildRect(x0, y0, x0 + thickness - 1, y1, c);
        buildRect(x1 - thickness + 1, y0, x1, y1, c);
    }

    Point start;
    std::vector<Gap> gaps;
    std::vector<Lair> lairs;
    std::vector<std::pair<const char*, Point>> sights;  // places that must be reachable

private:
    static size_t indexOf(int x, int y) { return size_t(y) * mapSize + size_t(x); }

    std::vector<uint8_t> reserved_;
};

template <typename Visit>
void forDisc(Point c, double radius, Visit visit) {
    int r = int(std::ceil(radius));
    for (int y = c.y - r; y <= c.y + r; ++y) {
        for (int x = c.x - r; x <= c.x + r; ++x) {
            if (Land::inside(x, y) && distance(x, y, c) <= radius) {
                visit(x, y);
            }
        }
    }
}

// Row after row, as the map file is written: the steps that change cells as they go depend
// on this order.
template <typename Visit>
void forEveryCell(Visit visit) {
    for (int y = 0; y < mapSize; ++y) {
        for (int x = 0; x < mapSize; ++x) {
            visit(x, y);
        }
    }
}

// How far inside a noisy round region a point lies: 1 at the centre, 0 at its rim, below 0 out.
// The rim wanders on a scale of its own size, up to a quarter of the radius in or out.
double regionDepth(int x, int y, Point centre, double radius, uint32_t seed);

constexpr Point villageCentre{500, 500};
constexpr Point forestCentre{470, 235};
constexpr Point mountainCentre{190, 330};
constexpr Point desertCentre{810, 500};
constexpr Point swampCentre{755, 800};
constexpr Point volcanoCentre{230, 775};
constexpr Point lakeCentre{470, 690};

// Visits every point of the straight line from a to b.
template <typename Visit>
void traceLine(Point a, Point b, Visit visit) {
    int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= steps; ++i) {
        double t = steps ? double(i) / steps : 0;
        visit(int(std::lround(a.x + (b.x - a.x) * t)), int(std::lround(a.y + (b.y - a.y) * t)));
    }
}

// Bends a line into a meander: each half is displaced sideways, again and again.
std::vector<Point> meander(Point a, Point b, double roughness, uint32_t seed, int depth = 5);

// Visits every point of a course of waypoints, each leg bent into a meander.
template <typename Visit>
void traceCourse(const std::vector<Point>& course, double roughness, uint32_t seed, Visit visit) {
    for (size_t i = 0; i + 1 < course.size(); ++i) {
        std::vector<Point> bends =
            meander(course[i], course[i + 1], roughness, seed + uint32_t(i) * 17);
        for (size_t j = 0; j + 1 < bends.size(); ++j) {
            traceLine(bends[j], bends[j + 1], visit);
        }
    }
}

template <typename Paint>
void strokeCourse(const std::vector<Point>& course, double radius, double roughness, uint32_t seed,
                  Paint paint) {
    traceCourse(course, roughness, seed, [&](int x, int y) { forDisc({x, y}, radius, paint); });
}

void fillLake(Land& land, Point centre, double radius, uint32_t seed);

// The lie of the land, in the order it is made.
void shapeIsland(Land& land);
void addBeaches(Land& land);
void raiseMountains(Land& land);
void spreadDesert(Land& land);
void soakSwamp(Land& land);
void runRiver(Land& land);
void raiseVolcano(Land& land);

// The landmarks.
void fillMeadowPonds(Land& land);
void buildVillage(Land& land);  // also sets the start point
void buildCastle(Land& land, Chance& chance);
void buildGraveyard(Land& land);
void buildTemple(Land& land);
void buildOasis(Land& land);
void buildCaves(Land& land);
void buildSpiderHollow(Land& land);
void buildGoblinCamp(Land& land);
Point buildHamlet(Land& land);  // returns where its road ends
void buildSlimeIsland(Land& land);
void buildCountryside(Land& land);

// Roads, trees and the finishing touches.
bool overlaySits(const Land& land, int x, int y);
void runForestCreek(Land& land);
void layRoads(Land& land, Point hamlet);
void plantTrees(Land& land);
void settleTrees(Land& land);
void wallBorder(Land& land);

// The enemies, placed where the player can meet them.
struct EnemyRecord {
    Point at;
    Kind kind;
};
std::vector<EnemyRecord> placeEnemies(const Land& land, const Reach& reach);

// What is wrong with the finished world; empty when nothing is.
std::vector<std::string> worldProblems(const Land& land, const Reach& reach,
                                       const std::vector<EnemyRecord>& enemies);

// The files.
bool writeFile(const std::filesystem::path& path, const std::string& bytes);
bool writePictures(const std::filesystem::path& folder);
std::string mapText(const Land& land);
std::string enemyText(const std::vector<EnemyRecord>& enemies);
std::string kindText();
// The whole map at one pixel a cell, enemies as red dots and the start point ringed in white.
std::string overviewPpm(const Land& land, const std::vector<EnemyRecord>& enemies);

}  // namespace worldgen
