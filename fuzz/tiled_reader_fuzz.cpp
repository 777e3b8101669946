// Feeds one input to the Tiled map reader as a map's text, TMX or JSON, with every layer encoding
// it names, and runs the import rules on what it read: both must stay inside their tables,
// refuse with a message or give a world a data folder can hold, and finish.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "map_import.h"
#include "map_reader.h"

namespace {

// How far the inputs got, printed when the fuzzer ends.
struct Reach {
    size_t runs = 0;
    size_t read = 0;
    size_t decodedLayers = 0;
    size_t worlds = 0;
} reach;

void printReach() {
    std::fprintf(stderr,
                 "tiled_reader_fuzz reached, of %zu runs: a map read in %zu, a decoded layer in "
                 "%zu, a world in %zu\n",
                 reach.runs, reach.read, reach.decodedLayers, reach.worlds);
}

// The folder the map "lies" in: it holds only an empty pictures folder, so that a map naming it
// can become a world while a tileset file it names is missing and nothing is read from disk.
std::filesystem::path mapFolder;

void removeMapFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mapFolder, ignored);
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(printReach);
    std::string name = (std::filesystem::temp_directory_path() / "tiled-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
        std::perror("tiled_reader_fuzz: no scratch folder");
        std::exit(1);
    }
    mapFolder = name;
    std::filesystem::create_directory(mapFolder / "world-pictures");
    std::atexit(removeMapFolder);
    return 0;
}

// The input is the map file, as if it were mapFolder/map.tmx.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ++reach.runs;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<MapInfo> map = readMapText(text, mapFolder / "map.tmx", error);
    if (!map) {
        check(!error.empty());
        return 0;
    }
    ++reach.read;
    size_t cells = map->width >= 1 && map->height >= 1 && map->width <= 1000 &&
                           map->height <= 1000 && !map->infinite
                       ? size_t(map->width * map->height)
                       : 0;
    for (const TileLayerInfo& layer : map->tileLayers) {
        check(layer.gids.empty() || layer.gids.size() == cells);
        reach.decodedLayers += !layer.gids.empty();
    }
    std::optional<ImportedWorld> world = worldFromMap(*map, error);
    if (!world) {
        check(!error.empty());
        return 0;
    }
    ++reach.worlds;
    check(world->text.rows.size() <= 1000 && world->text.enemies.size() <= 1000 &&
          world->text.kinds.size() <= 11);
    for (const std::string& row : world->text.rows) {
        check(row.size() <= 1000);
    }
    return 0;
}
