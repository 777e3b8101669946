// Reading the command line: --help, --version, and a world given by its folder. A world
// folder is only made the working directory, so the data folder rules stay as they are.
#include "game/command_line.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.h"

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

// Enters `world` when it holds the data folder, or its parent when it is the data folder;
// otherwise leaves the working directory alone and says why.
bool enterWorld(const std::string& world, std::string& why) {
    std::error_code error;
    fs::path folder = fs::canonical(world, error);
    if (error) {
        why = "no such folder";
        return false;
    }
    if (!fs::is_directory(folder, error)) {
        why = "not a folder";
        return false;
    }
    fs::path previous = fs::current_path(error);
    fs::current_path(folder, error);
    if (!error && !platform::dataFolder().empty()) {
        return true;
    }
    fs::current_path(folder.parent_path(), error);
    if (!error) {
        std::string found = platform::dataFolder();
        if (!found.empty() && fs::equivalent(found, folder, error) && !error) {
            return true;
        }
    }
    fs::current_path(previous, error);
    why = "no data folder in it, and it is not a data folder";
    return false;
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
        err << "tilewalker: cannot play " << world << ": " << why << "\n";
        return exitBadCommandLine;
    }
    return -1;
}
