// Reading the command line: --help, --version, and a world given by its folder. A world
// folder is only made the working directory, so the data folder rules stay as they are.
#include "game/command_line.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/startup.h"
#include "world/world_location.h"

namespace fs = std::filesystem;

#ifndef TILEWALKER_VERSION
#define TILEWALKER_VERSION "unknown"
#endif

namespace {

constexpr const char* helpText =
    "Usage: tilewalker [WORLD]\n"
    "       tilewalker --watch [WORLD]\n"
    "       tilewalker -h | --help | -v | --version\n"
    "\n"
    "Plays the world in WORLD: the folder that holds a data folder, or the data folder\n"
    "itself. Without WORLD, the world in the working directory's data folder. A WORLD\n"
    "that starts with a dash goes after --, as in tilewalker -- -mine.\n"
    "\n"
    "  --watch          read the world again whenever its files are saved, keeping the\n"
    "                   player's cell (for making worlds)\n"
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

// What the command line asks for.
struct CommandLine {
    const char* world = nullptr;
    bool help = false;
    bool version = false;
    bool watch = false;
};

// The options, each with its long and short name (empty when it has none) and what it sets.
struct Option {
    std::string_view longName;
    std::string_view shortName;
    void (*take)(CommandLine&);
};

constexpr Option options[] = {
    {"--help", "-h", [](CommandLine& line) { line.help = true; }},
    {"--version", "-v", [](CommandLine& line) { line.version = true; }},
    {"--watch", "", [](CommandLine& line) { line.watch = true; }},
};

const Option* findOption(std::string_view arg) {
    for (const Option& option : options) {
        if (arg == option.longName || (!option.shortName.empty() && arg == option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

int startFromCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine line;
    // Every argument but `--`, with the option it is (none for a world), for the lone options.
    std::vector<std::pair<std::string_view, const Option*>> given;
    bool optionsEnded = false;
    watchWorldFiles(false);
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is a folder's name, as it is to most programs that take a path.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (line.world) {
                err << "tilewalker: one world at a time, not " << line.world << " and " << arg
                    << "\n";
                return exitBadCommandLine;
            }
            line.world = argv[i];
            given.emplace_back(arg, nullptr);
            continue;
        }
        const Option* option = findOption(arg);
        if (!option) {
            err << "tilewalker: unknown option " << arg << " (tilewalker --help lists them)\n";
            return exitBadCommandLine;
        }
        option->take(line);
        given.emplace_back(arg, option);
    }
    if (line.help || line.version) {
        // Nothing on the command line is passed over in silence: the help and the version
        // come only when asked for alone.
        const Option* asked = findOption(line.help ? "--help" : "--version");
        for (const auto& [arg, option] : given) {
            if (option != asked) {
                err << "tilewalker: " << asked->longName << " stands alone, not with " << arg
                    << "\n";
                return exitBadCommandLine;
            }
        }
        out << (line.help ? helpText : "tilewalker " TILEWALKER_VERSION "\n");
        return 0;
    }
    std::string why;
    if (line.world && !enterWorld(line.world, why)) {
        err << "tilewalker: " << why << "\n";
        return exitBadCommandLine;
    }
    watchWorldFiles(line.watch);
    return -1;
}
