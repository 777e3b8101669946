// The landmarks: the village where the journey starts, the castle and its maze, the temple, the
// caves, the camps and lairs, and the countryside between them.
#include "land.h"

namespace worldgen {

namespace {

void buildHouse(Land& land, int x0, int y0, int x1, int y1, Point door, char floor = code::planks) {
    land.buildRect(x0, y0, x1, y1, code::wall);
    land.buildRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, floor);
    land.build(door.x, door.y, floor);
}

// Builds a drawn plan with its top-left corner at a point: each character is a tile code, and
// a space leaves the land as it was.
void stampPlan(Land& land, Point topLeft, const std::vector<std::string>& plan) {
    for (size_t row = 0; row < plan.size(); ++row) {
        for (size_t column = 0; column < plan[row].size(); ++column) {
            char c = plan[row][column];
            if (c != ' ') {
                land.build(topLeft.x + int(column), topLeft.y + int(row), c);
            }
        }
    }
}

}  // namespace

// The village where the journey starts: a paved square with a fountain, four houses round it,
// gardens, and a road out to each side.
void buildVillage(Land& land) {
    // clang-format off
    const std::vector<std::string> plan = {
        "  0000000000000000002200000000000000000  ",
        " 000500000000000005022005000000000000005 ",
        "00000009999999900000220000099999999000000",
        "02222009333333900000220000093333339000000",
        "00000009333333900000220000093333339000000",
        "02222009333333900500220000093333339005000",
        "00000009333333900000220050093333339000000",
        "02222009333333900000220000093333339000000",
        "00000009999399900000220000099939999000000",
        "00000000000200000000220000000020000000000",
        "00050000000200000444444440000020000000000",
        "00000000000200004444444444000020005000000",
        "00000000000200544444444444400020000000500",
        "00000000000200044448888444400020000000000",
        "22222222222222244448888444422222222222222",
        "22222222222222244448888444422222222222222",
        "00000000000000044444444444400000000000000",
        "05000000000000044444444444450000000000000",
        "00000000000000004444444444000000000000050",
        "00000500000000000444444440000000000000000",
        "00000000000022222222222222222200000000000",
        "00000000999939990000220009999499999000000",
        "00000000933333390000220009444444449022220",
        "00000000933333390000220009444444449000000",
        "00000000933333390500220009444444449022220",
        "00000050933333390000220509444444449000000",
        "00500000933333390000220009444444449022220",
        " 000000099999999500022000944444444900000 ",
        " 00000000000000000002200099999999990000  ",
    };
    // clang-format on
    forDisc(villageCentre, 34, [&](int x, int y) {
        if (land.at(x, y) != code::water) {
            land.set(x, y, code::grass);
        }
    });
    stampPlan(land, {villageCentre.x - 20, villageCentre.y - 14}, plan);
    land.start = {villageCentre.x, villageCentre.y + 4};
    land.sights.push_back({"the village square", land.start});
}

namespace {

// Carves a perfect maze of one-cell corridors between walls two cells thick (no jump cuts
// through a wall that thick). Corridor cell (i, j) lies at (x0 + 3i, y0 + 3j).
void carveMaze(Land& land, int x0, int y0, int columns, int rows, Chance& chance) {
    land.buildRect(x0 - 2, y0 - 2, x0 + 3 * (columns - 1) + 2, y0 + 3 * (rows - 1) + 2, code::wall);
    std::vector<uint8_t> seen(size_t(columns) * rows, 0);
    std::vector<Point> stack = {{0, 0}};
    seen[0] = 1;
    land.build(x0, y0, code::paving);
    static constexpr int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        Point here = stack.back();
        std::vector<Point> open;
        for (const auto& s : steps) {
            Point next{here.x + s[0], here.y + s[1]};
            if (next.x >= 0 && next.x < columns && next.y >= 0 && next.y < rows &&
                !seen[size_t(next.y) * columns + next.x]) {
                open.push_back(next);
            }
        }
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        Point next = open[size_t(chance.below(int(open.size())))];
        seen[size_t(next.y) * columns + next.x] = 1;
        for (int k = 1; k <= 3; ++k) {
            land.build(x0 + 3 * here.x + k * (next.x - here.x),
                       y0 + 3 * here.y + k * (next.y - here.y), code::paving);
        }
        stack.push_back(next);
    }
}

// Puts a one-cell pit of lava across straight stretches of the maze's corridors.
void digMazePits(Land& land, int x0, int y0, int columns, int rows, int count, Chance& chance) {
    int placed = 0;
    for (int attempt = 0; attempt < 4000 && placed < count; ++attempt) {
        Point cell{x0 + 3 * chance.below(columns), y0 + 3 * chance.below(rows)};
        int dx = chance.below(2), dy = 1 - dx;
        Point pit{cell.x + dx, cell.y + dy};
        bool straight = true;
        for (int k : {-2, -1, 1, 2}) {
            straight = straight && land.walkable(pit.x + k * dx, pit.y + k * dy);
        }
        // The corridor must be shut on both sides of the pit, so that it cannot be walked round.
        bool shut =
            !land.walkable(pit.x + dy, pit.y + dx) && !land.walkable(pit.x - dy, pit.y - dx);
        if (straight && shut && land.at(pit) == code::paving) {
            land.build(pit.x, pit.y, code::lava);
            land.gaps.push_back({pit, dx, dy});
            ++placed;
        }
    }
}

}  // namespace

// The ruined castle: a great maze fills its northern half; its treasure room, seen through a
// wall of glass from the courtyard, opens only from the maze.
void buildCastle(Land& land, Chance& chance) {
    const int left = 730, top = 90, right = 870, bottom = 250;
    land.buildRect(left, top, right, bottom, code::paving);
    land.buildFrame(left, top, right, bottom, 2, code::wall);
    const int mazeX = 734, mazeY = 94, columns = 45, rows = 26;
    carveMaze(land, mazeX, mazeY, columns, rows, chance);
    digMazePits(land, mazeX, mazeY, columns, rows, 9, chance);
    const int mazeBottom = mazeY + 3 * (rows - 1);
    // Entrance at the courtyard's north-west, exit down into the treasure room.
    land.buildRect(mazeX + 6, mazeBottom + 1, mazeX + 6, mazeBottom + 2, code::paving);
    const int exitX = mazeX + 3 * (columns - 3);
    land.buildRect(exitX, mazeBottom + 1, exitX, mazeBottom + 2, code::paving);
    const int roomLeft = 842, roomBottom = 204;
    land.buildRect(roomLeft, mazeBottom + 3, right - 2, roomBottom, code::wall);
    land.buildRect(roomLeft + 2, mazeBottom + 3, right - 2, roomBottom - 2, code::planks);
    land.buildRect(roomLeft, mazeBottom + 8, roomLeft + 1, roomBottom - 6, code::barrier);
    land.buildRect(853, 184, 857, 186, code::water);
    // Lawns with trees in rows, paved walks between them.
    const int lawns[][4] = {{736, 178, 790, 194},
                            {808, 208, 838, 222},
                            {736, 206, 790, 222},
                            {736, 232, 790, 246},
                            {808, 232, 866, 246}};
    for (const auto& l : lawns) {
        land.buildRect(l[0], l[1], l[2], l[3], code::grass);
        for (int y = l[1] + 2; y <= l[3] - 2; y += 4) {
            for (int x = l[0] + 2; x <= l[2] - 2; x += 4) {
                land.build(x, y, code::tree);
            }
        }
    }
    land.buildRect(760, 212, 766, 216, code::water);
    land.buildRect(798, bottom - 1, 802, bottom, code::paving);
    land.lairs.push_back({"the maze",
                          {mazeX, mazeY},
                          {mazeX + 3 * columns, mazeBottom},
                          {{skeleton, 32}, {ghost, 6}}});
    land.lairs.push_back({"the treasure room",
                          {roomLeft + 2, mazeBottom + 3},
                          {right - 2, roomBottom - 2},
                          {{ghost, 5}}});
    land.sights.push_back({"the treasure room", {860, mazeBottom + 4}});
    land.sights.push_back({"the castle courtyard", {800, 240}});
}

// The old graveyard below the castle: stones in rows and a crypt, within a low wall.
void buildGraveyard(Land& land) {
    const int left = 648, top = 194, right = 708, bottom = 246;
    land.buildRect(left, top, right, bottom, code::grass);
    land.buildFrame(left, top, right, bottom, 1, code::wall);
    for (int y = top + 4; y <= bottom - 5; y += 5) {
        for (int x = left + 4; x <= right - 4; x += 4) {
            bool crypt = x >= 668 && x <= 688 && y <= 218;
            if (!crypt) {
                land.build(x, y, code::rock);
                land.buildRect(x, y + 1, x, y + 2, code::dirt);
            }
        }
    }
    buildHouse(land, 670, 202, 686, 214, {678, 214}, code::paving);
    land.buildRect(676, bottom, 680, bottom, code::grass);
    land.lairs.push_back({"the graveyard",
                          {left + 1, top + 1},
                          {right - 1, bottom - 1},
                          {{skeleton, 22}, {ghost, 14}}});
    land.sights.push_back({"the crypt", {678, 208}});
}

// The sunken temple in the desert: a hall of pillars round a sanctum ringed by a lava moat.
void buildTemple(Land& land) {
    const int left = 755, top = 575, right = 825, bottom = 635;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            bool drift = fractalNoise(x, y, 9, 26, 2) > 0.6;
            land.build(x, y, drift ? code::sand : code::paving);
        }
    }
    land.buildFrame(left, top, right, bottom, 2, code::wall);
    land.buildRect(788, top, 792, top + 1, code::paving);
    for (int y = top + 6; y <= bottom - 6; y += 8) {
        for (int x = left + 6; x <= right - 6; x += 8) {
            bool nearSanctum = x >= 770 && x <= 810 && y >= 588 && y <= 624;
            if (!nearSanctum) {
                land.buildRect(x, y, x + 1, y + 1, code::wall);
            }
        }
    }
    land.buildFrame(775, 593, 805, 619, 1, code::lava);
    land.buildFrame(778, 596, 802, 616, 2, code::wall);
    land.buildRect(790, 596, 790, 597, code::paving);
    land.gaps.push_back({{790, 593}, 0, 1});
    land.lairs.push_back({"the temple hall",
                          {left + 2, top + 2},
                          {right - 2, bottom - 2},
                          {{scorpion, 22}, {viper, 8}}});
    land.lairs.push_back({"the sanctum", {780, 598}, {800, 614}, {{scorpion, 9}}});
    land.sights.push_back({"the sanctum", {790, 606}});
}

void buildOasis(Land& land) {
    const Point c{858, 432};
    forDisc(c, 13, [&](int x, int y) { land.set(x, y, code::grass); });
    forDisc(c, 6.5, [&](int x, int y) { land.build(x, y, code::water); });
}

// The caves under the western mountains: chambers joined by tunnels, a crack of lava on the
// way to the golems' hall.
void buildCaves(Land& land) {
    forDisc({235, 420}, 95, [&](int x, int y) {
        if (regionDepth(x, y, {235, 420}, 80, 22) > 0 && !land.reserved(x, y)) {
            land.set(x, y, code::rock);
        }
    });
    const std::vector<std::pair<Point, double>> chambers = {
        {{300, 412}, 3}, {{272, 404}, 6}, {{244, 388}, 8}, {{214, 418}, 7},
        {{236, 448}, 6}, {{205, 460}, 7}, {{180, 418}, 9}};
    auto tunnel = [&](int x, int y) { land.build(x, y, code::dirt); };
    const int joins[][2] = {{0, 1}, {1, 2}, {2, 3}, {2, 4}, {4, 5}};
    for (const auto& j : joins) {
        strokeCourse({chambers[size_t(j[0])].first, chambers[size_t(j[1])].first}, 1.2, 0.3,
                     30 + uint32_t(j[0]), tunnel);
    }
    for (const auto& [centre, radius] : chambers) {
        forDisc(centre, radius, tunnel);
    }
    forDisc(chambers.back().first, 6, [&](int x, int y) { land.build(x, y, code::paving); });
    // The last tunnel runs straight west, three wide, cut by a crack of lava.
    land.buildRect(189, 417, 207, 419, code::dirt);
    land.buildRect(198, 417, 198, 419, code::lava);
    for (int y = 417; y <= 419; ++y) {
        land.gaps.push_back({{198, y}, -1, 0});
    }
    land.lairs.push_back({"the bat caves", {220, 380}, {285, 470}, {{bat, 40}, {golem, 4}}});
    land.lairs.push_back({"the golems' hall", {170, 408}, {190, 428}, {{golem, 10}, {bat, 6}}});
    land.sights.push_back({"the golems' hall", {180, 418}});
}

// The spiders' hollow in the forest: a ring of boulders with one way in from the south.
void buildSpiderHollow(Land& land) {
    const Point c{420, 195};
    forDisc(c, 19, [&](int x, int y) {
        double d = distance(x, y, c);
        char ground = fractalNoise(x, y, 6, 23, 2) > 0.55 ? code::dirt : code::grass;
        land.build(x, y, d > 16.5 ? code::rock : ground);
    });
    land.buildRect(419, 210, 421, 215, code::dirt);
    land.lairs.push_back({"the spiders' hollow", {404, 179}, {436, 211}, {{spider, 40}}});
    land.sights.push_back({"the spiders' hollow", c});
}

// The goblins' camp: huts in a palisade, round a fire pit.
void buildGoblinCamp(Land& land) {
    const Point c{365, 300};
    forDisc(c, 24, [&](int x, int y) {
        double d = distance(x, y, c);
        bool fence = d >= 19.5 && d < 20.5;
        land.build(x, y, fence ? code::wall : (d < 19.5 ? code::dirt : code::grass));
    });
    land.buildRect(384, 298, 386, 302, code::dirt);
    buildHouse(land, 352, 286, 358, 291, {355, 291});
    buildHouse(land, 372, 286, 378, 291, {375, 291});
    buildHouse(land, 352, 309, 358, 314, {355, 309});
    buildHouse(land, 372, 309, 378, 314, {375, 309});
    land.build(c.x, c.y, code::lava);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        land.build(c.x + dx, c.y + dy, code::rock);
    }
    land.lairs.push_back({"the goblins' camp", {346, 281}, {384, 319}, {{goblin, 38}}});
    land.sights.push_back({"the goblins' camp", {365, 296}});
}

// The fishing hamlet on the south shore, with a pier out into the sea whose last boards carry a
// rail nobody can see: the player stops short of the end. Returns where the road arrives.
Point buildHamlet(Land& land) {
    const int pierX = 440;
    int shore = 860;
    while (shore < mapSize && land.at(pierX, shore) != code::water) {
        ++shore;
    }
    land.buildRect(pierX - 1, shore - 3, pierX + 1, shore + 18, code::planks);
    land.buildRect(pierX - 1, shore + 19, pierX + 1, shore + 19, code::barrier);
    land.buildRect(pierX - 5, shore - 17, pierX + 9, shore - 4, code::paving);
    buildHouse(land, pierX - 14, shore - 18, pierX - 6, shore - 11, {pierX - 6, shore - 14});
    buildHouse(land, pierX + 10, shore - 18, pierX + 18, shore - 11, {pierX + 10, shore - 14});
    buildHouse(land, pierX - 3, shore - 26, pierX + 6, shore - 18, {pierX + 1, shore - 18});
    land.sights.push_back({"the end of the pier", {pierX, shore + 18}});
    land.sights.push_back({"the hamlet", {pierX + 2, shore - 10}});
    return {pierX + 8, shore - 17};
}

void fillMeadowPonds(Land& land) {
    const std::array<std::array<int, 3>, 6> ponds = {{{380, 560, 8},
                                                      {655, 415, 10},
                                                      {600, 760, 12},
                                                      {660, 355, 7},
                                                      {405, 455, 6},
                                                      {330, 880, 9}}};
    for (const auto& p : ponds) {
        fillLake(land, {p[0], p[1]}, p[2], 27 + uint32_t(p[2]));
    }
}

namespace {

// Ploughed fields by the village, furrows running east to west.
void ploughFields(Land& land) {
    const std::array<std::array<int, 4>, 3> fields = {
        {{545, 518, 575, 540}, {428, 452, 462, 474}, {432, 528, 466, 548}}};
    for (const auto& f : fields) {
        for (int y = f[1]; y <= f[3]; ++y) {
            land.buildRect(f[0], y, f[2], y, y % 2 ? code::grass : code::dirt);
        }
    }
}

// A watchtower fallen to its footings: a square of wall with breaches and rubble, its floor
// half grown over.
void buildRuin(Land& land, Point c, uint32_t seed) {
    for (int y = c.y - 5; y <= c.y + 5; ++y) {
        for (int x = c.x - 5; x <= c.x + 5; ++x) {
            double roll = unitHash(uint32_t(x), uint32_t(y), seed);
            bool wall = chebyshev({x, y}, c) == 5;
            char floor = fractalNoise(x, y, 4, seed, 2) > 0.5 ? code::paving : code::grass;
            land.build(
                x, y,
                wall ? (roll < 0.7 ? code::wall : floor) : (roll < 0.05 ? code::rock : floor));
        }
    }
}

// Standing stones in a ring on the western downs.
void raiseStoneRing(Land& land) {
    const Point c{255, 600};
    forDisc(c, 9, [&](int x, int y) { land.build(x, y, code::grass); });
    forDisc(c, 2.5, [&](int x, int y) { land.build(x, y, code::paving); });
    static constexpr int stones[12][2] = {{0, -7}, {4, -6}, {6, -3}, {7, 0},  {6, 4},   {3, 6},
                                          {0, 7},  {-4, 6}, {-6, 3}, {-7, 0}, {-6, -4}, {-3, -6}};
    for (const auto& s : stones) {
        land.build(c.x + s[0], c.y + s[1], code::rock);
    }
}

}  // namespace

void buildCountryside(Land& land) {
    ploughFields(land);
    const std::array<Point, 6> ruins = {
        {{640, 395}, {385, 615}, {625, 860}, {300, 570}, {560, 150}, {880, 700}}};
    for (size_t i = 0; i < ruins.size(); ++i) {
        buildRuin(land, ruins[i], 70 + uint32_t(i));
    }
    raiseStoneRing(land);
}

// The slimes' island in the swamp, ringed by a ditch one cell wide.
void buildSlimeIsland(Land& land) {
    const Point c = swampCentre;
    for (int y = c.y - 17; y <= c.y + 17; ++y) {
        for (int x = c.x - 17; x <= c.x + 17; ++x) {
            int ring = chebyshev({x, y}, c);
            char ground = fractalNoise(x, y, 5, 24, 2) > 0.6 ? code::dirt : code::grass;
            land.build(x, y, ring == 12 ? code::water : ground);
        }
    }
    land.gaps.push_back({{c.x, c.y - 12}, 0, 1});
    land.gaps.push_back({{c.x - 12, c.y}, 1, 0});
    land.lairs.push_back(
        {"the slimes' island", {c.x - 11, c.y - 11}, {c.x + 11, c.y + 11}, {{slime, 42}}});
    land.sights.push_back({"the slimes' island", c});
}

}  // namespace worldgen
