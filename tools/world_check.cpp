// tilewalker-check: tells a world maker what the game will make of a data folder, and what the
// player will see. It reads the folder through the game's own loaders and rules, as text for
// people or as JSON for tools.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "display/frame.h"
#include "platform/bmp.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "world/data_reader.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/reach.h"
#include "world/world.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* programName = "tilewalker-check";
constexpr const char* programVersion = "1.1";

constexpr int exitPlayable = 0;
constexpr int exitNotPlayable = 1;
constexpr int exitUnreadable = 2;  // also a command line that cannot be followed

constexpr size_t longestLineRead = size_t(1) << 16;  // longer lines are reported as "at least"
constexpr int pictureSide = 32;                      // every picture the game makes

size_t keptAtMost = 8;  // findings of one sort kept and shown; --all keeps every one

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
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        out += part;
    }
    return out;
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

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game reads "data\..." from its working directory, so a named folder is checked from a
// scratch folder in which "data" is a link to it.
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
                ("tilewalker-check-" + std::to_string(stamp) + "-" + std::to_string(attempt));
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

// ---- The text files, scanned with the game's own reader for what the loaders leave out.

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
    return token.empty() ? "an empty field" : std::string("\"").append(token).append("\"");
}

struct NumberFindings {
    Findings zeros;
    Findings dropped;  // text after a number
};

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
        } else {
            scan.lineLengths.push_back(length);
            if (length > size_t(mapSize)) {
                scan.cutLines.add("row " + std::to_string(scan.rows) + ": " +
                                  std::to_string(length - mapSize) + " characters dropped");
            }
        }
        ++scan.rows;
    }
}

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

struct RecordScan {
    bool present = false;
    int64_t records = 0;
    int64_t dropped = 0;
    NumberFindings numbers;
    Findings cutNames;
    Findings blankNames;
};

RecordScan scanEnemyPositions() {
    RecordScan scan;
    scan.present = fileIsThere("data\\enemyloc.txt");
    DataReader reader("data\\enemyloc.txt");
    const char* fields[3] = {"column", "row", "kind"};
    for (; !reader.atEnd(); ++scan.records) {
        for (const char* field : fields) {
            readNoted(reader, "record " + std::to_string(scan.records) + " " + field, scan.numbers);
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
        if (length == 0) {
            scan.blankNames.add(record + " (kind " + std::to_string(scan.records) +
                                "): its name line is blank");
        } else if (length > size_t(nameCapacity)) {
            scan.cutNames.add(record + ": name of " + std::to_string(length) +
                              " characters, kept \"" + std::string(name.data(), nameCapacity) +
                              "\"");
        }
        for (int stat = 0; stat < 5; ++stat) {
            readNoted(reader, record + " number " + std::to_string(stat + 1), scan.numbers);
        }
        scan.dropped += scan.records >= kindSlots ? 1 : 0;
    }
    return scan;
}

// What the first bytes of a text file say about how it was saved, when the game will not read
// it as the maker wrote it; empty when it is plain text. `first` is what the first bytes spoil.
std::string encodingTrouble(const std::string& gameName, const std::string& first) {
    std::string path = platform::dataPath(gameName);
    if (path.empty()) {
        return {};
    }
    std::vector<unsigned char> bytes = fileBytes(path);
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
    size_t sample = std::min<size_t>(bytes.size(), 4096);
    size_t zeros = size_t(std::count(bytes.begin(), bytes.begin() + ptrdiff_t(sample), 0));
    if (sample >= 4 && zeros * 4 >= sample) {
        return "saved as UTF-16 (no byte-order mark)" + utf16;
    }
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        return "starts with a UTF-8 byte-order mark (bytes 239, 187, 191), which the game reads "
               "as text: " +
               first;
    }
    return {};
}

// ---- The world as the game loads it.

void loadAsTheGame() {
    resetWorld();
    platform::resetPlatform();
    platform::openScreen(platform::screenWidth, platform::screenHeight, 32, 2, 0, 0);
    loadMap();
    loadEnemyKinds();
    loadTileImages();
    loadPlayerImage();
}

// ---- The pictures.

uint32_t u16At(const std::vector<unsigned char>& b, size_t at) {
    return at + 2 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0;
}
uint32_t u32At(const std::vector<unsigned char>& b, size_t at) {
    return u16At(b, at) | u16At(b, at + 2) << 16;
}

// The few header fields reported below, read only from a file that the decoder accepted.
struct BmpHeader {
    int64_t width = 0, height = 0;
    bool topDown = false;
    int depth = 0;
    uint32_t compression = 0;
    uint32_t pixelOffset = 0;
};

BmpHeader headerOf(const std::vector<unsigned char>& bytes) {
    BmpHeader h;
    h.pixelOffset = u32At(bytes, 10);
    if (u32At(bytes, 14) == 12) {
        h.width = u16At(bytes, 18);
        h.height = u16At(bytes, 20);
        h.depth = int(u16At(bytes, 24));
        return h;
    }
    h.width = int32_t(u32At(bytes, 18));
    int64_t height = int32_t(u32At(bytes, 22));
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    h.depth = int(u16At(bytes, 28));
    h.compression = u32At(bytes, 14) >= 20 ? u32At(bytes, 30) : 0;
    return h;
}

// A file of another picture format named .bmp: its format and how to turn it into a BMP the
// game reads, its see-through parts in the key colour with hard edges (no pink fringe).
std::string otherFormat(const std::vector<unsigned char>& bytes, const std::string& name) {
    auto startsWith = [&](std::string_view mark) {
        return bytes.size() >= mark.size() &&
               std::equal(mark.begin(), mark.end(), bytes.begin(),
                          [](char m, unsigned char b) { return (unsigned char)m == b; });
    };
    const char* format = startsWith("\x89PNG")                          ? "PNG"
                         : startsWith("\xFF\xD8\xFF")                   ? "JPEG"
                         : startsWith("GIF87a") || startsWith("GIF89a") ? "GIF"
                                                                        : nullptr;
    if (!format) {
        return {};
    }
    return joined({"a ", format, " file named .bmp, which the game does not read; convert it, ",
                   "e.g. with ImageMagick: convert ", name, " -channel A -threshold 50% +channel ",
                   "-background '#FF00FF' -flatten BMP3:", name});
}

// The decoder's reason, with what a compression number stands for.
std::string rejectionText(const char* reason) {
    std::string text = std::string("rejected: ") + reason;
    static const std::map<std::string, std::string> compressions = {
        {"compression 4", "JPEG data inside a BMP"},
        {"compression 5", "PNG data inside a BMP"},
        {"compression 6", "bit fields with alpha"},
    };
    auto known = compressions.find(reason);
    if (known != compressions.end()) {
        text += " (" + known->second + "); save it as an uncompressed 24-bit BMP";
    } else if (text.find("compression") != std::string::npos) {
        text += " (not a BMP compression); save it as an uncompressed 24-bit BMP";
    }
    return text;
}

using Pixels = std::vector<platform::Pixel>;

bool isKey(platform::Pixel p) { return (p & 0xFFFFFF) == (platform::keyColour & 0xFFFFFF); }

// Red, green and blue close to the key colour's 255, 0, 255 (but not it): what smoothing leaves
// where a figure's edge meets the key colour.
bool nearKey(platform::Pixel p) {
    int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return !isKey(p) && (255 - r) + g + (255 - b) <= 150;
}

std::string rgbText(platform::Pixel p) {
    return joined({"(", std::to_string(p >> 16 & 0xFF), ", ", std::to_string(p >> 8 & 0xFF), ", ",
                   std::to_string(p & 0xFF), ")"});
}

// A picture as the game decodes it into its 32 x 32 image, and which pixels the file filled.
struct Decoded {
    Pixels pixels;
    std::vector<bool> filled;
};

Decoded decodeAsTheGame(const std::vector<unsigned char>& bytes) {
    // Two fills that no decoded pixel can match both of: what still holds its fill is unfilled.
    Pixels first(pictureSide * pictureSide, 0x00000000), second(first.size(), 0xFFFFFFFF);
    platform::decodeBmp(bytes.data(), bytes.size(), first.data(), pictureSide, pictureSide);
    platform::decodeBmp(bytes.data(), bytes.size(), second.data(), pictureSide, pictureSide);
    Decoded d{first, std::vector<bool>(first.size())};
    for (size_t i = 0; i < first.size(); ++i) {
        d.filled[i] = !(first[i] == 0x00000000 && second[i] == 0xFFFFFFFF);
    }
    return d;
}

// The alpha of each pixel as the file holds it, for 32-bit pictures (the game draws none of
// it); empty when every pixel has the same alpha, as in a file that does not use it.
std::vector<int> alphaInFile(const std::vector<unsigned char>& bytes, const BmpHeader& h,
                             const Decoded& d) {
    if (h.depth != 32) {
        return {};
    }
    std::vector<int> alpha(d.pixels.size(), -1);
    for (int64_t y = 0; y < std::min<int64_t>(h.height, pictureSide); ++y) {
        for (int64_t x = 0; x < std::min<int64_t>(h.width, pictureSide); ++x) {
            size_t i = size_t(y * pictureSide + x);
            if (h.compression != 0) {
                alpha[i] = d.filled[i] ? int(d.pixels[i] >> 24) : -1;  // from the alpha mask
                continue;
            }
            int64_t fileRow = h.topDown ? y : h.height - 1 - y;
            uint64_t at = h.pixelOffset + uint64_t(fileRow * h.width + x) * 4 + 3;
            alpha[i] = at < bytes.size() ? bytes[at] : -1;
        }
    }
    int seen = -1;
    for (int a : alpha) {
        if (a >= 0 && seen >= 0 && a != seen) {
            return alpha;
        }
        seen = a >= 0 ? a : seen;
    }
    return {};
}

struct PictureReport {
    Findings troubles;
    Findings seeThrough;
    Findings sizes;
    Findings cutShort;
    Findings alpha;
    Findings nearKey;
    std::vector<bool> kindHasPicture;
};

// "16 × 32: the right 16 columns are left see-through", and the like.
std::string sizeTrouble(const BmpHeader& h) {
    auto part = [](int64_t size, const char* what, const char* where) -> std::string {
        int64_t n = std::abs(size - pictureSide);
        std::string cells = std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        if (size > pictureSide) {
            return cells + " " + where + " are cut off";
        }
        return size < pictureSide ? cells + " " + where + " are left see-through" : "";
    };
    std::string columns = part(h.width, "column", "on the right");
    std::string rows = part(h.height, "row", "at the bottom");
    std::string text = std::to_string(h.width) + " × " + std::to_string(h.height) + ": ";
    return text + columns + (columns.empty() || rows.empty() ? "" : "; ") + rows;
}

// Everything said about one picture that the game took.
void checkTakenPicture(const std::string& label, const std::vector<unsigned char>& bytes,
                       bool groundTile, PictureReport& report) {
    BmpHeader h = headerOf(bytes);
    Decoded d = decodeAsTheGame(bytes);
    if (h.width != pictureSide || h.height != pictureSide) {
        report.sizes.add(label + " is " + sizeTrouble(h));
    }
    size_t unfilled = 0, keyed = 0, nearCount = 0, alphaBoxes = 0;
    std::string firstNear;
    for (int y = 0; y < pictureSide; ++y) {
        for (int x = 0; x < pictureSide; ++x) {
            size_t i = size_t(y * pictureSide + x);
            if (x >= h.width || y >= h.height) {
                continue;  // reported with the size
            }
            platform::Pixel p = d.pixels[i];
            if (!d.filled[i]) {
                ++unfilled;
            } else if (isKey(p)) {
                ++keyed;
            } else if (nearKey(p)) {
                if (nearCount++ == 0) {
                    firstNear = position(x, y) + " " + rgbText(p);
                }
            }
        }
    }
    if (unfilled > 0) {
        bool runLength = h.compression == 1 || h.compression == 2;
        report.cutShort.add(
            label + ": " + std::to_string(unfilled) + " pixels are left " + "see-through, as " +
            (runLength ? "its run-length data skips them"
                       : std::string("the file ends before them") +
                             (h.topDown ? " (the bottom rows)" : " (the top rows)")));
    }
    std::vector<int> alpha = alphaInFile(bytes, h, d);
    for (size_t i = 0; i < alpha.size(); ++i) {
        alphaBoxes += alpha[i] >= 0 && alpha[i] < 128 && !isKey(d.pixels[i]) ? 1 : 0;
    }
    if (alphaBoxes > 0) {
        report.alpha.add(label + ": " + std::to_string(alphaBoxes) +
                         " pixels see-through by their alpha only");
    }
    if (nearCount > 0 && keyed > 0) {
        report.nearKey.add(label + ": " + std::to_string(nearCount) + " pixels, the first at " +
                           firstNear);
    }
    // Only the tree picture is drawn over a ground; elsewhere the last frame shows through.
    if (groundTile && keyed > 0) {
        report.seeThrough.add(label + ": " + std::to_string(keyed) +
                              " pixels of the key colour, through which the last frame shows");
    }
}

// Returns whether the game takes the picture.
bool checkPicture(const std::string& file, const std::string& label, bool groundTile,
                  PictureReport& report) {
    std::string path = platform::dataPath(joined({"Data\\", file}));
    if (path.empty()) {
        report.troubles.add(label + ": missing");
        return false;
    }
    std::vector<unsigned char> bytes = fileBytes(path);
    if (const char* reason = platform::bmpRejection(bytes.data(), bytes.size())) {
        std::string other = otherFormat(bytes, fs::path(path).filename().string());
        report.troubles.add(label + ": " + (other.empty() ? rejectionText(reason) : other));
        return false;
    }
    checkTakenPicture(label, bytes, groundTile, report);
    return true;
}

PictureReport checkPictures(int kindCount) {
    PictureReport report;
    for (int n = 0; n < 10; ++n) {
        std::string name = joined({"t", std::to_string(n), ".bmp"});
        checkPicture(name, name, n != 5, report);
    }
    for (int k = 0; k < kindCount; ++k) {
        std::string name = std::to_string(k) + ".bmp";
        report.kindHasPicture.push_back(checkPicture(
            name, name + " (kind " + std::to_string(k) + ", \"" + enemyTypes[k].name + "\")", false,
            report));
    }
    checkPicture("guy.bmp", "guy.bmp (the player)", false, report);
    return report;
}

// ---- What the player will see on the map.

// Cells in view of some reachable cell that draw nothing: empty, or past the map's right and
// bottom edges, where the view is not held in. One finding per row.
Findings undrawnInView(const Reach& reach, const MapScan& scan) {
    const int64_t width = mapSize + 64, height = mapSize + 64;  // wide enough for any view
    std::vector<int32_t> marks(size_t((width + 1) * (height + 1)), 0);
    auto at = [&](int64_t x, int64_t y) -> int32_t& { return marks[size_t(y * (width + 1) + x)]; };
    // Each view adds one rectangle to a table of differences; its running sums are the cover.
    for (auto [x, y] : reach.cells()) {
        playerX = x;
        playerY = y;
        ViewWindow v = viewWindow();
        ++at(v.left, v.top);
        --at(int64_t(v.right) + 1, v.top);
        --at(v.left, int64_t(v.bottom) + 1);
        ++at(int64_t(v.right) + 1, int64_t(v.bottom) + 1);
    }
    for (int64_t y = 0; y <= height; ++y) {
        for (int64_t x = 0; x <= width; ++x) {
            at(x, y) += (x > 0 ? at(x - 1, y) : 0) + (y > 0 ? at(x, y - 1) : 0) -
                        (x > 0 && y > 0 ? at(x - 1, y - 1) : 0);
        }
    }
    playerX = spawnX;
    playerY = spawnY;
    Findings rows;
    for (int64_t y = 0; y < height; ++y) {
        int64_t first = -1, last = -1, count = 0;
        for (int64_t x = 0; x < width; ++x) {
            bool drawn = x < mapSize && y < mapSize && !cellAt(int32_t(x), int32_t(y)).empty();
            if (at(x, y) > 0 && !drawn) {
                first = first < 0 ? x : first;
                last = x;
                ++count;
            }
        }
        if (count == 0) {
            continue;
        }
        std::string why;
        if (y >= mapSize) {
            why = "below the map's last row";
        } else if (size_t(y) >= scan.lineLengths.size()) {
            why = "the file has no line for this row";
        } else {
            why = "its line has " + std::to_string(scan.lineLengths[size_t(y)]) + " characters";
        }
        rows.add("row " + std::to_string(y) + ": " + std::to_string(count) + " cells from column " +
                 std::to_string(first) + " to " + std::to_string(last) + " (" + why + ")");
    }
    return rows;
}

void warnAboutTheMap(Report& report, const Reach& reach, const MapScan& scan) {
    if (insideMap(spawnX, spawnY) && cellAt(spawnX, spawnY).empty()) {
        report.warn("start-on-empty-cell",
                    "the start point " + position(spawnX, spawnY) +
                        " is an empty cell: nothing is drawn under the player, so he stands on "
                        "black and old frames show through; put a ground digit (0 to 4) there");
    }
    Findings empty;
    for (auto [x, y] : reach.cells()) {
        if (cellAt(x, y).empty()) {
            empty.add(position(x, y));
        }
    }
    if (empty.total > 0) {
        report.warn("reachable-empty-cells",
                    "empty cells the player can reach: nothing is drawn on them, so he walks on "
                    "black and old frames show through; fill them with a ground digit (0 to 4) "
                    "or wall them off (nearest first)",
                    empty);
    }
    Findings undrawn = undrawnInView(reach, scan);
    if (undrawn.total > 0) {
        report.warn("undrawn-cells-in-view",
                    "rows where the view from a reachable cell shows cells that nothing is drawn "
                    "on (past the end of a short line, below the last line, or past the map's "
                    "edge): black, with old frames showing through; make those lines long enough, "
                    "or keep the player 10 columns and 6 rows away from them with walls",
                    undrawn);
    }
}

// Enemies on the start point, and those that can walk there while the player waits on it: they
// move only inside his view, one step at a time, onto cells that do not block.
void warnAboutEnemiesAtTheStart(Report& report) {
    if (!insideMap(spawnX, spawnY)) {
        return;
    }
    bool enterable = !cellBlocks(spawnX, spawnY);  // else a step onto it is undone
    playerX = spawnX;
    playerY = spawnY;
    ViewWindow view = viewWindow();
    Reach walk(spawnX, spawnY, Moves::steps,
               [&](int32_t x, int32_t y) { return view.contains(x, y); });
    Findings onStart, walking;
    for (int i = 0; i < enemySlots; ++i) {
        const Enemy& e = enemies[i];
        if (!e.active || !view.contains(e.x, e.y)) {
            continue;
        }
        std::string where = "enemy " + std::to_string(i) + " at " + position(e.x, e.y);
        bool besideReach = walk.contains(e.x, e.y) || walk.contains(movedBy(e.x, 1), e.y) ||
                           walk.contains(movedBy(e.x, -1), e.y) ||
                           walk.contains(e.x, movedBy(e.y, 1)) ||
                           walk.contains(e.x, movedBy(e.y, -1));
        if (e.x == spawnX && e.y == spawnY) {
            onStart.add(where);
        } else if (enterable && besideReach) {
            walking.add(where);
        }
    }
    if (onStart.total > 0) {
        report.warn("enemy-on-start",
                    "enemies on the start point: the player is killed on the first frame, and "
                    "again right after each \"Okay\"; move them off it",
                    onStart);
    }
    if (walking.total > 0) {
        report.warn("enemy-reaches-start",
                    "enemies in view of the start point that can walk onto it: the player can be "
                    "killed moments after the start, and right after \"Okay\"; move them out of "
                    "view of the start (over 10 columns or 6 rows away) or wall them off",
                    walking);
    }
}

void warnAboutText(Report& report, const MapScan& map, const RecordScan& positions,
                   const RecordScan& kinds) {
    Findings encodings;
    const std::pair<const char*, const char*> files[] = {
        {"map.txt", "the start point's column reads as 0"},
        {"enemyloc.txt", "the first enemy's column reads as 0"},
        {"enemy.txt", "the first kind's name starts with 3 stray bytes"},
    };
    for (const auto& [name, first] : files) {
        std::string trouble = encodingTrouble(std::string("data\\") + name, first);
        if (!trouble.empty()) {
            encodings.add(std::string(name) + ": " + trouble);
        }
    }
    if (encodings.total > 0) {
        report.warn("text-encoding",
                    "text files saved in a form the game does not read as written: it reads "
                    "plain bytes; save them as plain text (ASCII, or UTF-8 without a byte-order "
                    "mark)",
                    encodings);
    }
    if (kinds.blankNames.total > 0) {
        report.warn("blank-kind-lines",
                    "blank lines in enemy.txt where a kind's name belongs: the name is empty and "
                    "the line after it is read as its numbers, so this kind and every later one "
                    "shift (names, numbers and pictures no longer match); remove the blank lines",
                    kinds.blankNames);
    }
    Findings dropped;
    for (const auto& [file, notes] : {std::pair{"map.txt", &map.numbers.dropped},
                                      {"enemyloc.txt", &positions.numbers.dropped},
                                      {"enemy.txt", &kinds.numbers.dropped}}) {
        for (const std::string& item : notes->items) {
            dropped.add(std::string(file) + " " + item);
        }
        dropped.total += notes->total - notes->items.size();
    }
    if (dropped.total > 0) {
        report.warn("text-after-number",
                    "numbers followed by text that the reader drops (\"5;12\" reads as 5 and "
                    "\";12\" is lost, so the next number comes from what follows); separate "
                    "numbers with commas, spaces or line ends",
                    dropped);
    }
}

void warnAboutPictures(Report& report, const PictureReport& pictures) {
    if (pictures.sizes.total > 0) {
        report.warn("picture-size",
                    "pictures that are not 32 × 32: the game draws the top-left 32 × 32 of each "
                    "and leaves what the file lacks see-through; draw them at 32 × 32",
                    pictures.sizes);
    }
    if (pictures.cutShort.total > 0) {
        report.warn("picture-cut-short",
                    "pictures whose pixel data ends early: the pixels it lacks are left "
                    "see-through, so old frames show through them; save the picture again",
                    pictures.cutShort);
    }
    if (pictures.alpha.total > 0) {
        report.warn("picture-alpha",
                    "32-bit pictures that use alpha for see-through pixels: the game draws no "
                    "alpha, so those pixels show in their colour, as a box round the figure; "
                    "paint them in the key colour (red 255, green 0, blue 255) instead",
                    pictures.alpha);
    }
    if (pictures.nearKey.total > 0) {
        report.warn("picture-near-key",
                    "pixels near the key colour but not exactly it (the pink fringe of smoothed "
                    "drawing): they are drawn, as a pink edge round the figure; draw without "
                    "antialiasing, so that every see-through pixel is exactly red 255, green 0, "
                    "blue 255",
                    pictures.nearKey);
    }
}

// ---- The report.

void reportMap(Report& report, const MapScan& scan) {
    report.say("map.txt%s\n", scan.present ? "" : ": missing");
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

Json dropsJson(const RecordScan& scan) {
    return {{"present", scan.present},
            {"recordsDropped", scan.dropped},
            {"readAsZero", scan.numbers.zeros.json()}};
}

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
    int64_t count = std::min<int64_t>(scan.records, enemySlots);
    report.say("  enemies: %lld\n", (long long)count);
    reportDrops(report, scan, enemySlots);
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

void reportKinds(Report& report, const RecordScan& scan, const PictureReport& pictures) {
    report.say("enemy.txt%s\n", scan.present ? "" : ": missing");
    int kinds = int(pictures.kindHasPicture.size());
    Json list = Json::array();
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
    if (!fileIsThere("data\\map.txt")) {
        report.json["error"] = "there is no map.txt in " + folderName;
        return exitUnreadable;
    }
    MapScan map = scanMap();
    RecordScan positions = scanEnemyPositions();
    RecordScan kinds = scanKinds();
    loadAsTheGame();
    PictureReport pictures = checkPictures(int(std::min<int64_t>(kinds.records, kindSlots)));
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
        ScratchWorkingFolder scratch(folder);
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
    std::fprintf(stderr, "%s: %s (try --help)\n", programName, problem.c_str());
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
        } else if (!optionsEnd && arg == "--json") {
            json = true;
        } else if (!optionsEnd && arg == "--") {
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
        Json out = {{"program", programName}, {"version", programVersion}};
        out.update(report.json);
        std::printf("%s\n", out.dump(2).c_str());
    } else if (status == exitUnreadable) {
        std::printf("%s: %s\n", programName, report.json["error"].get<std::string>().c_str());
    } else {
        std::fputs(report.text.c_str(), stdout);
    }
    return status;
}
