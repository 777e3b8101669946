// tilewalker-check: tells a world maker what the game will make of a data folder, and what the
// player will see. It reads the folder through the game's own loaders and rules, as text for
// people or as JSON for tools.
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/reach.h"
#include "world/world.h"
#include "world_check/check.h"
#include "world_folder.h"

namespace fs = std::filesystem;
using namespace worldcheck;

// Checks one data folder and prints what was found. main reads the options and picks the folder,
// checkFolder or checkGamesFolder settles the working directory, and both end in checkHere, which
// scans the text files, loads the world into the game's globals and hands the results to the
// report functions. Each of those adds text lines and JSON to the same Report, and main prints one
// of the two forms. The load must come before anything that reads spawnX, worldMap, enemies or
// enemyTypes, and the limit below must be set before the first finding is added.
size_t worldcheck::keptAtMost = 8;

namespace {

constexpr const char* programName = "tilewalker-check";
constexpr const char* programVersion = TILEWALKER_VERSION;

// The usage text promises these three values to scripts, so a change here needs the same change in
// printUsage.
constexpr int exitPlayable = 0;
constexpr int exitNotPlayable = 1;
constexpr int exitUnreadable = 2;  // also a command line that cannot be followed

// Why the folder cannot be read at all, or an empty text when it can.
std::string unreadableBecause(const fs::path& folder) {
    // With an error code these calls return false where they would otherwise throw, so a path that
    // cannot be looked up is reported as one that is not there.
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return "there is no folder " + folder.string();
    }
    if (!fs::is_directory(folder, error)) {
        return folder.string() + " is not a folder";
    }
    return {};
}

void reportMap(Report& report, const MapScan& scan) {
    report.say("map.txt%s\n", scan.present ? "" : ": missing");
    // The line stays open so that the row number can follow, as in "rows: 3; longest line: 40
    // characters (row 2)". A length that reaches longestLineRead is only a lower bound, hence "at
    // least"; a longestRow of -1 means there is no row to name.
    report.say("  rows: %lld; longest line: %s%zu characters", (long long)scan.rows,
               scan.longest >= longestLineRead ? "at least " : "", scan.longest);
    if (scan.longestRow >= 0) {
        report.say(" (row %lld)", (long long)scan.longestRow);
    }
    report.say("\n");
    if (scan.rowsDropped > 0) {
        report.say("  rows past %d, dropped: %lld\n", mapSize, (long long)scan.rowsDropped);
    }
    report.list("lines longer than 1000 characters, cut", scan.cutLines);
    if (scan.startLineRest) {
        report.say("  text after the start point on its line: dropped\n");
    }
    report.list("numbers read as 0", scan.numbers.zeros);
    // A missing file has nothing to count either, so the reassuring line also asks for
    // scan.present.
    bool clean = scan.rowsDropped == 0 && scan.cutLines.total == 0 && !scan.startLineRest &&
                 scan.numbers.zeros.total == 0;
    if (clean && scan.present) {
        report.say("  nothing dropped, no number read as 0\n");
    }
    report.json["map"] = {{"present", scan.present},
                          {"rows", scan.rows},
                          {"longestLine", scan.longest},
                          {"rowsDropped", scan.rowsDropped},
                          {"cutLines", scan.cutLines.json()},
                          {"startLineRestDropped", scan.startLineRest},
                          {"readAsZero", scan.numbers.zeros.json()}};
}

// The start point's verdict: "" when the player can start there, otherwise why not.
std::string startTrouble() {
    // This test must come first: the next line uses the start point as an index, and a negative
    // coordinate cast to size_t would become a huge one.
    if (!insideMap(spawnX, spawnY)) {
        return "the start point lies outside the map";
    }
    const TileCode& code = worldMap[size_t(spawnX)][size_t(spawnY)];
    // Hazards are tested before blocking, so a code that was both would be reported as the one
    // that kills.
    if (codeIsHazard(code)) {
        return "the start point is on the hazard " + describeCode(code) + ": it kills";
    }
    if (codeBlocks(code)) {
        return "the start point is on " + describeCode(code) + ", which blocks";
    }
    return {};
}

// Builds one line in three parts. A start at 3,4 on a blocking 5 gives: start point: 3,4, tile "5"
// -- the start point is on "5", which blocks. Off the map there is no cell to describe, so the
// tile part and its JSON key are left out.
void reportStart(Report& report) {
    report.say("start point: %s", position(spawnX, spawnY).c_str());
    Json start = {{"x", spawnX}, {"y", spawnY}};
    if (insideMap(spawnX, spawnY)) {
        std::string tile = describeCode(worldMap[size_t(spawnX)][size_t(spawnY)]);
        report.say(", tile %s", tile.c_str());
        start["tile"] = tile;
    }
    std::string trouble = startTrouble();
    report.say("%s%s\n", trouble.empty() ? "" : " -- ", trouble.c_str());
    report.json["start"] = start;
}

// Cut names are not included; reportKinds adds them to its own JSON.
Json dropsJson(const RecordScan& scan) {
    return {{"present", scan.present},
            {"recordsDropped", scan.dropped},
            {"readAsZero", scan.numbers.zeros.json()}};
}

// Shared by both record files. Report::list prints nothing for an empty sort, so only the counts
// above zero show. tableSize is used for the wording alone; the scan has already done the
// counting.
void reportDrops(Report& report, const RecordScan& scan, int tableSize) {
    if (scan.dropped > 0) {
        report.say("  records past %d, dropped: %lld\n", tableSize, (long long)scan.dropped);
    }
    report.list("names longer than 24 characters, cut", scan.cutNames);
    report.list("numbers read as 0", scan.numbers.zeros);
    bool clean = scan.dropped == 0 && scan.cutNames.total == 0 && scan.numbers.zeros.total == 0;
    if (clean && scan.present) {
        report.say("  nothing dropped, no number read as 0\n");
    }
}

void reportEnemies(Report& report, const RecordScan& scan, const PictureReport& pictures) {
    report.say("enemyloc.txt%s\n", scan.present ? "" : ": missing");
    // The scan may count records past the end of the table, so the number is capped at what the
    // game can hold.
    int64_t count = std::min<int64_t>(scan.records, enemySlots);
    report.say("  enemies: %lld\n", (long long)count);
    reportDrops(report, scan, enemySlots);
    std::map<int, int> perKind;
    Findings blocked, offMap, noKind, unseen;
    int kinds = int(pictures.kindHasPicture.size());
    // Walks the table the game loaded, not the scan, so positions and kinds are those the game
    // will use. The number shown for an enemy is its slot, counted from 0.
    for (int i = 0; i < enemySlots; ++i) {
        const Enemy& e = enemies[i];
        if (!e.active) {
            continue;
        }
        // Counted before the kind is checked, so a kind with no record still shows under "kinds
        // used" as well as in its own list.
        ++perKind[e.typeIndex];
        std::string where = "enemy " + std::to_string(i) + " at " + position(e.x, e.y);
        // The map test guards the index in the branch after it. An enemy lands in at most one of
        // these two lists, and separately in at most one of the two kind lists below.
        if (!insideMap(e.x, e.y)) {
            offMap.add(where);
        } else if (codeBlocks(worldMap[size_t(e.x)][size_t(e.y)])) {
            blocked.add(where + " on " + describeCode(worldMap[size_t(e.x)][size_t(e.y)]));
        }
        // With 3 kinds the valid numbers are 0 to 2. The range must be tested before
        // kindHasPicture is indexed.
        if (e.typeIndex < 0 || e.typeIndex >= kinds) {
            noKind.add(where + ": kind " + std::to_string(e.typeIndex));
        } else if (!pictures.kindHasPicture[size_t(e.typeIndex)]) {
            unseen.add(where + ": kind " + std::to_string(e.typeIndex));
        }
    }
    report.say("  kinds used:");
    Json used = Json::object();
    for (const auto& [kind, n] : perKind) {
        report.say(" %d (%d)", kind, n);
        // JSON keys must be text. The map is sorted by number and Json keeps insertion order, so
        // kind 2 comes before kind 10.
        used[std::to_string(kind)] = n;
    }
    report.say("%s\n", perKind.empty() ? " none" : "");
    report.list("on blocking cells", blocked);
    report.list("off the map", offMap);
    report.list("of a kind with no record (drawn as nothing)", noKind);
    report.list("of a kind without a picture (drawn as nothing)", unseen);
    Json json = dropsJson(scan);
    json["enemies"] = count;
    json["kindsUsed"] = used;
    json["onBlockingCells"] = blocked.json();
    json["offTheMap"] = offMap.json();
    json["kindWithNoRecord"] = noKind.json();
    json["kindWithoutPicture"] = unseen.json();
    report.json["enemyloc"] = json;
}

void reportKinds(Report& report, const RecordScan& scan, const PictureReport& pictures) {
    report.say("enemy.txt%s\n", scan.present ? "" : ": missing");
    int kinds = int(pictures.kindHasPicture.size());
    Json list = Json::array();
    // Stays inside enemyTypes because checkHere caps the kind count at kindSlots before asking for
    // the pictures.
    for (int k = 0; k < kinds; ++k) {
        const EnemyType& t = enemyTypes[k];
        report.say("  kind %d: \"%s\" %d,%d,%d,%d,%d%s\n", k, t.name, t.stats[0], t.stats[1],
                   t.stats[2], t.stats[3], t.stats[4],
                   pictures.kindHasPicture[size_t(k)] ? "" : " (no picture)");
        list.push_back({{"name", t.name},
                        {"numbers", t.stats},
                        {"picture", bool(pictures.kindHasPicture[size_t(k)])}});
    }
    reportDrops(report, scan, kindSlots);
    Json json = dropsJson(scan);
    json["kinds"] = list;
    json["namesCut"] = scan.cutNames.json();
    report.json["enemy"] = json;
}

void reportPictures(Report& report, const PictureReport& pictures) {
    report.say("pictures%s\n", pictures.troubles.total == 0 ? ": all read" : "");
    report.list("missing or rejected", pictures.troubles);
    report.list("ground pictures with see-through pixels", pictures.seeThrough);
    report.json["pictures"] = {{"missingOrRejected", pictures.troubles.json()},
                               {"groundSeeThrough", pictures.seeThrough.json()}};
}

// Run this after the last warnAbout call: a warning added later would reach neither the text nor
// the JSON. The JSON array is written even when empty.
void reportWarnings(Report& report) {
    Json list = Json::array();
    if (!report.warnings.empty()) {
        report.say("warnings: %zu\n", report.warnings.size());
    }
    for (const Warning& w : report.warnings) {
        report.say("  warning: %s\n", w.message.c_str());
        report.list("where", w.where);
        list.push_back({{"id", w.id}, {"message", w.message}, {"where", w.where.json()}});
    }
    report.json["warnings"] = list;
}

// The checks, run in a working directory whose data folder is the one to check.
int checkHere(Report& report, const std::string& folderName) {
    report.json["folder"] = folderName;
    // Only the map is required. This returns before any text is written, leaving the error entry
    // for main to print; the other text files may be absent and are reported as missing.
    if (!fileIsThere("data\\map.txt")) {
        report.json["error"] = "there is no map.txt in " + folderName;
        return exitUnreadable;
    }
    MapScan map = scanMap();
    RecordScan positions = scanEnemyPositions();
    RecordScan kinds = scanKinds();
    loadWorldAsTheGame();
    // Needs the record count from scanKinds, capped so that no kind past the game's table is
    // looked up.
    PictureReport pictures = checkPictures(int(std::min<int64_t>(kinds.records, kindSlots)));
    // Built from the loaded start point and map, so it cannot move above the load.
    Reach reach(spawnX, spawnY, Moves::stepsAndJumps);

    report.say("%s: %s\n", programName, folderName.c_str());
    reportStart(report);
    reportMap(report, map);
    reportEnemies(report, positions, pictures);
    reportKinds(report, kinds, pictures);
    reportPictures(report, pictures);
    report.say("reachable from the start point by steps and jumps: %lld cells\n",
               (long long)reach.count());
    report.json["reachable"] = reach.count();

    warnAboutTheMap(report, reach, map);
    warnAboutEnemiesAtTheStart(report);
    warnAboutText(report, map, positions, kinds);
    warnAboutPictures(report, pictures);
    reportWarnings(report);

    // The verdict rests on the start point alone. Dropped rows, missing pictures and warnings are
    // reported but leave the exit status as it is.
    std::string trouble = startTrouble();
    report.say("%s\n", trouble.empty() ? "playable" : ("not playable: " + trouble).c_str());
    report.json["playable"] = trouble.empty();
    if (!trouble.empty()) {
        report.json["trouble"] = trouble;
    }
    return trouble.empty() ? exitPlayable : exitNotPlayable;
}

int checkFolder(Report& report, const fs::path& folder) {
    std::string why = unreadableBecause(folder);
    if (why.empty()) {
        // Must stay alive while checkHere runs, since the check reads through the working
        // directory. The report is given the folder's own path, so the scratch one does not appear
        // as its name.
        ScratchWorkingFolder scratch(folder, "tilewalker-check");
        if (scratch.ready()) {
            return checkHere(report, folder.string());
        }
        why = "cannot set up a working folder for " + folder.string();
    }
    report.json["folder"] = folder.string();
    report.json["error"] = why;
    return exitUnreadable;
}

// Without a folder named, the one the game itself would read from here, found as it finds it.
int checkGamesFolder(Report& report) {
    // No scratch folder is needed here, as the data folder is already where the game looks. The
    // parent of the map's path is the folder to name in the report.
    std::string map = platform::dataPath("data\\map.txt");
    if (map.empty()) {
        std::error_code error;
        report.json["error"] =
            "there is no data folder with a map.txt in " + fs::current_path(error).string();
        return exitUnreadable;
    }
    return checkHere(report, fs::path(map).parent_path().string());
}

void printUsage() {
    std::printf(
        "usage: %s [--all] [--json] [FOLDER]\n"
        "Tells what the game will make of a data folder (FOLDER, or the game's own data folder\n"
        "in the working directory), and warns of what the player will see that a maker may not\n"
        "expect.\n"
        "  --all      list every finding (otherwise the first 8 of each sort)\n"
        "  --json     write the report as JSON, for tools\n"
        "  --help     show this and exit\n"
        "  --version  show the version and exit\n"
        "exit status: 0 playable, 1 not playable, 2 the folder cannot be read or the command\n"
        "line is wrong; warnings do not change it\n",
        programName);
}

int usageError(const std::string& problem) {
    // Goes to stderr, so a tool reading JSON from stdout never finds this message there.
    std::fprintf(stderr, "%s: %s (try --help)\n", programName, problem.c_str());
    return exitUnreadable;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    bool optionsEnd = false;
    std::optional<fs::path> folder;
    // Arguments act in order: "--help --bogus" prints the help and returns 0, while "--bogus
    // --help" is an error and returns 2.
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
            // Findings are dropped as they are added, not when printed, so the limit has to be
            // lifted before the check starts.
            keptAtMost = std::numeric_limits<size_t>::max();
        } else if (!optionsEnd && arg == "--json") {
            json = true;
        } else if (!optionsEnd && arg == "--") {
            // After this every argument is a folder name, which lets a folder that starts with a
            // dash be given.
            optionsEnd = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (folder) {
            return usageError("one folder at most");
        } else {
            folder = arg;
        }
    }
    Report report;
    int status = folder ? checkFolder(report, *folder) : checkGamesFolder(report);
    report.json["status"] = status;
    if (json) {
        // Program and version go in first so that they head the output, since Json keeps insertion
        // order.
        Json out = {{"program", programName}, {"version", programVersion}};
        out.update(report.json);
        std::printf("%s\n", out.dump(2).c_str());
    } else if (status == exitUnreadable) {
        // Every path that returns exitUnreadable must set "error" as text first; without it get
        // would throw here.
        std::printf("%s: %s\n", programName, report.json["error"].get<std::string>().c_str());
    } else {
        // Printed with fputs because the report holds text from the data files, where a % must not
        // be taken as a format.
        std::fputs(report.text.c_str(), stdout);
    }
    return status;
}
