// The three text files, read with the game's own reader: numbers that read as 0 or lose text
// after them, names cut or blank, lines and rows dropped, and how each file was saved.
#include <functional>
#include <optional>

#include "check.h"
#include "world/data_reader.h"

namespace worldcheck {

namespace {

bool fileIsThere(const std::string& gameName) { return !platform::dataPath(gameName).empty(); }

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

// The end of a token that the reader drops: the part after the shortest beginning that already
// converts, as every longer beginning does, to the token's number ("5;12" keeps "5"). Digits
// and dots are not counted as dropped: "2.50" is 2.50 to its writer, and to the reader.
std::string_view droppedText(std::string_view token, int32_t value) {
    // At least through the first digit: "" and "-" read as 0 too, yet "-0" drops nothing.
    size_t firstDigit = std::min(token.find_first_of("0123456789"), token.size());
    size_t kept = token.size();
    while (kept > firstDigit + 1 && numberFromToken(token.substr(0, kept - 1)) == value) {
        --kept;
    }
    std::string_view rest = token.substr(kept);
    bool onlyDigits = std::all_of(rest.begin(), rest.end(),
                                  [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return onlyDigits ? std::string_view() : rest;
}

std::string quoted(std::string_view token) {
    return token.empty() ? "an empty field" : joined({"\"", shown(token), "\""});
}

// Reads one number as the loaders do, noting what the reader made of it.
int32_t readNoted(DataReader& reader, const std::string& where, NumberFindings& notes) {
    int32_t value = reader.readNumber();
    std::string_view token = reader.lastToken();
    if (readsAsStrayZero(token, value)) {
        notes.zeros.add(where + ": " + quoted(token) + " reads as 0");
    } else if (std::string_view rest = droppedText(token, value); !rest.empty()) {
        notes.dropped.add(where + ": " + quoted(token) + " reads as " + std::to_string(value) +
                          ", " + quoted(rest) + " dropped");
    }
    return value;
}

// The lines past the end of a table, which the game never reads: counted while they stand
// whole in the text the reader has read ahead, reading on a chunk at a time only when nothing is
// left of it, and at most countedPastTheTable of them. A line that runs past what was read ahead
// ends the count, so a huge file past a table costs a chunk or two. True when all were counted.
bool countLinesPast(DataReader& reader, const std::function<void(size_t)>& line) {
    for (int64_t counted = 0;; ++counted) {
        std::optional<std::string_view> next = reader.takeLineReadAhead();
        if (!next && reader.atEnd()) {
            return true;
        }
        if (!next) {
            next = reader.takeLineReadAhead();  // atEnd() read on when nothing was left
        }
        if (!next || counted == countedPastTheTable) {
            return false;
        }
        line(next->size());
    }
}

void scanMapRows(DataReader& reader, MapScan& scan) {
    std::vector<char> line(longestLineRead);
    auto note = [&](size_t length) {
        if (length > scan.longest) {
            scan.longest = length;
            scan.longestRow = scan.rows;
        }
    };
    for (; scan.rows < mapSize && !reader.atEnd(); ++scan.rows) {
        size_t length = reader.readLine(line.data(), line.size());
        note(length);
        scan.lineLengths.push_back(length);
        if (length > size_t(mapSize)) {
            scan.cutLines.add("row " + std::to_string(scan.rows) + ": " +
                              std::to_string(length - mapSize) + " characters dropped");
        }
    }
    scan.countedAll = countLinesPast(reader, [&](size_t length) {
        note(length);
        ++scan.rows;
        ++scan.rowsDropped;
    });
}

}  // namespace

MapScan scanMap() {
    MapScan scan;
    scan.present = fileIsThere("data\\map.txt");
    DataReader reader("data\\map.txt");
    readNoted(reader, "start point column", scan.numbers);
    readNoted(reader, "start point row", scan.numbers);
    scan.startLineRest = reader.dropRestOfLine();  // as the map loader does
    scanMapRows(reader, scan);
    return scan;
}

// Past the table the game reads no more records: their lines are counted, `linesEach` a record.
void countRecordsPast(DataReader& reader, RecordScan& scan, int64_t linesEach) {
    int64_t lines = 0;
    scan.countedAll = countLinesPast(reader, [&](size_t length) { lines += length > 0 ? 1 : 0; });
    scan.dropped = (lines + linesEach - 1) / linesEach;
    scan.records += scan.dropped;
}

RecordScan scanEnemyPositions() {
    RecordScan scan;
    scan.present = fileIsThere("data\\enemyloc.txt");
    DataReader reader("data\\enemyloc.txt");
    const char* fields[3] = {"column", "row", "kind"};
    for (; scan.records < enemySlots && !reader.atEnd(); ++scan.records) {
        for (const char* field : fields) {
            readNoted(reader, "record " + std::to_string(scan.records) + " " + field, scan.numbers);
        }
    }
    countRecordsPast(reader, scan, 1);
    return scan;
}

RecordScan scanKinds() {
    RecordScan scan;
    scan.present = fileIsThere("data\\enemy.txt");
    DataReader reader("data\\enemy.txt");
    std::vector<char> name(longestLineRead);
    for (; scan.records < kindSlots && !reader.atEnd(); ++scan.records) {
        std::string record = "record " + std::to_string(scan.records);
        size_t length = reader.readLine(name.data(), name.size());
        std::string_view kept(name.data(), std::min(length, size_t(nameCapacity)));
        if (length == 0) {
            scan.blankNames.add(record + " (kind " + std::to_string(scan.records) +
                                "): its name line is blank");
        } else if (length > size_t(nameCapacity)) {
            scan.cutNames.add(record + ": name of " + std::to_string(length) +
                              " characters, kept \"" + shown(kept) + "\"");
        }
        scan.names.emplace_back(kept.substr(0, std::min(kept.find('\0'), kept.size())));
        for (int stat = 0; stat < 5; ++stat) {
            readNoted(reader, record + " number " + std::to_string(stat + 1), scan.numbers);
        }
    }
    countRecordsPast(reader, scan, 2);
    return scan;
}

namespace {

// What the first bytes of a text file say about how it was saved, when the game will not read
// it as the maker wrote it; empty when it is plain text. `first` is what the first bytes spoil.
std::string encodingTrouble(const std::vector<unsigned char>& bytes, const std::string& first) {
    auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    const std::string utf16 =
        ": every other byte is 0, so the numbers read as 0 and the lines hold zero bytes";
    if (startsWith({0xFF, 0xFE})) {
        return "saved as UTF-16 (little-endian, with a byte-order mark)" + utf16;
    }
    if (startsWith({0xFE, 0xFF})) {
        return "saved as UTF-16 (big-endian, with a byte-order mark)" + utf16;
    }
    size_t zeros = size_t(std::count(bytes.begin(), bytes.end(), 0));
    if (!bytes.empty() && zeros == bytes.size()) {
        return "holds nothing but zero bytes where its text should begin (a file never written, "
               "or cleared): " +
               first;
    }
    // UTF-16 holds its zeros on one side of each pair of bytes, and its text on the other; a
    // file padded with zeros holds them on both.
    size_t pairs = bytes.size() / 2, zeroFirst = 0, zeroSecond = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        zeroFirst += bytes[i] == 0 && bytes[i + 1] != 0 ? 1 : 0;
        zeroSecond += bytes[i] != 0 && bytes[i + 1] == 0 ? 1 : 0;
    }
    if (pairs >= 2 && std::max(zeroFirst, zeroSecond) * 2 >= pairs) {
        return "saved as UTF-16 (no byte-order mark)" + utf16;
    }
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        return "starts with a UTF-8 byte-order mark (bytes 239, 187, 191), which the game reads "
               "as text: " +
               first;
    }
    return {};
}

}  // namespace

Encodings textEncodings(const DataFile* const files[3]) {
    const char* firstSpoilt[3] = {
        "the start point's column reads as 0",
        "the first enemy's column reads as 0",
        "the first kind's name starts with 3 stray bytes",
    };
    const char* names[3] = {"map.txt", "enemyloc.txt", "enemy.txt"};
    Encodings encodings;
    for (int i = 0; i < 3; ++i) {
        std::string trouble = encodingTrouble(files[i]->head(), firstSpoilt[i]);
        if (!trouble.empty()) {
            encodings.troubles.add(joined({names[i], ": ", trouble}));
            encodings.files.push_back(names[i]);
        }
    }
    return encodings;
}

void warnAboutText(Report& report, const Encodings& encodings, const MapScan& map,
                   const RecordScan& positions, const RecordScan& kinds) {
    if (encodings.troubles.total > 0) {
        report.warn("text-encoding",
                    "text files saved in a form the game does not read as written: it reads "
                    "plain bytes; save them as plain text (ASCII, or UTF-8 without a byte-order "
                    "mark)",
                    encodings.troubles);
    }
    if (kinds.blankNames.total > 0) {
        report.warn("blank-kind-lines",
                    "blank lines in enemy.txt where a kind's name belongs: the name is empty and "
                    "the line after it is read as its numbers, so this kind and every later one "
                    "shift (names, numbers and pictures no longer match); remove the blank lines",
                    kinds.blankNames, {"enemy.txt"});
    }
    Findings dropped;
    std::vector<std::string> from;
    for (const auto& [file, notes] : {std::pair{"map.txt", &map.numbers.dropped},
                                      {"enemyloc.txt", &positions.numbers.dropped},
                                      {"enemy.txt", &kinds.numbers.dropped}}) {
        for (const std::string& item : notes->items) {
            dropped.add(std::string(file) + " " + item);
        }
        dropped.total += notes->total - notes->items.size();
        if (notes->total > 0) {
            from.push_back(file);
        }
    }
    if (dropped.total > 0) {
        report.warn("text-after-number",
                    "numbers followed by text that the reader drops (\"5;12\" reads as 5 and "
                    "\";12\" is lost, so the next number comes from what follows); separate "
                    "numbers with commas, spaces or line ends",
                    dropped, from);
    }
}

}  // namespace worldcheck
