// The report of tilewalker-check: the world found as the game finds it, loaded by the game's
// own loaders while its text files and pictures are scanned beside them, then each section.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/reach.h"
#include "world/world.h"
#include "world/world_location.h"
#include "world_check/check.h"
#include "world_folder.h"

namespace fs = std::filesystem;
using namespace worldcheck;

size_t worldcheck::keptAtMost = 8;
// When true, reportWarnings prints each warning in full and folds none away, even those about a
// text file with encoding trouble.
bool worldcheck::foldNothing = false;

namespace {

void reportMap(Report& report, const MapScan& scan) {
    report.say("map.txt%s\n", scan.present ? "" : ": missing");
    // A length that reaches longestLineRead is a lower bound, not a measured length, hence "at
    // least".
    report.say("  rows: %lld; longest line: %s%zu characters", (long long)scan.rows,
               scan.longest >= longestLineRead ? "at least " : "", scan.longest);
    // A negative longestRow means there is no row to name.
    if (scan.longestRow >= 0) {
        report.say(" (row %lld)", (long long)scan.longestRow);
    }
    report.say("\n");
    if (scan.rowsDropped > 0) {
        report.say("  rows past %d, dropped: %s%lld\n", mapSize, scan.countedAll ? "" : "at least ",
                   (long long)scan.rowsDropped);
    }
    report.list("lines longer than 1000 characters, cut", scan.cutLines);
    if (scan.startLineRest) {
        report.say("  text after the start point on its line: dropped\n");
    }
    report.list("numbers read as 0", scan.numbers.zeros);
    // A missing file has nothing dropped either, so the good word below also asks for
    // scan.present.
    bool clean = scan.rowsDropped == 0 && scan.cutLines.total == 0 && !scan.startLineRest &&
                 scan.numbers.zeros.total == 0;
    if (clean && scan.present) {
        report.say("  nothing dropped, no number read as 0\n");
    }
    // The JSON holds these values even when they are zero or empty, while the text leaves out the
    // lines for dropped rows and a dropped rest of the start line.
    report.json["map"] = {{"present", scan.present},
                          {"rows", scan.rows},
                          {"longestLine", scan.longest},
                          {"rowsDropped", scan.rowsDropped},
                          {"allRowsCounted", scan.countedAll},
                          {"cutLines", scan.cutLines.json()},
                          {"startLineRestDropped", scan.startLineRest},
                          {"readAsZero", scan.numbers.zeros.json()}};
}

// The start point's verdict: "" when the player can start there, otherwise why not.
std::string startTrouble() {
    // This has to come first: the indexes below are cast to size_t, so a negative coordinate would
    // turn into a huge index.
    if (!insideMap(spawnX, spawnY)) {
        return "the start point lies outside the map";
    }
    const TileCode& code = worldMap[size_t(spawnX)][size_t(spawnY)];
    // Asked before codeBlocks, so a code that both kills and blocks would be reported as a hazard.
    if (codeIsHazard(code)) {
        return "the start point is on the hazard " + describeCode(code) + ": it kills";
    }
    if (codeBlocks(code)) {
        return "the start point is on " + describeCode(code) + ", which blocks";
    }
    return {};
}

// Puts the start point, its tile and any trouble on one line. A start point outside the map has no
// tile, so both the text and the JSON leave it out; the trouble goes to the JSON later, in
// checkHere.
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

// The part of the JSON that both record files share; reportEnemies and reportKinds add their own
// keys to the result.
Json dropsJson(const RecordScan& scan) {
    return {{"present", scan.present},
            {"recordsDropped", scan.dropped},
            {"allRecordsCounted", scan.countedAll},
            {"readAsZero", scan.numbers.zeros.json()}};
}

// tableSize only names the limit in the message; the number dropped comes from the scan, and is a
// lower bound when the scan did not count to the end.
void reportDrops(Report& report, const RecordScan& scan, int tableSize) {
    if (scan.dropped > 0) {
        report.say("  records past %d, dropped: %s%lld\n", tableSize,
                   scan.countedAll ? "" : "at least ", (long long)scan.dropped);
    }
    report.list("names longer than 24 characters, cut", scan.cutNames);
    report.list("numbers read as 0", scan.numbers.zeros);
    bool clean = scan.dropped == 0 && scan.cutNames.total == 0 && scan.numbers.zeros.total == 0;
    if (clean && scan.present) {
        report.say("  nothing dropped, no number read as 0\n");
    }
}

// Joins two sources: what was dropped comes from the scan of the file, while places and kinds come
// from the enemies table that the game's loader filled. So loadWorld and the scans must both be
// done before this is called.
void reportEnemies(Report& report, const RecordScan& scan, const PictureReport& pictures) {
    report.say("enemyloc.txt%s\n", scan.present ? "" : ": missing");
    // Records past the table are dropped, so they are not counted here: a file with three records
    // too many gives enemySlots enemies, and reportDrops tells of the other three.
    int64_t count = std::min<int64_t>(scan.records, enemySlots);
    report.say("  enemies: %lld\n", (long long)count);
    reportDrops(report, scan, enemySlots);
    std::map<int, int> perKind;
    Findings blocked, offMap, noKind, unseen;
    // checkPictures adds one entry for each kind name, so the size is also the number of kinds. If
    // enemy.txt was not scanned it is 0, and every active enemy is listed as having no record.
    int kinds = int(pictures.kindHasPicture.size());
    for (int i = 0; i < enemySlots; ++i) {
        const Enemy& e = enemies[i];
        if (!e.active) {
            continue;
        }
        ++perKind[e.typeIndex];
        std::string where = "enemy " + std::to_string(i) + " at " + position(e.x, e.y);
        // The test for the map's bounds also guards the worldMap index in the next branch, so an
        // enemy is listed as off the map or as blocked, not both.
        if (!insideMap(e.x, e.y)) {
            offMap.add(where);
        } else if (codeBlocks(worldMap[size_t(e.x)][size_t(e.y)])) {
            blocked.add(where + " on " + describeCode(worldMap[size_t(e.x)][size_t(e.y)]));
        }
        // Judged apart from the place, so one enemy can be in a list above and in one of these.
        // With 3 kinds, kind 3 or -1 has no record, while kind 2 is looked up in kindHasPicture.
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

// Names and numbers are taken from the enemyTypes table as the game loaded it, not from the scan.
// Index k means the same kind there and in kindHasPicture, since checkPictures goes through the
// names in order.
void reportKinds(Report& report, const RecordScan& scan, const PictureReport& pictures) {
    report.say("enemy.txt%s\n", scan.present ? "" : ": missing");
    int kinds = int(pictures.kindHasPicture.size());
    Json list = Json::array();
    for (int k = 0; k < kinds; ++k) {
        const EnemyType& t = enemyTypes[k];
        std::string name = shown(t.name);
        report.say("  kind %d: \"%s\" %d,%d,%d,%d,%d%s\n", k, name.c_str(), t.stats[0], t.stats[1],
                   t.stats[2], t.stats[3], t.stats[4],
                   pictures.kindHasPicture[size_t(k)] ? "" : " (no picture)");
        list.push_back({{"name", name},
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
    // Covers just pictures that are missing, rejected or unreadable. One of the wrong size or with
    // a pink fringe still counts as read, and is told of by warnAboutPictures.
    bool allRead = pictures.troubles.total == 0 && pictures.unreadable.total == 0;
    report.say("pictures%s\n", allRead ? ": all read" : "");
    report.list("missing or rejected", pictures.troubles);
    report.list("ground pictures with see-through pixels", pictures.seeThrough);
    report.json["pictures"] = {{"missingOrRejected", pictures.troubles.json()},
                               {"groundSeeThrough", pictures.seeThrough.json()}};
}

// The scans of the text files and the pictures, made beside the game's own loading of the
// same files: a folder whose files are huge costs the time of one reading, not two.
struct Scans {
    MapScan map;
    RecordScan positions;
    RecordScan kinds;
    PictureReport pictures;
    // What run caught, or null; checkHere rethrows it once the thread has been joined.
    std::exception_ptr failure;

    // Files that cannot be read are not read again: the game's loader has said so once.
    void run(bool positionsRead, bool kindsRead) {
        // An exception that leaves a thread's function ends the whole program, so it is stored
        // instead of passed on.
        try {
            // Needs no flag like the other two: checkHere has already returned if map.txt is
            // missing or unreadable.
            map = scanMap();
            positions = positionsRead ? scanEnemyPositions() : RecordScan{};
            kinds = kindsRead ? scanKinds() : RecordScan{};
            // A skipped file exists but cannot be read, so it is marked present; otherwise its
            // section would be headed "missing". A file that is really missing arrives with
            // positionsRead true, and keeps what the scan found.
            positions.present = positions.present || !positionsRead;
            kinds.present = kinds.present || !kindsRead;
            // Must follow scanKinds, whose names decide which kind pictures are looked for.
            pictures = checkPictures(kinds.names);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

void reportUnreadable(Report& report, const Findings& unreadable) {
    report.list("files that cannot be read (the game goes on without them)", unreadable);
    report.json["cannotRead"] = unreadable.json();
}

// Printed ahead of the other sections because their findings may come from a misread file. The
// heading gives the total, which can be more than the items kept and printed below it.
void reportEncodings(Report& report, const Encodings& encodings) {
    if (encodings.troubles.total == 0) {
        return;
    }
    report.say(
        "first of all, text files the game does not read as written (what follows about "
        "them comes from it): %zu\n",
        encodings.troubles.total);
    for (const std::string& item : encodings.troubles.items) {
        report.say("    %s\n", item.c_str());
    }
}

// Reads report.warnings, so it has to run after every warnAbout function has added to it.
void reportWarnings(Report& report, const Encodings& encodings) {
    Json list = Json::array();
    if (!report.warnings.empty()) {
        report.say("warnings: %zu\n", report.warnings.size());
    }
    // These point into report.warnings, so nothing may be added to that list while they are in
    // use.
    std::vector<const Warning*> folded;
    for (const Warning& w : report.warnings) {
        // The text-encoding warning is not folded, as it tells of the cause that the folded ones
        // follow from.
        bool fold = !foldNothing && w.id != "text-encoding" && encodings.spoils(w.from);
        if (fold) {
            folded.push_back(&w);
        } else {
            report.say("  warning: %s\n", w.message.c_str());
            report.list("where", w.where);
        }
        // Folded warnings go into the JSON in full too, marked by the flag, so a reader of the
        // JSON misses nothing.
        list.push_back(
            {{"id", w.id}, {"message", w.message}, {"where", w.where.json()}, {"folded", fold}});
    }
    if (!folded.empty()) {
        report.say(
            "  %zu more warnings follow from how the text files were saved, and go once "
            "they are saved as plain text (--all shows them):",
            folded.size());
        for (const Warning* w : folded) {
            report.say(" %s (%zu)", w->id.c_str(), w->where.total);
        }
        report.say("\n");
    }
    report.json["warnings"] = list;
}

// The checks, run in a working directory whose data folder is the one to check.
int checkHere(Report& report, const std::string& folderName) {
    // Set before the first return, so that a report holding only an error still names its folder.
    report.json["folder"] = folderName;
    std::string dataFolder = platform::dataFolder();
    // A folder needs the execute right for its files to be opened, and the read right for them to
    // be listed.
    if (::access(dataFolder.c_str(), R_OK | X_OK) != 0) {
        report.json["error"] =
            joined({"cannot read ", folderName, " (", std::strerror(errno), ")"});
        return exitUnreadable;
    }
    DataFile mapFile("data\\map.txt"), positionsFile("data\\enemyloc.txt"),
        kindsFile("data\\enemy.txt");
    // The map is the one text file the check cannot do without; the two enemy files may be missing
    // or unreadable, and the check goes on.
    if (!mapFile.present()) {
        report.json["error"] = "there is no map.txt in " + folderName;
        return exitUnreadable;
    }
    if (!mapFile.readable()) {
        report.json["error"] = joined({"cannot read ", shown(mapFile.name()), " in ", folderName,
                                       " (", mapFile.whyUnreadable(), ")"});
        return exitUnreadable;
    }
    const DataFile* const textFiles[3] = {&mapFile, &positionsFile, &kindsFile};
    Encodings encodings = textEncodings(textFiles);
    Findings unreadable;
    for (const DataFile* file : {&positionsFile, &kindsFile}) {
        if (file->present() && !file->readable()) {
            unreadable.add(
                joined({"cannot read ", shown(file->name()), " (", file->whyUnreadable(), ")"}));
        }
    }

    // These calls are finished before the thread starts, so neither the scans nor loadWorld run
    // alongside them.
    resetWorld();
    platform::resetPlatform();
    platform::openScreen();
    Scans scans;
    // The thread owns scans until it is joined; nothing here may read it before then.
    std::thread beside([&] {
        // Each flag is false in one case only: the file is there but cannot be read. A missing
        // file gives true and is scanned, which is how it comes to be reported as missing.
        scans.run(!positionsFile.present() || positionsFile.readable(),
                  !kindsFile.present() || kindsFile.readable());
    });
    try {
        loadWorld();
    } catch (...) {
        // Destroying a thread that was not joined ends the program, and this one still uses locals
        // of this function, so it is joined before the exception goes on. A failure of the scans
        // is then dropped in favour of this one.
        beside.join();
        throw;
    }
    beside.join();
    if (scans.failure) {
        std::rethrow_exception(scans.failure);
    }
    const MapScan& map = scans.map;
    const PictureReport& pictures = scans.pictures;
    for (const std::string& item : pictures.unreadable.items) {
        unreadable.add(item);
    }
    // Adding the kept items counted only those, so the rest are added to the total. With 12 found
    // and 8 kept, the loop adds 8 and this adds 4.
    unreadable.total += pictures.unreadable.total - pictures.unreadable.items.size();
    // Walks from the loaded start point over the loaded map, so it must come after loadWorld.
    Reach reach(spawnX, spawnY, Moves::stepsAndJumps);

    report.say("%s: %s\n", "tilewalker-check", folderName.c_str());
    reportEncodings(report, encodings);
    reportUnreadable(report, unreadable);
    reportStart(report);
    reportMap(report, map);
    reportEnemies(report, scans.positions, pictures);
    reportKinds(report, scans.kinds, pictures);
    reportPictures(report, pictures);
    report.say("reachable from the start point by steps and jumps: %lld cells\n",
               (long long)reach.count());
    report.json["reachable"] = reach.count();

    // These four only collect warnings; reportWarnings then prints them together.
    warnAboutText(report, encodings, map, scans.positions, scans.kinds);
    warnAboutTheMap(report, reach, map);
    warnAboutEnemiesAtTheStart(report);
    warnAboutPictures(report, pictures);
    reportWarnings(report, encodings);

    std::string trouble = startTrouble();
    // Unreadable files, pictures included, outweigh the start point: the world is not called
    // playable even if the player could start. The text then gives both troubles, the JSON just
    // the files.
    if (unreadable.total > 0) {
        report.say("not checked whole: %zu files cannot be read%s%s\n", unreadable.total,
                   trouble.empty() ? "" : "; and not playable: ", trouble.c_str());
        report.json["playable"] = false;
        report.json["trouble"] = "files that cannot be read";
        return exitUnreadable;
    }
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // say to print it.
    report.say("%s\n", trouble.empty() ? "playable" : ("not playable: " + trouble).c_str());
    report.json["playable"] = trouble.empty();
    if (!trouble.empty()) {
        report.json["trouble"] = trouble;
    }
    // The start point alone decides here; warnings and missing pictures do not change the exit
    // code.
    return trouble.empty() ? exitPlayable : exitNotPlayable;
}

}  // namespace

int worldcheck::checkWorld(Report& report, const fs::path& world) {
    std::string shownName = shown(world.string());
    WorldLocation location = locateWorld(world);
    std::string why = shown(location.why);
    if (!location.dataFolder.empty()) {
        // Has to stay alive until checkHere has returned, since the checks run in the working
        // folder it sets up.
        ScratchWorkingFolder scratch(location.dataFolder, "tilewalker-check");
        if (scratch.ready()) {
            return checkHere(report, shownName);
        }
        why = "cannot set up a working folder for " + shownName;
    }
    // Reached only when checkHere did not run, so the folder's name has to be set here.
    report.json["folder"] = shownName;
    report.json["error"] = why;
    return exitUnreadable;
}

int worldcheck::checkGamesFolder(Report& report) {
    std::string map = platform::dataPath("data\\map.txt");
    std::error_code error;
    // With an error code given, current_path returns an empty path on failure instead of throwing.
    std::string here = shown(fs::current_path(error).string());
    if (map.empty()) {
        report.json["error"] = "there is no data folder with a map.txt in " + here;
        return exitUnreadable;
    }
    // Unlike checkWorld, this stays in the current working directory, and names the folder in
    // which map.txt was found.
    return checkHere(report, shown(fs::path(map).parent_path().string()));
}
