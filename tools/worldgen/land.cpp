// The lie of the land: the island and its coast, mountains, desert, swamp, the river and its
// lakes, and the volcano.
#include "land.h"

namespace worldgen {

double regionDepth(int x, int y, Point centre, double radius, uint32_t seed) {
    double wobble = 0.75 + 0.5 * fractalNoise(x, y, std::min(40.0, radius), seed, 3);
    return 1 - distance(x, y, centre) / (radius * wobble);
}

// Land inside a rounded square with a ragged coast, at least 55 cells of sea to every edge; it
// swells out where a building stands near the shore.
void shapeIsland(Land& land) {
    const std::array<std::array<int, 4>, 2> footings = {
        {{730, 90, 870, 250}, {425, 860, 460, 900}}};
    forEveryCell([&](int x, int y) {
        double dx = (x - 500) / 445.0, dy = (y - 500) / 445.0;
        double roundness = std::sqrt(std::sqrt(dx * dx * dx * dx + dy * dy * dy * dy));
        double coast = 1.0 - 0.16 * fractalNoise(x, y, 150, 1, 5);
        bool footing = std::any_of(footings.begin(), footings.end(), [&](const auto& f) {
            int outX = std::max({f[0] - x, 0, x - f[2]}), outY = std::max({f[1] - y, 0, y - f[3]});
            return std::sqrt(outX * outX + outY * outY) < 14 + 16 * fractalNoise(x, y, 12, 2, 2);
        });
        land.set(x, y, roundness < coast || footing ? code::grass : code::water);
    });
}

// Sand along every shore of the sea, a few cells deep.
void addBeaches(Land& land) {
    std::vector<int> depth(size_t(mapSize) * mapSize, -1);
    std::vector<Point> frontier;
    forEveryCell([&](int x, int y) {
        if (land.at(x, y) == code::water) {
            depth[size_t(y) * mapSize + x] = 0;
            frontier.push_back({x, y});
        }
    });
    for (int step = 1; step <= 7; ++step) {
        std::vector<Point> next;
        for (Point p : frontier) {
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int x = p.x + dx, y = p.y + dy;
                if (Land::inside(x, y) && depth[size_t(y) * mapSize + x] < 0) {
                    depth[size_t(y) * mapSize + x] = step;
                    next.push_back({x, y});
                }
            }
        }
        frontier.swap(next);
    }
    forEveryCell([&](int x, int y) {
        int d = depth[size_t(y) * mapSize + x];
        if (d > 0 && d <= 3 + int(4 * valueNoise(x, y, 16, 3))) {
            land.set(x, y, code::sand);
        }
    });
}

void raiseMountains(Land& land) {
    forEveryCell([&](int x, int y) {
        if (land.at(x, y) != code::grass) {
            return;
        }
        double depth = regionDepth(x, y, mountainCentre, 230, 4);
        double ridges = fractalNoise(x, y, 36, 5, 4);
        if (ridges + depth * 0.55 > 0.78) {
            land.set(x, y, code::rock);
        }
    });
}

void spreadDesert(Land& land) {
    forEveryCell([&](int x, int y) {
        char c = land.at(x, y);
        if (c == code::water || regionDepth(x, y, desertCentre, 175, 6) <= 0) {
            return;
        }
        double stones = fractalNoise(x, y, 18, 7, 3);
        bool boulder = unitHash(uint32_t(x), uint32_t(y), 8) < 0.012;
        land.set(x, y, stones > 0.74 || boulder ? code::rock : code::sand);
    });
}

void soakSwamp(Land& land) {
    forEveryCell([&](int x, int y) {
        if (land.at(x, y) != code::grass) {
            return;
        }
        double depth = regionDepth(x, y, swampCentre, 135, 9);
        if (depth <= 0) {
            return;
        }
        double wet = fractalNoise(x, y, 14, 10, 3);
        if (wet > 0.68 - depth * 0.08) {
            land.set(x, y, code::water);
        } else if (wet > 0.56) {
            land.set(x, y, code::dirt);
        }
    });
}

std::vector<Point> meander(Point a, Point b, double roughness, uint32_t seed, int depth) {
    if (depth == 0 || chebyshev(a, b) < 6 || roughness == 0) {
        return {a, b};
    }
    double length = distance(a.x, a.y, b);
    double shift = (unitHash(uint32_t(a.x), uint32_t(b.y), seed) - 0.5) * roughness * length;
    Point middle{int((a.x + b.x) / 2 - (b.y - a.y) / length * shift),
                 int((a.y + b.y) / 2 + (b.x - a.x) / length * shift)};
    std::vector<Point> left = meander(a, middle, roughness, seed + 1, depth - 1);
    std::vector<Point> right = meander(middle, b, roughness, seed + 2, depth - 1);
    left.insert(left.end(), right.begin() + 1, right.end());
    return left;
}

void fillLake(Land& land, Point centre, double radius, uint32_t seed) {
    forDisc(centre, radius * 1.4, [&](int x, int y) {
        double depth = regionDepth(x, y, centre, radius, seed);
        if (depth > 0.12) {
            land.set(x, y, code::water);
        } else if (depth > -0.08 && land.at(x, y) != code::water) {
            land.set(x, y, code::sand);
        }
    });
}

// The river: from a spring lake in the northern forest, past the village, through the great
// lake and out into the southern sea.
void runRiver(Land& land) {
    fillLake(land, {585, 110}, 11, 12);
    fillLake(land, lakeCentre, 40, 13);
    std::vector<Point> upper = {{585, 112}, {590, 230}, {605, 380},
                                {592, 560}, {530, 655}, {490, 680}};
    std::vector<Point> lower = {{465, 720}, {470, 800}, {492, 880}, {500, 990}};
    auto banks = [&](int x, int y) {
        if (land.at(x, y) != code::water && land.at(x, y) != code::rock) {
            land.set(x, y, code::sand);
        }
    };
    auto stream = [&](int x, int y) { land.set(x, y, code::water); };
    strokeCourse(upper, 3.6, 0.35, 14, banks);
    strokeCourse(upper, 2.1, 0.35, 14, stream);
    strokeCourse(lower, 3.6, 0.35, 15, banks);
    strokeCourse(lower, 2.1, 0.35, 15, stream);
}

// The volcano: a cone of rock round a crater of lava, an island at its heart reached only by
// stepping stones, and streams of lava running down its slopes.
void raiseVolcano(Land& land) {
    const Point c = volcanoCentre;
    forDisc(c, 125, [&](int x, int y) {
        if (land.at(x, y) == code::water || regionDepth(x, y, c, 112, 16) <= 0) {
            return;
        }
        double d = distance(x, y, c);
        double rough = fractalNoise(x, y, 10, 17, 3);
        if (d < 36) {
            land.build(x, y, code::lava);
        } else if (d < 58 + rough * 10) {
            land.build(x, y, code::rock);
        } else if (rough > 0.6) {
            land.set(x, y, code::rock);
        } else if (rough > 0.38) {
            land.set(x, y, code::dirt);
        }
    });
    forDisc(c, 9.5, [&](int x, int y) {
        land.build(x, y, fractalNoise(x, y, 4, 18, 2) > 0.6 ? code::dirt : code::paving);
    });
    // Not reserved: the road over the north-eastern stream leaves one row of it to jump.
    auto stream = [&](int x, int y) {
        if (land.at(x, y) != code::water) {
            land.set(x, y, code::lava);
        }
    };
    strokeCourse({{252, 752}, {300, 700}, {348, 652}}, 1.5, 0.15, 19, stream);
    strokeCourse({{c.x, c.y + 30}, {215, 850}, {200, 905}}, 1.5, 0.3, 20, stream);
    strokeCourse({{c.x - 30, c.y}, {130, 790}, {95, 760}}, 1.5, 0.3, 21, stream);
    forDisc({348, 652}, 5, stream);
    // The canyon from the eastern slope to the crater's rim, then one stone in every other cell.
    land.buildRect(c.x + 35, c.y - 1, c.x + 75, c.y + 1, code::paving);
    for (int x = c.x + 10; x <= c.x + 35; ++x) {
        bool stone = (x - c.x) % 2 == 0;
        land.build(x, c.y, stone ? code::paving : code::lava);
        if (!stone) {
            land.gaps.push_back({{x, c.y}, -1, 0});
        }
    }
    land.lairs.push_back(
        {"the fire island", {c.x - 10, c.y - 10}, {c.x + 10, c.y + 10}, {{imp, 24}}});
    land.lairs.push_back({"the volcano's slopes",
                          {c.x - 110, c.y - 110},
                          {c.x + 110, c.y + 110},
                          {{imp, 16}, {golem, 6}}});
    land.sights.push_back({"the fire island", c});
}

}  // namespace worldgen
