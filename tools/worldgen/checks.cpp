// Checks on the finished world. A failure is the generator's own fault, so it stops the run.
#include "land.h"
#include "world/cell_pictures.h"
#include "world/view.h"

namespace worldgen {

namespace {

bool gapHolds(const Land& land, const Gap& g) {
    auto free = [&](int k) { return land.walkable(g.at.x + k * g.dx, g.at.y + k * g.dy); };
    auto isGap = [&](int k) {
        Point p{g.at.x + k * g.dx, g.at.y + k * g.dy};
        return std::any_of(land.gaps.begin(), land.gaps.end(),
                           [&](const Gap& o) { return o.at.x == p.x && o.at.y == p.y; });
    };
    // Take-off and landing free; each take-off reached by a step in line, or by the jump before.
    bool ends = free(-1) && free(1) && !free(0);
    bool runUps = (free(-2) || isGap(-2)) && (free(2) || isGap(2));
    return ends && runUps;
}

}  // namespace

std::vector<std::string> worldProblems(const Land& land, const Reach& reach,
                                       const std::vector<EnemyRecord>& enemies) {
    std::vector<std::string> problems;
    auto where = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    for (const auto& [name, p] : land.sights) {
        if (!reach.contains(p.x, p.y)) {
            problems.push_back(std::string(name) + " cannot be reached (" + where(p) + ")");
        }
    }
    for (const Gap& g : land.gaps) {
        if (!gapHolds(land, g)) {
            problems.push_back("the jump at " + where(g.at) + " does not work");
        }
    }
    forEveryCell([&](int x, int y) {
        char c = land.at(x, y);
        if (isOverlay(tileCode(c)) && !overlaySits(land, x, y)) {
            problems.push_back("the overlay at " + where({x, y}) + " has no ground");
        }
    });
    // Past the map's right and bottom edges nothing is drawn: keep every view inside it.
    for (auto [x, y] : reach.cells()) {
        ViewWindow view = viewWindowAround(x, y);
        if (view.right >= mapSize || view.bottom >= mapSize) {
            problems.push_back("the view from " + where({x, y}) + " leaves the map");
        }
    }
    for (const KindRecord& kind : kindRecords) {
        if (std::string(kind.name).size() > size_t(nameCapacity)) {
            problems.push_back(std::string("the name ") + kind.name + " is cut by the game");
        }
    }
    if (enemies.size() > size_t(enemySlots)) {
        problems.push_back("too many enemies: " + std::to_string(enemies.size()));
    }
    return problems;
}

}  // namespace worldgen
