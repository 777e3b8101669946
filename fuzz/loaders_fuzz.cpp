// Feeds one input to the three data files, held in memory, and runs both loaders: they must stay
// inside their tables and finish.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/testing.h"
#include "world/loaders.h"
#include "world/world.h"

namespace {

constexpr char separator = 30;
const char* const fileNames[] = {"map.txt", "enemyloc.txt", "enemy.txt"};
// How often a part is written into its file: a few small records then reach the 1000-row, the
// 1000-enemy and the 11-kind ends of the tables. Mostly once, as long files cost many runs.
constexpr size_t repeatChoices[3][4] = {{1, 1, 1, 1001}, {1, 1, 1, 1001}, {1, 1, 1, 12}};
constexpr size_t largestFile = 6 * 1024;  // room for 1001 records such as 5,6,1

// How far the inputs got, printed when the fuzzer ends.
struct Reach {
    size_t runs = 0;
    size_t lastMapRow = 0;
    size_t lastEnemySlot = 0;
    size_t lastKindSlot = 0;
    size_t returnAtReadEnd = 0;
    size_t otherCase = 0;
} reach;

void printReach() {
    std::fprintf(stderr,
                 "loaders_fuzz reached, of %zu runs: map row 1000 in %zu, enemy slot 1000 in %zu, "
                 "kind slot 11 in %zu, a CR at the end of a read in %zu, names in another case "
                 "in %zu\n",
                 reach.runs, reach.lastMapRow, reach.lastEnemySlot, reach.lastKindSlot,
                 reach.returnAtReadEnd, reach.otherCase);
}

// The name as the folder spells it: the game's own, all capitals, or capitalised.
std::string spelled(std::string name, int spelling) {
    for (size_t i = 0; i < name.size(); ++i) {
        bool upper = spelling == 1 || (spelling == 2 && i == 0);
        if (upper && name[i] >= 'a' && name[i] <= 'z') {
            name[i] = char(name[i] - 'a' + 'A');
        }
    }
    return name;
}

// True when one of the reads of `readSize` bytes ends on a CR that is not the file's last byte
// and comes before any byte 26: the reader must hold it back to see whether a LF follows.
bool returnEndsARead(std::string_view file, size_t readSize) {
    for (size_t end = readSize; end < file.size(); end += readSize) {
        if (file[end - 1] == '\r') {
            return file.substr(0, end).find('\x1a') == std::string_view::npos;
        }
    }
    return false;
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(printReach);
    return 0;
}

// The input's first byte says how the files are served (the size of each read and the spelling
// of the names), its second how often each part is repeated; the rest is the three files, split
// at the byte 30 (the record separator, which has no meaning in them).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int serving = data[0];
    const int repeats = data[1];
    std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    ++reach.runs;

    platform::MemoryFolder folder;
    // From 1 byte, where every CR LF is split, to about 4 KiB; small sizes are the most varied.
    folder.readSize = 1 + size_t(serving & 63) * size_t(serving & 63);
    const int spelling = serving >> 6 & 3;  // 3: the game's spelling and a capitalised one
    for (int i = 0; i < 3 && input.data() != nullptr; ++i) {
        size_t end = input.find(separator);
        std::string_view part = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        size_t times = repeatChoices[i][repeats >> (2 * i) & 3];
        if (!part.empty()) {
            times = std::min(times, std::max<size_t>(1, largestFile / part.size()));
        }
        std::string file;
        for (size_t t = 0; t < times; ++t) {
            file += part;
        }
        reach.returnAtReadEnd += returnEndsARead(file, folder.readSize);
        folder.files.emplace_back(spelled(fileNames[i], spelling % 3), file);
        if (spelling == 3) {
            folder.files.emplace_back(spelled(fileNames[i], 2), "1,2,3\n");
        }
    }
    reach.otherCase += spelling != 0;
    platform::useMemoryFolder(&folder);

    // Not resetWorld(): clearing the map's million cells would cost far more than loading; only
    // the cell that tells whether a thousandth row was stored is cleared.
    enemies = {};
    enemyTypes = {};
    worldMap[0][mapSize - 1] = TileCode{};
    loadMap();
    loadEnemyKinds();
    platform::useMemoryFolder(nullptr);

    check(playerX == spawnX && playerY == spawnY);
    bool slotsFilledInOrder = true;
    for (int n = 1; n < enemySlots; ++n) {
        slotsFilledInOrder &= enemies[n].active <= enemies[n - 1].active;
    }
    check(slotsFilledInOrder);
    for (const EnemyType& kind : enemyTypes) {
        check(kind.name[nameCapacity] == '\0');
    }
    reach.lastMapRow += !worldMap[0][mapSize - 1].empty();
    reach.lastEnemySlot += enemies[enemySlots - 1].active == 1;
    reach.lastKindSlot += enemyTypes[kindSlots - 1].name[0] != '\0';
    return 0;
}
