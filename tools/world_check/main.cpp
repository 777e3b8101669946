// tilewalker-check: tells a world maker what the game will make of a world, and what the player
// will see. It reads the world through the game's own loaders and rules, and reports as text for
// people or as JSON for tools, whatever the files hold.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "world_check/check.h"

namespace fs = std::filesystem;
using namespace worldcheck;

namespace {

constexpr const char* programName = "tilewalker-check";
constexpr const char* programVersion = TILEWALKER_VERSION;

void printUsage() {
    std::printf(
        "usage: %s [--all] [--json] [WORLD]\n"
        "Tells what the game will make of a world (WORLD: the folder that holds its data folder,\n"
        "or the data folder itself; without it, the game's own data folder in the working\n"
        "directory), and warns of what the player will see that a maker may not expect.\n"
        "  --all      list every finding (otherwise the first 8 of each sort)\n"
        "  --json     write the report as JSON, for tools\n"
        "  --help     show this and exit\n"
        "  --version  show the version and exit\n"
        "exit status: 0 playable, 1 not playable, 2 the world or one of its files cannot be read,\n"
        "or the command line is wrong; warnings do not change it\n",
        programName);
}

int usageError(const std::string& problem) {
    std::fprintf(stderr, "%s: %s (try --help)\n", programName, shown(problem).c_str());
    return exitUnreadable;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    bool optionsEnd = false;
    std::optional<fs::path> folder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            printUsage();
            return 0;
        }
        if (!optionsEnd && arg == "--version") {
            std::printf("%s %s\n", programName, programVersion);
            return 0;
        }
        if (!optionsEnd && arg == "--all") {
            keptAtMost = std::numeric_limits<size_t>::max();
            foldNothing = true;
        } else if (!optionsEnd && arg == "--json") {
            json = true;
        } else if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (folder) {
            return usageError("one world at most");
        } else {
            folder = arg;
        }
    }
    Report report;
    int status = exitUnreadable;
    try {
        status = folder ? checkWorld(report, *folder) : checkGamesFolder(report);
    } catch (const std::exception& failure) {
        // Never an abort: the report says what stopped it.
        report.json["error"] = std::string("the check stopped: ") + failure.what();
        if (!report.text.empty()) {
            report.say("%s\n", report.json["error"].get<std::string>().c_str());
        }
        status = exitUnreadable;
    }
    report.json["status"] = status;
    if (json) {
        Json out = {{"program", programName}, {"version", programVersion}};
        out.update(report.json);
        // Every text in it is shown(); replacing stays as a last guard, so that it always comes.
        std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else if (report.text.empty()) {
        std::printf("%s: %s\n", programName, report.json["error"].get<std::string>().c_str());
    } else {
        std::fputs(report.text.c_str(), stdout);
    }
    return status;
}
