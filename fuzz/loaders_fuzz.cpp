// Feeds one input to the three data files, cut at the byte 30 (the record separator, which has
// no meaning in them), and runs both loaders: they must stay inside their tables and finish.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "world/loaders.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

constexpr char separator = 30;
const char* const fileNames[] = {"map.txt", "enemyloc.txt", "enemy.txt"};

fs::path workFolder;

void removeWorkFolder() {
    std::error_code ignored;
    fs::current_path(workFolder.parent_path(), ignored);
    fs::remove_all(workFolder, ignored);
}

// A part the input does not reach stays away, so missing files are tried as well.
void writeParts(std::string_view input) {
    for (const char* name : fileNames) {
        fs::path path = fs::path("data") / name;
        if (input.data() == nullptr) {
            fs::remove(path);
            continue;
        }
        size_t end = input.find(separator);
        std::ofstream(path, std::ios::binary)
            .write(input.data(), std::streamsize(std::min(end, input.size())));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::random_device entropy;
    workFolder = fs::temp_directory_path() / ("loaders-fuzz-" + std::to_string(entropy()));
    fs::create_directories(workFolder / "data");
    fs::current_path(workFolder);
    std::atexit(removeWorkFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeParts(std::string_view(reinterpret_cast<const char*>(data), size));
    // Not resetWorld(): clearing the map's million cells would cost far more than loading,
    // and no check below looks at the map.
    enemies = {};
    enemyTypes = {};
    loadMap();
    loadEnemyKinds();
    check(playerX == spawnX && playerY == spawnY);
    bool slotsFilledInOrder = true;
    for (int n = 1; n < enemySlots; ++n) {
        slotsFilledInOrder &= enemies[n].active <= enemies[n - 1].active;
    }
    check(slotsFilledInOrder);
    for (const EnemyType& kind : enemyTypes) {
        check(kind.name[nameCapacity] == '\0');
    }
    return 0;
}
