// Reading the command line: --help, --version, and a world given by its folder. A world
// folder is only made the working directory, so the data folder rules stay as they are.
#include "game/command_line.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "world/world_location.h"

namespace fs = std::filesystem;

#ifndef TILEWALKER_VERSION
#define TILEWALKER_VERSION "unknown"
#endif

namespace {

constexpr const char* helpText =
    "Usage: tilewalker [WORLD]\n"
    "       tilewalker --help | --version\n"
    "\n"
    "Plays the world in WORLD: the folder that holds a data folder, or the data folder\n"
    "itself. Without WORLD, the world in the working directory's data folder.\n"
    "\n"
    "Keys:\n"
    "  arrow keys       step one cell\n"
    "  Space            jump two cells the way the last arrow went\n"
    "  Esc, held        quit\n"
    "  F11, Alt+Enter   switch between the window and full screen\n"
    "  mouse on \"Okay\"  a click leaves the death screen\n"
    "\n"
    "Exit status:\n"
    "  0  the game ended (Esc held), or the help or version was shown\n"
    "  1  no window could be opened\n"
    "  2  a wrong command line, or WORLD is not a folder that holds a world\n";

// Enters the folder that holds `world`'s data folder; otherwise leaves the working directory
// alone and says why.
bool enterWorld(const std::string& world, std::string& why) {
    WorldLocation location = locateWorld(world);
    if (location.dataFolder.empty()) {
        why = location.why;
        return false;
    }
    std::error_code error;
    fs::current_path(location.dataFolder.parent_path(), error);
    if (error) {
        why = "cannot enter " + location.dataFolder.parent_path().string() + ": " + error.message();
        return false;
    }
    return true;
}

}  // namespace

int startFromCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const char* world = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            out << helpText;
            return 0;
        } else if (!optionsEnded && arg == "--version") {
            out << "tilewalker " TILEWALKER_VERSION "\n";
            return 0;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            err << "tilewalker: unknown option " << arg << " (tilewalker --help lists them)\n";
            return exitBadCommandLine;
        } else if (world) {
            err << "tilewalker: one world at a time, not " << world << " and " << arg << "\n";
            return exitBadCommandLine;
        } else {
            world = argv[i];
        }
    }
    std::string why;
    if (world && !enterWorld(world, why)) {
        err << "tilewalker: " << why << "\n";
        return exitBadCommandLine;
    }
    return -1;
}
