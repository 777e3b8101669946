// The parts of tilewalker-check: the findings and the report they go into, the data files opened
// as the game opens them, and the scans of the text files, the pictures and the map.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "world/reach.h"
#include "world/world.h"

namespace worldcheck {

using Json = nlohmann::ordered_json;

constexpr size_t longestLineRead = size_t(1) << 16;  // longer lines are reported as "at least"
constexpr int pictureSide = 32;                      // every picture the game makes
// Past the end of a table the game reads nothing more; the check counts at most this many more
// rows or records, so that what the game never reads costs little.
constexpr int64_t countedPastTheTable = 1000;

extern size_t keptAtMost;  // findings of one sort kept and shown; --all keeps every one
extern bool foldNothing;   // --all: show every warning, even those that follow from another

// Text from a file as it can be shown and written as JSON: bytes that do not show (control
// bytes, and bytes that are not UTF-8, such as Latin-1 letters or UTF-16 halves) as \xHH.
std::string shown(std::string_view text);

// Findings of one sort: all are counted, the first few kept.
struct Findings {
    std::vector<std::string> items;
    size_t total = 0;

    void add(const std::string& item) {
        if (items.size() < keptAtMost) {
            items.push_back(item);
        }
        ++total;
    }
    // For findings that may number a million: the item is only made when it is kept.
    template <typename Make>
    void addMade(Make make) {
        if (items.size() < keptAtMost) {
            items.push_back(make());
        }
        ++total;
    }
    Json json() const { return Json{{"count", total}, {"items", items}}; }
};

// A thing the player will see that the maker may not expect: what it is, how to fix it, where,
// and the text files it follows from when they were not read as written.
struct Warning {
    std::string id;
    std::string message;
    Findings where;
    std::vector<std::string> from;
};

// The report in both forms: text lines for people, and the same findings for tools.
struct Report {
    std::string text;
    Json json = Json::object();
    std::vector<Warning> warnings;

    void say(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::vector<char> buffer(size_t(std::max(length, 0)) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        va_end(again);
        text.append(buffer.data(), size_t(std::max(length, 0)));
    }
    void list(const char* title, const Findings& findings) {
        if (findings.total == 0) {
            return;
        }
        say("  %s: %zu\n", title, findings.total);
        for (const std::string& item : findings.items) {
            say("    %s\n", item.c_str());
        }
        if (findings.total > findings.items.size()) {
            say("    ... and %zu more (--all lists them all)\n",
                findings.total - findings.items.size());
        }
    }
    void warn(const std::string& id, const std::string& message, const Findings& where = {},
              std::vector<std::string> from = {}) {
        warnings.push_back({id, message, where, std::move(from)});
    }
};

// Pieces joined in one go. GCC 12 warns wrongly (-Wrestrict) on some "text" + string sums.
inline std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        out += part;
    }
    return out;
}

inline std::string position(int64_t x, int64_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// A tile code as a person reads it: "5", or the byte's value when it does not print.
inline std::string describeCode(const TileCode& code) {
    if (code.empty()) {
        return "nothing (an empty cell)";
    }
    unsigned char c = code.byte();
    if (c > ' ' && c < 127) {
        return std::string("\"") + char(c) + "\"";
    }
    return "byte " + std::to_string(c);
}

// A data file opened as the game opens it (a regular file, never waited on), with its first
// bytes read: or why it is missing or cannot be read.
class DataFile {
public:
    static constexpr size_t headSize = 4096;

    explicit DataFile(const std::string& gameName);  // "data\\map.txt", "Data\\t0.bmp"
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    bool present() const { return present_; }
    bool readable() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }          // as the folder spells it
    const std::string& whyUnreadable() const { return why_; }  // empty when it reads
    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    const std::vector<unsigned char>& head() const { return head_; }

private:
    std::string name_;
    bool present_ = false;
    std::string why_;
    int fd_ = -1;
    uint64_t size_ = 0;
    std::vector<unsigned char> head_;
};

// The text files, read with the game's own reader for what the loaders leave out.
struct NumberFindings {
    Findings zeros;
    Findings dropped;  // text after a number
};

struct MapScan {
    bool present = false;
    bool startLineRest = false;  // text after the second number, which the loader drops
    int64_t rows = 0;
    size_t longest = 0;
    int64_t longestRow = -1;
    int64_t rowsDropped = 0;
    bool countedAll = true;           // false when more rows lie past those counted
    std::vector<size_t> lineLengths;  // of the rows the map holds
    Findings cutLines;
    NumberFindings numbers;
};

MapScan scanMap();

struct RecordScan {
    bool present = false;
    int64_t records = 0;
    int64_t dropped = 0;
    bool countedAll = true;
    NumberFindings numbers;
    Findings cutNames;
    Findings blankNames;
    std::vector<std::string> names;  // each kind's name as the game keeps it, for enemy.txt
};

RecordScan scanEnemyPositions();
RecordScan scanKinds();

// How each text file was saved, when the game will not read it as written: "map.txt: saved as
// UTF-16 ...", one item per file; and the names of those files.
struct Encodings {
    Findings troubles;
    std::vector<std::string> files;

    bool spoils(const std::vector<std::string>& from) const {
        return std::any_of(from.begin(), from.end(), [&](const std::string& file) {
            return std::find(files.begin(), files.end(), file) != files.end();
        });
    }
};

Encodings textEncodings(const DataFile* const files[3]);  // map.txt, enemyloc.txt, enemy.txt
void warnAboutText(Report& report, const Encodings& encodings, const MapScan& map,
                   const RecordScan& positions, const RecordScan& kinds);

// The pictures, as the game decodes them; one kind for each name.
struct PictureReport {
    Findings troubles;
    Findings unreadable;
    Findings seeThrough;
    Findings sizes;
    Findings cutShort;
    Findings alpha;
    Findings nearKey;
    std::vector<bool> kindHasPicture;
    std::vector<int> tilesNotTaken;  // the digits whose picture is missing, rejected or unread
};

PictureReport checkPictures(const std::vector<std::string>& kindNames);
void warnAboutPictures(Report& report, const PictureReport& pictures);

// The loaded map, as the player will see it.
void warnAboutTheMap(Report& report, const Reach& reach, const MapScan& scan);
void warnAboutEnemiesAtTheStart(Report& report);

// The whole check of a world, named as the game takes it (the folder that holds a data folder,
// or the data folder itself), into `report`; returns the exit status.
constexpr int exitPlayable = 0;
constexpr int exitNotPlayable = 1;
constexpr int exitUnreadable = 2;  // also a command line that cannot be followed
int checkWorld(Report& report, const std::filesystem::path& world);
// Without a world named: the data folder the game itself would read from the working directory.
int checkGamesFolder(Report& report);

}  // namespace worldcheck
