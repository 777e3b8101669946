// worldgen: writes the shipped world into a folder, the same bytes on every run: the map, the
// enemies and their kinds, and every picture; optionally an overview of the whole map.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "land.h"

namespace worldgen {
namespace {

// Every step edits the same Land, so the order counts. Roads follow the buildings because paving
// skips reserved cells, and follow the creek because water under a road becomes planks. Trees
// follow the roads because they are planted on grass alone. The wall comes last and overwrites
// whatever stands on the edge.
void makeWorld(Land& land) {
    Chance chance(0xc0ffee);
    shapeIsland(land);
    addBeaches(land);
    raiseMountains(land);
    spreadDesert(land);
    soakSwamp(land);
    runRiver(land);
    fillMeadowPonds(land);
    raiseVolcano(land);
    buildVillage(land);
    buildCastle(land, chance);
    buildGraveyard(land);
    buildTemple(land);
    buildOasis(land);
    buildCaves(land);
    buildSpiderHollow(land);
    buildGoblinCamp(land);
    // The returned point is kept because layRoads ends its long southern road there.
    Point hamlet = buildHamlet(land);
    buildSlimeIsland(land);
    buildCountryside(land);
    runForestCreek(land);
    layRoads(land, hamlet);
    plantTrees(land);
    settleTrees(land);
    wallBorder(land);
}

}  // namespace
}  // namespace worldgen

using namespace worldgen;

// Returns 2 for a wrong argument count, 1 for a faulty world or a failed write, and 0 on success.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: worldgen OUTDIR [OVERVIEW.ppm]\n");
        return 2;
    }
    Land land;
    makeWorld(land);
    Reach reach(land.start.x, land.start.y, Moves::stepsAndJumps);
    std::vector<EnemyRecord> enemies = placeEnemies(land, reach);
    std::vector<std::string> problems = worldProblems(land, reach, enemies);
    for (const std::string& p : problems) {
        std::fprintf(stderr, "worldgen: %s\n", p.c_str());
    }
    // All problems are printed first; with even one, the run ends before a folder or file is
    // touched.
    if (!problems.empty()) {
        return 1;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error_code overload keeps a failure from throwing; the writes below then decide the
    // outcome.
    std::filesystem::create_directories(folder, error);
    // The chain stops at the first failed write, leaving the later files unwritten.
    bool written = writeFile(folder / "map.txt", mapText(land)) &&
                   writeFile(folder / "enemyloc.txt", enemyText(enemies)) &&
                   writeFile(folder / "enemy.txt", kindText()) && writePictures(folder);
    if (written && argc == 3) {
        written = writeFile(argv[2], overviewPpm(land, enemies));
    }
    if (!written) {
        std::fprintf(stderr, "worldgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("worldgen: %zu enemies, %zu reachable cells\n", enemies.size(),
                size_t(reach.count()));
    return 0;
}
