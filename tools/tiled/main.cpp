// tilewalker-tiled: lets a world maker edit a world in Tiled. "export" writes a Tiled map of a
// data folder; "import" writes a data folder from a Tiled map (TMX or JSON); "play" starts the
// game on a map.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "map_export.h"
#include "map_import.h"
#include "play_command.h"
#include "replacement.h"
#include "world/world_location.h"
#include "world_text.h"

namespace {

// Turns the command line into one call of playMap, exportMap or importMap and its outcome into an
// exit status. "play" is tried first and its status is passed straight through; then options are
// handled, and only what is left must be an export or import with two paths. Those two report
// failure through one shared error text, printed at the end of main with the status for a refusal.
constexpr int exitDone = 0;
constexpr int exitRefused = 1;
constexpr int exitUsage = 2;

const char* const usage =
    "Usage: tilewalker-tiled export FOLDER MAP.tmx\n"
    "       tilewalker-tiled import MAP FOLDER\n"
    "       tilewalker-tiled play MAP [--watch]\n"
    "\n"
    "FOLDER is a world as the game takes it: the folder that holds its data folder, or the\n"
    "data folder itself.\n"
    "\n"
    "export  writes a Tiled map of the world FOLDER, and beside it the folder MAP-pictures\n"
    "        with the world's pictures and the tileset images; each is put in place only\n"
    "        once it is whole.\n"
    "import  writes the data folder of the world FOLDER from a Tiled map (.tmx, or Tiled's\n"
    "        JSON map form), swapping it in whole once the new one is complete. It replaces\n"
    "        only a data folder that holds nothing but a world's own files; a map that\n"
    "        cannot be a world is refused with what to change, and nothing is written.\n"
    "play    imports MAP into a world of its own in a scratch folder and starts the game on\n"
    "        it; with --watch, each save of the map, its tilesets or its pictures is imported\n"
    "        again and shows in the running game. Ends with the game's exit status.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "play") {
        // This comes before the option loop, which would refuse "--watch" as unknown. The flag
        // counts only as the third argument; any other form of play falls through to the checks
        // below and ends with exitUsage.
        bool watch = args.size() == 3 && args[2] == "--watch";
        if (args.size() == 2 || watch) {
            return playMap(args[1], watch);
        }
    }
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return exitDone;
        }
        if (arg == "--version") {
            std::puts("tilewalker-tiled " TILEWALKER_VERSION);
            return exitDone;
        }
        // A lone "-" has size 1 and passes as an ordinary argument. Arguments are taken in order,
        // so the first option met decides: "--version --help" prints the version.
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "tilewalker-tiled: unknown option %s (try --help)\n", arg.c_str());
            return exitUsage;
        }
    }
    if (args.size() != 3 || (args[0] != "export" && args[0] != "import")) {
        std::fprintf(stderr,
                     "tilewalker-tiled: expected export FOLDER MAP.tmx, import MAP FOLDER or "
                     "play MAP [--watch] (try --help)\n");
        return exitUsage;
    }
    std::string error;
    if (args[0] == "export") {
        // An import stopped without an exchange may have left the data folder aside.
        std::error_code failure;
        // A bare name such as "world" has an empty parent path, so it is made absolute first. Both
        // the named folder and its parent are cleaned, since FOLDER may be the data folder or the
        // one holding it, and this has to come before locateWorld searches.
        std::filesystem::path named = std::filesystem::absolute(args[1], failure);
        cleanStaleScratch(named);
        cleanStaleScratch(named.lexically_normal().parent_path());
        WorldLocation found = locateWorld(args[1]);
        if (found.dataFolder.empty()) {
            std::fprintf(stderr, "tilewalker-tiled: %s\n", found.why.c_str());
            return exitRefused;
        }
        std::optional<LoadedWorld> world = loadDataFolder(found.dataFolder, error);
        // The test of world guards the dereference; whichever of the two steps fails, control
        // falls to the shared error print below.
        if (world && exportMap(*world, args[2], error)) {
            return exitDone;
        }
    } else {
        std::vector<std::string> notes, warnings;
        // Notes go to stdout and warnings to stderr, and only after success; a refused import
        // prints just its error.
        if (importMap(args[1], args[2], error, &notes, &warnings)) {
            for (const std::string& note : notes) {
                std::printf("tilewalker-tiled: %s\n", note.c_str());
            }
            for (const std::string& warning : warnings) {
                std::fprintf(stderr, "tilewalker-tiled: warning: %s\n", warning.c_str());
            }
            return exitDone;
        }
    }
    std::fprintf(stderr, "tilewalker-tiled: %s\n", error.c_str());
    return exitRefused;
}
