// The parts of tilewalker-check: the findings and the report they go into, and the scans of the
// text files, the pictures and the map that fill it.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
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

extern size_t keptAtMost;  // findings of one sort kept and shown; --all keeps every one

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
    Json json() const { return Json{{"count", total}, {"items", items}}; }
};

// A thing the player will see that the maker may not expect: what it is, how to fix it, where.
struct Warning {
    std::string id;
    std::string message;
    Findings where;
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
    void warn(const std::string& id, const std::string& message, const Findings& where = {}) {
        warnings.push_back({id, message, where});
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

inline std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool fileIsThere(const std::string& gameName) {
    return !platform::dataPath(gameName).empty();
}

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
    std::vector<size_t> lineLengths;  // of the rows the map holds
    Findings cutLines;
    NumberFindings numbers;
};

MapScan scanMap();

struct RecordScan {
    bool present = false;
    int64_t records = 0;
    int64_t dropped = 0;
    NumberFindings numbers;
    Findings cutNames;
    Findings blankNames;
};

RecordScan scanEnemyPositions();
RecordScan scanKinds();
void warnAboutText(Report& report, const MapScan& map, const RecordScan& positions,
                   const RecordScan& kinds);

// The pictures, as the game decodes them; kindCount kinds have records.
struct PictureReport {
    Findings troubles;
    Findings seeThrough;
    Findings sizes;
    Findings cutShort;
    Findings alpha;
    Findings nearKey;
    std::vector<bool> kindHasPicture;
};

PictureReport checkPictures(int kindCount);
void warnAboutPictures(Report& report, const PictureReport& pictures);

// The loaded map, as the player will see it.
void warnAboutTheMap(Report& report, const Reach& reach, const MapScan& scan);
void warnAboutEnemiesAtTheStart(Report& report);

}  // namespace worldcheck
