// tilewalker-tiled: lets a world maker edit a world in Tiled. "export" writes a Tiled map of a
// data folder; "import" writes a data folder from a Tiled map (TMX or JSON).
#include <cstdio>
#include <string>
#include <vector>

#include "map_export.h"
#include "map_import.h"
#include "world_text.h"

namespace {

constexpr int exitDone = 0;
constexpr int exitRefused = 1;
constexpr int exitUsage = 2;

const char* const usage =
    "Usage: tilewalker-tiled export FOLDER MAP.tmx\n"
    "       tilewalker-tiled import MAP FOLDER\n"
    "\n"
    "export  writes a Tiled map of the world in the data folder FOLDER, and beside it the\n"
    "        folder MAP-pictures with the world's pictures and the tileset images.\n"
    "import  writes the data folder FOLDER from a Tiled map (.tmx, or Tiled's JSON map\n"
    "        form), replacing it whole once the new one is complete; a map that cannot be a\n"
    "        world is refused with what to change, and nothing is written.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return exitDone;
        }
        if (arg == "--version") {
            std::puts("tilewalker-tiled " TILEWALKER_VERSION);
            return exitDone;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "tilewalker-tiled: unknown option %s (try --help)\n", arg.c_str());
            return exitUsage;
        }
    }
    if (args.size() != 3 || (args[0] != "export" && args[0] != "import")) {
        std::fprintf(stderr,
                     "tilewalker-tiled: expected export FOLDER MAP.tmx or import MAP "
                     "FOLDER (try --help)\n");
        return exitUsage;
    }
    std::string error;
    if (args[0] == "export") {
        std::optional<LoadedWorld> world = loadDataFolder(args[1], error);
        if (world && exportMap(*world, args[2], error)) {
            return exitDone;
        }
    } else if (importMap(args[1], args[2], error)) {
        return exitDone;
    }
    std::fprintf(stderr, "tilewalker-tiled: %s\n", error.c_str());
    return exitRefused;
}
