// Roads, streams and trees, and the finishing touches: every tree on ground it can stand on, and
// a wall round the edge of the map.
#include "land.h"
#include "world/cell_pictures.h"

namespace worldgen {

namespace {

// Paints a road two cells wide: bridges of planks over water, causeways over lava, and a
// cleared way through rock and woods. Buildings are left as they stand.
void paveRoad(Land& land, int x, int y) {
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        int px = x + dx, py = y + dy;
        if (land.reserved(px, py)) {
            continue;
        }
        land.build(px, py, land.at(px, py) == code::water ? code::planks : code::dirt);
    }
}

void layRoad(Land& land, const std::vector<Point>& course, double roughness, uint32_t seed) {
    traceCourse(course, roughness, seed, [&](int x, int y) { paveRoad(land, x, y); });
}

// A straight road from a to b (in a line across or down) over a stream of lava or water, with
// the stream's middle row left open to be jumped.
void layJumpingRoad(Land& land, Point a, Point b) {
    int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    std::vector<Point> stream;
    traceLine(a, b, [&](int x, int y) {
        char c = land.at(x, y);
        if (c == code::lava || c == code::water) {
            stream.push_back({x, y});
        }
    });
    char kind = stream.empty() ? code::lava : land.at(stream[stream.size() / 2]);
    layRoad(land, {a, b}, 0, 0);
    if (stream.empty()) {
        return;
    }
    Point gap = stream[stream.size() / 2];
    for (int side = 0; side <= 1; ++side) {
        Point cell{gap.x + side * std::abs(dy), gap.y + side * std::abs(dx)};
        land.build(cell.x, cell.y, kind);
        land.gaps.push_back({cell, dx, dy});
    }
}

}  // namespace

// A stream one cell wide through the forest, from the mountains to the river.
void runForestCreek(Land& land) {
    traceCourse({{330, 252}, {420, 236}, {500, 230}, {586, 222}}, 0.2, 25, [&](int x, int y) {
        if (!land.reserved(x, y) && land.at(x, y) != code::rock) {
            land.set(x, y, code::water);
        }
    });
}

void layRoads(Land& land, Point hamlet) {
    const Point crossroads{500, 305};
    layRoad(land, {{500, 485}, {505, 430}, {490, 360}, crossroads}, 0.3, 40);
    layRoad(land, {crossroads, {455, 262}, {420, 250}}, 0.3, 41);
    layJumpingRoad(land, {420, 250}, {420, 216});
    layRoad(land, {crossroads, {560, 296}, {640, 284}, {700, 262}, {800, 262}, {800, 252}}, 0.25,
            42);
    layRoad(land, {{678, 262}, {678, 247}}, 0, 43);
    layRoad(land, {crossroads, {430, 312}, {387, 300}}, 0.3, 44);
    layRoad(land, {{521, 500}, {560, 498}, {650, 492}, {760, 470}, {842, 446}}, 0.3, 45);
    layRoad(land, {{842, 446}, {822, 520}, {790, 560}, {789, 574}}, 0.3, 46);
    layRoad(land, {{478, 500}, {420, 505}, {350, 470}, {300, 412}}, 0.3, 47);
    layRoad(land, {{500, 515}, {498, 580}, {440, 640}, {404, 700}, {430, 770}, {448, 840}, hamlet},
            0.3, 48);
    layRoad(land, {{480, 600}, {400, 640}, {300, 652}}, 0.3, 49);
    layJumpingRoad(land, {300, 652}, {300, 740});
    layRoad(land, {{300, 740}, {318, 760}, {318, 775}, {306, 775}}, 0.3, 50);
    layRoad(land, {{498, 560}, {560, 600}, {650, 700}, {722, 770}, {755, 786}}, 0.3, 51);
}

namespace {

double treeDensity(int x, int y) {
    double groves = fractalNoise(x, y, 30, 60, 3);
    double density = groves > 0.62 ? 0.22 : 0.025;
    double forest = regionDepth(x, y, forestCentre, 175, 61);
    if (forest > 0) {
        density = std::max(density, 0.16 + 0.3 * std::min(forest * 2, 1.0) * groves);
    }
    if (regionDepth(x, y, swampCentre, 135, 9) > 0) {
        density = std::max(density, 0.12);
    }
    if (distance(x, y, {858, 432}) < 13) {
        density = 0.3;
    }
    if (distance(x, y, villageCentre) < 40) {
        density = std::min(density, 0.03);
    }
    return density;
}

}  // namespace

void plantTrees(Land& land) {
    forEveryCell([&](int x, int y) {
        if (land.at(x, y) == code::grass && !land.reserved(x, y) &&
            unitHash(uint32_t(x), uint32_t(y), 62) < treeDensity(x, y)) {
            land.set(x, y, code::tree);
        }
    });
}

// An overlay looks right when the ground the game draws under it is a walkable digit that a
// neighbour really holds: with none held, the game falls back on "0".
bool overlaySits(const Land& land, int x, int y) {
    char ground = char('0' + groundDigitFor(x, y));
    bool held = false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            held = held || ((dx || dy) && land.at(x + dx, y + dy) == ground);
        }
    }
    return held && !codeBlocks(tileCode(ground));
}

// A tree must stand on walkable ground: one whose neighbours would have it drawn over trees,
// rock or lava is felled. Felling can change a neighbour's ground, hence the passes.
void settleTrees(Land& land) {
    for (int pass = 0; pass < 8; ++pass) {
        int felled = 0;
        forEveryCell([&](int x, int y) {
            if (land.at(x, y) == code::tree && !overlaySits(land, x, y)) {
                land.set(x, y, code::grass);
                ++felled;
            }
        });
        if (felled == 0) {
            return;
        }
    }
}

void wallBorder(Land& land) {
    forEveryCell([&](int x, int y) {
        if (std::min({x, y, mapSize - 1 - x, mapSize - 1 - y}) < 2) {
            land.build(x, y, code::wall);
        }
    });
}

}  // namespace worldgen
