// world-check: tells a world maker what the game will make of a data folder. It reads the folder
// through the game's own loaders and reports the start point, what is dropped or read as zero,
// the enemies, every picture that is missing or rejected, and how much of the world is reachable.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "world/data_reader.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/reach.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

constexpr int exitPlayable = 0;
constexpr int exitNotPlayable = 1;
constexpr int exitUnreadable = 2;

constexpr size_t listedAtMost = 8;  // findings of one sort shown before "... and N more"
constexpr size_t longestLineRead = size_t(1) << 16;  // longer lines are reported as "at least"

// Findings of one sort: all are counted, the first few kept for printing.
struct Findings {
    std::vector<std::string> shown;
    size_t total = 0;

    void add(const std::string& item) {
        if (shown.size() < listedAtMost) {
            shown.push_back(item);
        }
        ++total;
    }
};

void printFindings(const char* title, const Findings& findings) {
    if (findings.total == 0) {
        return;
    }
    std::printf("  %s: %zu\n", title, findings.total);
    for (const std::string& item : findings.shown) {
        std::printf("    %s\n", item.c_str());
    }
    if (findings.total > findings.shown.size()) {
        std::printf("    ... and %zu more\n", findings.total - findings.shown.size());
    }
}

std::string position(int64_t x, int64_t y) { return std::to_string(x) + "," + std::to_string(y); }

// A tile code as a person reads it: "5", or the byte's value when it does not print.
std::string describeCode(const TileCode& code) {
    if (code.empty()) {
        return "nothing (an empty cell)";
    }
    unsigned char c = code.byte();
    if (c > ' ' && c < 127) {
        return std::string("\"") + char(c) + "\"";
    }
    return "byte " + std::to_string(c);
}

// ---------------------------------------------------------------------------------------------
// The folder. The game reads "data\..." from its working directory, so the checker works from a
// scratch folder in which "data" is a link to the folder under test.

class ScratchWorkingFolder {
public:
    explicit ScratchWorkingFolder(const fs::path& dataFolder) {
        std::error_code error;
        previous_ = fs::current_path(error);
        fs::path target = fs::absolute(dataFolder, error);
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100 && scratch_.empty(); ++attempt) {
            fs::path candidate =
                fs::temp_directory_path(error) /
                ("world-check-" + std::to_string(stamp) + "-" + std::to_string(attempt));
            if (fs::create_directory(candidate, error)) {
                scratch_ = candidate;
            }
        }
        if (scratch_.empty()) {
            return;
        }
        fs::create_directory_symlink(target, scratch_ / "data", error);
        if (!error) {
            fs::current_path(scratch_, error);
            ready_ = !error;
        }
    }
    ~ScratchWorkingFolder() {
        std::error_code error;
        fs::current_path(previous_, error);
        if (!scratch_.empty()) {
            fs::remove(scratch_ / "data", error);
            fs::remove(scratch_, error);
        }
    }
    ScratchWorkingFolder(const ScratchWorkingFolder&) = delete;
    ScratchWorkingFolder& operator=(const ScratchWorkingFolder&) = delete;

    bool ready() const { return ready_; }

private:
    fs::path previous_;
    fs::path scratch_;
    bool ready_ = false;
};

// Why the folder cannot be read at all, or an empty text when it can.
std::string unreadableBecause(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return "there is no folder " + folder.string();
    }
    if (!fs::is_directory(folder, error)) {
        return folder.string() + " is not a folder";
    }
    return {};
}

bool fileIsThere(const std::string& gameName) { return !platform::dataPath(gameName).empty(); }

// ---------------------------------------------------------------------------------------------
// The text files, scanned with the game's own reader for what the loaders leave out.

// True for a token that converts to 0 without spelling a zero: a word, an empty field, "0.4".
bool readsAsStrayZero(std::string_view token, int32_t value) {
    if (value != 0) {
        return false;
    }
    size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
    size_t zeros = 0, dots = 0;
    for (; i < token.size(); ++i) {
        if (token[i] == '0') {
            ++zeros;
        } else if (token[i] == '.' && dots == 0) {
            ++dots;
        } else {
            return true;
        }
    }
    return zeros == 0;
}

std::string quoted(std::string_view token) {
    return token.empty() ? "an empty field" : std::string("\"").append(token).append("\"");
}

// Reads one number as the loaders do, noting it when it reads as a stray zero.
int32_t readNoted(DataReader& reader, const std::string& where, Findings& zeros) {
    int32_t value = reader.readNumber();
    if (readsAsStrayZero(reader.lastToken(), value)) {
        zeros.add(where + ": " + quoted(reader.lastToken()) + " reads as 0");
    }
    return value;
}

struct MapScan {
    bool present = false;
    bool startLineRest = false;  // text after the second number, which the loader drops
    int64_t rows = 0;
    size_t longest = 0;
    int64_t longestRow = -1;
    int64_t rowsDropped = 0;
    Findings cutLines;
    Findings zeros;
};

void scanMapRows(DataReader& reader, MapScan& scan) {
    std::vector<char> line(longestLineRead);
    while (!reader.atEnd()) {
        size_t length = reader.readLine(line.data(), line.size());
        if (length > scan.longest) {
            scan.longest = length;
            scan.longestRow = scan.rows;
        }
        if (scan.rows >= mapSize) {
            ++scan.rowsDropped;
        } else if (length > size_t(mapSize)) {
            scan.cutLines.add("row " + std::to_string(scan.rows) + ": " +
                              std::to_string(length - mapSize) + " characters dropped");
        }
        ++scan.rows;
    }
}

MapScan scanMap() {
    MapScan scan;
    scan.present = fileIsThere("data\\map.txt");
    DataReader reader("data\\map.txt");
    readNoted(reader, "start point column", scan.zeros);
    readNoted(reader, "start point row", scan.zeros);
    scan.startLineRest = reader.dropRestOfLine();  // as the map loader does
    scanMapRows(reader, scan);
    return scan;
}

struct RecordScan {
    bool present = false;
    int64_t records = 0;
    int64_t dropped = 0;
    Findings zeros;
    Findings cutNames;
};

RecordScan scanEnemyPositions() {
    RecordScan scan;
    scan.present = fileIsThere("data\\enemyloc.txt");
    DataReader reader("data\\enemyloc.txt");
    const char* fields[3] = {"column", "row", "kind"};
    for (; !reader.atEnd(); ++scan.records) {
        for (const char* field : fields) {
            readNoted(reader, "record " + std::to_string(scan.records) + " " + field, scan.zeros);
        }
        scan.dropped += scan.records >= enemySlots ? 1 : 0;
    }
    return scan;
}

RecordScan scanKinds() {
    RecordScan scan;
    scan.present = fileIsThere("data\\enemy.txt");
    DataReader reader("data\\enemy.txt");
    std::vector<char> name(longestLineRead);
    for (; !reader.atEnd(); ++scan.records) {
        std::string record = "record " + std::to_string(scan.records);
        size_t length = reader.readLine(name.data(), name.size());
        if (length > size_t(nameCapacity)) {
            scan.cutNames.add(record + ": name of " + std::to_string(length) +
                              " characters, kept \"" + std::string(name.data(), nameCapacity) +
                              "\"");
        }
        for (int stat = 0; stat < 5; ++stat) {
            readNoted(reader, record + " number " + std::to_string(stat + 1), scan.zeros);
        }
        scan.dropped += scan.records >= kindSlots ? 1 : 0;
    }
    return scan;
}

// ---------------------------------------------------------------------------------------------
// The world as the game loads it.

void loadAsTheGame() {
    resetWorld();
    platform::resetPlatform();
    platform::openScreen(platform::screenWidth, platform::screenHeight, 32, 2, 0, 0);
    loadMap();
    loadEnemyKinds();
    loadTileImages();
    loadPlayerImage();
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "" when the game takes the picture, otherwise why not.
std::string pictureTrouble(const std::string& gameName) {
    std::string path = platform::dataPath(gameName);
    if (path.empty()) {
        return "missing";
    }
    std::vector<unsigned char> bytes = fileBytes(path);
    const char* reason = platform::bmpRejection(bytes.data(), bytes.size());
    return reason ? std::string("rejected: ") + reason : std::string();
}

int countKeyPixels(Image image) {
    const platform::Pixel* pixels = platform::imagePixels(image);
    if (!pixels) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        count += (pixels[i] & 0xFFFFFF) == (platform::keyColour & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

int kindRecordsLoaded(const RecordScan& kinds) {
    return int(std::min<int64_t>(kinds.records, kindSlots));
}

struct PictureReport {
    Findings troubles;
    Findings seeThrough;
    std::vector<bool> kindHasPicture;
};

void checkTilePictures(PictureReport& report) {
    for (int n = 0; n < 10; ++n) {
        std::string name = std::string("t") + std::to_string(n) + ".bmp";
        std::string trouble = pictureTrouble("Data\\" + name);
        if (!trouble.empty()) {
            report.troubles.add(name + ": " + trouble);
            continue;
        }
        // Only the tree picture is drawn over a ground; elsewhere the last frame shows through.
        int keyed = n == 5 ? 0 : countKeyPixels(tileImages[n]);
        if (keyed > 0) {
            report.seeThrough.add(name + ": " + std::to_string(keyed) +
                                  " pixels of the key colour, through which the last frame shows");
        }
    }
}

PictureReport checkPictures(int kindCount) {
    PictureReport report;
    checkTilePictures(report);
    for (int k = 0; k < kindCount; ++k) {
        std::string name = std::to_string(k) + ".bmp";
        std::string trouble = pictureTrouble("Data\\" + name);
        report.kindHasPicture.push_back(trouble.empty());
        if (!trouble.empty()) {
            report.troubles.add(name + " (kind " + std::to_string(k) + ", \"" + enemyTypes[k].name +
                                "\"): " + trouble);
        }
    }
    std::string trouble = pictureTrouble("Data\\guy.bmp");
    if (!trouble.empty()) {
        report.troubles.add("guy.bmp (the player): " + trouble);
    }
    return report;
}

// ---------------------------------------------------------------------------------------------
// The report.

void reportMap(const MapScan& scan) {
    std::printf("map.txt%s\n", scan.present ? "" : ": missing");
    std::printf("  rows: %lld; longest line: %s%zu characters", (long long)scan.rows,
                scan.longest >= longestLineRead ? "at least " : "", scan.longest);
    if (scan.longestRow >= 0) {
        std::printf(" (row %lld)", (long long)scan.longestRow);
    }
    std::printf("\n");
    if (scan.rowsDropped > 0) {
        std::printf("  rows past %d, dropped: %lld\n", mapSize, (long long)scan.rowsDropped);
    }
    printFindings("lines longer than 1000 characters, cut", scan.cutLines);
    if (scan.startLineRest) {
        std::printf("  text after the start point on its line: dropped\n");
    }
    printFindings("numbers read as 0", scan.zeros);
    bool clean = scan.rowsDropped == 0 && scan.cutLines.total == 0 && !scan.startLineRest &&
                 scan.zeros.total == 0;
    if (clean && scan.present) {
        std::printf("  nothing dropped, no number read as 0\n");
    }
}

// The start point's verdict: "" when the player can start there, otherwise why not.
std::string startTrouble() {
    if (!insideMap(spawnX, spawnY)) {
        return "the start point lies outside the map";
    }
    const TileCode& code = worldMap[size_t(spawnX)][size_t(spawnY)];
    if (codeIsHazard(code)) {
        return "the start point is on the hazard " + describeCode(code) + ": it kills";
    }
    if (codeBlocks(code)) {
        return "the start point is on " + describeCode(code) + ", which blocks";
    }
    return {};
}

void reportStart() {
    std::printf("start point: %s", position(spawnX, spawnY).c_str());
    if (insideMap(spawnX, spawnY)) {
        std::printf(", tile %s", describeCode(worldMap[size_t(spawnX)][size_t(spawnY)]).c_str());
    }
    std::string trouble = startTrouble();
    std::printf("%s%s\n", trouble.empty() ? "" : " -- ", trouble.c_str());
}

void reportDrops(const RecordScan& scan, int tableSize) {
    if (scan.dropped > 0) {
        std::printf("  records past %d, dropped: %lld\n", tableSize, (long long)scan.dropped);
    }
    printFindings("names longer than 24 characters, cut", scan.cutNames);
    printFindings("numbers read as 0", scan.zeros);
    bool clean = scan.dropped == 0 && scan.cutNames.total == 0 && scan.zeros.total == 0;
    if (clean && scan.present) {
        std::printf("  nothing dropped, no number read as 0\n");
    }
}

void reportEnemies(const RecordScan& scan, const PictureReport& pictures) {
    std::printf("enemyloc.txt%s\n", scan.present ? "" : ": missing");
    std::printf("  enemies: %lld\n", (long long)std::min<int64_t>(scan.records, enemySlots));
    reportDrops(scan, enemySlots);
    std::map<int, int> perKind;
    Findings blocked, offMap, noKind, unseen;
    int kinds = int(pictures.kindHasPicture.size());
    for (int i = 0; i < enemySlots; ++i) {
        const Enemy& e = enemies[i];
        if (!e.active) {
            continue;
        }
        ++perKind[e.typeIndex];
        std::string where = "enemy " + std::to_string(i) + " at " + position(e.x, e.y);
        if (!insideMap(e.x, e.y)) {
            offMap.add(where);
        } else if (codeBlocks(worldMap[size_t(e.x)][size_t(e.y)])) {
            blocked.add(where + " on " + describeCode(worldMap[size_t(e.x)][size_t(e.y)]));
        }
        if (e.typeIndex < 0 || e.typeIndex >= kinds) {
            noKind.add(where + ": kind " + std::to_string(e.typeIndex));
        } else if (!pictures.kindHasPicture[size_t(e.typeIndex)]) {
            unseen.add(where + ": kind " + std::to_string(e.typeIndex));
        }
    }
    std::printf("  kinds used:");
    for (const auto& [kind, count] : perKind) {
        std::printf(" %d (%d)", kind, count);
    }
    std::printf("%s\n", perKind.empty() ? " none" : "");
    printFindings("on blocking cells", blocked);
    printFindings("off the map", offMap);
    printFindings("of a kind with no record (drawn as nothing)", noKind);
    printFindings("of a kind without a picture (drawn as nothing)", unseen);
}

void reportKinds(const RecordScan& scan, const PictureReport& pictures) {
    std::printf("enemy.txt%s\n", scan.present ? "" : ": missing");
    int kinds = int(pictures.kindHasPicture.size());
    for (int k = 0; k < kinds; ++k) {
        const EnemyType& t = enemyTypes[k];
        std::printf("  kind %d: \"%s\" %d,%d,%d,%d,%d%s\n", k, t.name, t.stats[0], t.stats[1],
                    t.stats[2], t.stats[3], t.stats[4],
                    pictures.kindHasPicture[size_t(k)] ? "" : " (no picture)");
    }
    reportDrops(scan, kindSlots);
}

void reportPictures(const PictureReport& pictures) {
    std::printf("pictures%s\n", pictures.troubles.total == 0 ? ": all read" : "");
    printFindings("missing or rejected", pictures.troubles);
    printFindings("ground pictures with see-through pixels", pictures.seeThrough);
}

int unreadable(const std::string& why) {
    std::printf("world-check: %s\n", why.c_str());
    return exitUnreadable;
}

// The checks, run in a working directory whose data folder is the one to check.
int checkHere(const std::string& folderName) {
    if (!fileIsThere("data\\map.txt")) {
        return unreadable("there is no map.txt in " + folderName);
    }
    MapScan map = scanMap();
    RecordScan positions = scanEnemyPositions();
    RecordScan kinds = scanKinds();
    loadAsTheGame();
    PictureReport pictures = checkPictures(kindRecordsLoaded(kinds));
    std::printf("world-check: %s\n", folderName.c_str());
    reportStart();
    reportMap(map);
    reportEnemies(positions, pictures);
    reportKinds(kinds, pictures);
    reportPictures(pictures);
    std::printf("reachable from the start point by steps and jumps: %lld cells\n",
                (long long)Reach(spawnX, spawnY, Moves::stepsAndJumps).count());
    std::string trouble = startTrouble();
    std::printf("%s\n", trouble.empty() ? "playable" : ("not playable: " + trouble).c_str());
    return trouble.empty() ? exitPlayable : exitNotPlayable;
}

int checkFolder(const fs::path& folder) {
    std::string why = unreadableBecause(folder);
    if (!why.empty()) {
        return unreadable(why);
    }
    ScratchWorkingFolder scratch(folder);
    if (!scratch.ready()) {
        return unreadable("cannot set up a working folder for " + folder.string());
    }
    return checkHere(folder.string());
}

// Without a folder named, the one the game itself would read from here, found as it finds it.
int checkGamesFolder() {
    std::string map = platform::dataPath("data\\map.txt");
    if (map.empty()) {
        std::error_code error;
        return unreadable("there is no data folder with a map.txt in " +
                          fs::current_path(error).string());
    }
    return checkHere(fs::path(map).parent_path().string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 ||
        (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::printf(
            "usage: world-check [FOLDER]   (FOLDER defaults to ./data)\n"
            "exit status: 0 playable, 1 not playable, 2 the folder cannot be read\n");
        return argc > 2 ? exitUnreadable : exitPlayable;
    }
    return argc == 2 ? checkFolder(argv[1]) : checkGamesFolder();
}
