// The rules by which a Tiled map becomes a world: which layer holds the cells, which tile is
// which code, which cell an object stands on, and what a world cannot hold.
#include "map_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "import_parts.h"
#include "map_terms.h"
#include "replacement.h"
#include "world/view.h"
#include "world/world.h"
#include "world/world_location.h"
#include "world_file.h"

namespace fs = std::filesystem;
using namespace import;

namespace {

// Refuses a map no world could be, testing in order so that the message names the first thing to
// mend. The answer is read from `error` itself, so a caller must pass it in empty: leftover text
// would fail a good map. The size limits also keep the index y * width + x in readCells small.
bool checkMapShape(const MapInfo& map, std::string& error) {
    if (map.infinite) {
        error =
            "the map is infinite; a world has a fixed size: untick Infinite in Map > Map "
            "Properties";
    } else if (map.orientation != "orthogonal") {
        error = "the map is " + map.orientation +
                "; a world is orthogonal: set Orientation to "
                "Orthogonal in Map > Map Properties";
    } else if (map.tileWidth != cellPixels || map.tileHeight != cellPixels) {
        std::string cell = std::to_string(cellPixels);
        error = "the map's tiles are " + std::to_string(map.tileWidth) + " x " +
                std::to_string(map.tileHeight) + "; a world's cells are " + cell + " x " + cell +
                ": set Tile Width and Tile Height to " + cell + " in Map > Map Properties";
    } else if (map.width > mapSize || map.height > mapSize) {
        error = "the map is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                " cells; a world has at most 1000 columns and 1000 rows: shrink it with Map > "
                "Resize Map";
    } else if (map.width < 1 || map.height < 1) {
        error = "the map has no cells";
    }
    return error.empty();
}

// Whether the game draws a code: the digits have pictures, and "r" shows its ground; every
// other code is drawn as nothing.
bool codeIsDrawn(unsigned char code) { return (code >= '0' && code <= '9') || code == 'r'; }

// The codes an exported "ground" layer may lie under. In readCells, a visible ground tile over any
// other code, or over an unfilled cell, stops the import.
bool codeIsOverlay(unsigned char code) { return code == '5' || code == 'r'; }

// Names a code for a warning, with its byte number in each case: 65 gives "A" (byte 65), 200 gives
// byte 200. Bytes from 127 up show no character, since one of them alone is not printable ASCII,
// nor valid UTF-8 above 127.
std::string codeShown(unsigned char code) {
    if (code == ' ') {
        return "a space (byte 32)";
    }
    if (code == '\t') {
        return "a tab (byte 9)";
    }
    if (code > ' ' && code < 127) {
        return "\"" + std::string(1, char(code)) + "\" (byte " + std::to_string(code) + ")";
    }
    return "byte " + std::to_string(code);
}

// Closes each refusal of codeOfTile. Those texts begin with "has", so that readCells can put the
// tile's place and name in front.
const char* const codeHelp =
    "give the tile in its tileset a property \"code\": a string of one character, the "
    "character of the cell (\"9\" for a wall), or an int, the byte";

// The byte a tile's "code" stands for: a one-character string is that character (Latin-1),
// an int (or a whole float) the byte itself.
std::optional<int64_t> codeOfTile(const Properties* tile, std::string& why) {
    // A null `tile` is taken as a tile without properties and gets the same refusal as one that
    // lacks "code".
    const std::string* text = tile ? tile->find(terms::codeProperty) : nullptr;
    if (!text) {
        why = "has no \"code\" property, so it stands for no map code: " + std::string(codeHelp);
        return std::nullopt;
    }
    const std::string& type = tile->typeOf(terms::codeProperty);
    if (type == "int" || type == "float") {
        // Only wholeness is tested here. A code such as 300 or -1 is returned as it is, and
        // readCells refuses it with the cell's place.
        std::optional<int64_t> value = wholeValue(*tile, terms::codeProperty);
        if (!value) {
            why =
                "has the " + type + " code " + *text + ", which is not a whole number: " + codeHelp;
        }
        return value;
    }
    if (type == "string") {
        // The cast to unsigned is needed where char is signed: the byte 0xC3 would otherwise be
        // negative, fail the comparisons below, and give no code from 128 to 255.
        auto byte = [&](size_t i) { return static_cast<unsigned char>((*text)[i]); };
        if (text->size() == 1) {
            return byte(0);
        }
        // UTF-8 writes U+0080 to U+00FF as two bytes, the first C2 or C3. For C3 A9 (é), 0xC3 &
        // 0x1F is 3, shifted by 6 it is 192, and 0xA9 & 0x3F is 41: together 233, é in Latin-1.
        // Any other first byte means a character above 255, which no single byte holds.
        if (text->size() == 2 && (byte(0) == 0xC2 || byte(0) == 0xC3) && (byte(1) & 0xC0) == 0x80) {
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        }
        why =
            "has the code \"" + *text + "\", which is not one character: " + std::string(codeHelp);
        return std::nullopt;
    }
    why = "has a \"code\" property of type " + type + ": " + std::string(codeHelp);
    return std::nullopt;
}

// A row grows to `span` at once, not a cell at a time; the zero bytes past its last filled
// cell are cut when the cells are all in.
void put(std::vector<std::string>& rows, int64_t x, int64_t y, char code, size_t span) {
    // Neither `x` nor `y` may be negative, as the cast would turn -1 into a huge size. readCells
    // tests both before it calls.
    if (rows.size() <= size_t(y)) {
        rows.resize(size_t(y) + 1);
    }
    std::string& row = rows[size_t(y)];
    if (row.size() <= size_t(x)) {
        // `span` is a hint, not a limit: the larger of the two sizes wins, so `x` always fits.
        // With span 100, a first write at x 3 makes 100 bytes. Zero can mark the unfilled ones
        // because no map code is 0.
        row.resize(std::max(size_t(x) + 1, span), '\0');
    }
    row[size_t(x)] = code;
}

// A cell outside the rows reads as 0, just like an unfilled one, so a caller may ask about
// negative places or past the end of a short row without testing first.
unsigned char codeAt(const std::vector<std::string>& rows, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || size_t(y) >= rows.size() || size_t(x) >= rows[size_t(y)].size()) {
        return 0;
    }
    return static_cast<unsigned char>(rows[size_t(y)][size_t(x)]);
}

// Turns a layer's offset from pixels into whole cells: with cells of 32 pixels, 64, -32 becomes dx
// 2, dy -1. `dx` and `dy` are set only when both can be converted.
bool layerOffset(const TileLayerInfo& layer, int64_t& dx, int64_t& dy, std::string& error) {
    std::optional<int64_t> x = offsetCells(layer.offsetX), y = offsetCells(layer.offsetY);
    if (!x || !y) {
        error = "the layer \"" + layer.name + "\" (or a group holding it) is offset by " +
                std::to_string(layer.offsetX) + ", " + std::to_string(layer.offsetY) +
                " pixels, so its tiles lie between cells: make its Offset a whole number of "
                "cells (a multiple of 32), or 0";
        return false;
    }
    dx = *x;
    dy = *y;
    return true;
}

// Lets readCells pass over a layer without tiles, whatever its name, offset or visibility.
bool anyTile(const TileLayerInfo& layer) {
    return std::any_of(layer.gids.begin(), layer.gids.end(), [](uint32_t g) { return g != 0; });
}

// The cells come from the one tile layer "cells", where Tiled draws them. Any other layer
// that shows tiles is refused, as a world has no second layer; hidden ones are notes. The
// exported "ground" layer is let be where it lies under overlay cells, as export wrote it.
bool readCells(const MapInfo& map, ImportedWorld& imported, std::string& error) {
    WorldText& world = imported.text;
    const TileLayerInfo* cells = nullptr;
    for (const TileLayerInfo& layer : map.tileLayers) {
        // The walk goes on after the first match, so that a second layer of that name is noticed
        // rather than ignored. `cells` points into the map's own list, which lets the later loop
        // know this layer by its address.
        if (layer.name == terms::cellsLayer) {
            if (cells) {
                error = "the map has two tile layers named \"cells\": rename or merge one";
                return false;
            }
            cells = &layer;
        }
    }
    if (!cells) {
        error =
            "the map has no tile layer named \"cells\", which holds the world's map codes: "
            "name the layer of the world's cells \"cells\" (Layer > Layer Properties)";
        return false;
    }
    int64_t dx = 0, dy = 0;
    if (!layerOffset(*cells, dx, dy, error)) {
        return false;
    }
    // Left out, it would leave a world without cells; taken, a world Tiled does not show.
    if (!cells->visible) {
        error =
            "the layer \"cells\" (or a group holding it) is hidden, so Tiled shows none of the "
            "world's cells: show it (tick it in the Layers view) and import again";
        return false;
    }
    // The code of each gid, worked out once: 0 not yet known, -1 none.
    // Kept by gid rather than indexed by it: a gid is any 28-bit number a file holds.
    std::map<uint32_t, int> codeOfGid;
    // Gid 0 is skipped below, so the first tile always differs from `lastGid` and sets `lastCode`
    // before it is read. The pointer stays good while other gids are added, because std::map does
    // not move its elements; a growing vector would break it.
    uint32_t lastGid = 0;
    int* lastCode = nullptr;
    struct Undrawn {
        size_t count = 0;
        std::vector<std::string> places;
    };
    // Kept in order of code, so the warnings come in byte order. The counts are for this map
    // alone, even when several maps fill one world.
    std::map<unsigned char, Undrawn> undrawn;
    int64_t width = map.width;
    for (int64_t y = 0; y < map.height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            uint32_t gid = cells->gids[size_t(y * width + x)];
            if (gid == 0) {
                continue;
            }
            // Tested before the gid serves as a key or leads to a tile, so past this point it is a
            // plain tile number without flag bits.
            if (gid & flipFlags) {
                error = "the tile at " + cellName(x, y) +
                        " is flipped or rotated, which a map code cannot be: place it again "
                        "unflipped";
                return false;
            }
            // Neighbouring cells mostly hold the same tile: the last one is kept at hand.
            if (gid != lastGid) {
                lastGid = gid;
                lastCode = &codeOfGid[gid];
            }
            int& known = *lastCode;
            // The tile is looked up and checked only when its gid is first met, so an error names
            // the first cell that uses it, and a tile without a code does no harm in a tileset
            // while no cell uses it.
            if (known == 0) {
                std::string why;
                std::optional<int64_t> value = codeOfTile(tilePropertiesOf(map, gid), why);
                if (!value) {
                    error =
                        "the tile at " + cellName(x, y) + " (" + tileName(map, gid) + ") " + why;
                    return false;
                }
                // The clamp comes before the narrowing: 4294967353 is 2^32 + 57 and would shrink
                // to 57, the code "9", in a 32-bit unsigned. Clamped, it is 256, and a negative
                // code is 0, both outside the bytes 1 to 255.
                if (!codeCanBeStored(unsigned(std::clamp<int64_t>(*value, 0, 256)))) {
                    error = "the tile at " + cellName(x, y) + " (" + tileName(map, gid) +
                            ") has the code " + std::to_string(*value) +
                            ", which a map file cannot hold (the codes are bytes 1 to 255 but "
                            "for 10, 13 and 26): give the tile another code";
                    return false;
                }
                known = int(*value);
            }
            // The offset is applied cell by cell, and only to cells with a tile. With dx -2, tiles
            // in columns 0 and 1 stop the import, while empty cells there do not matter.
            int64_t column = x + dx, row = y + dy;
            if (column < 0 || row < 0 || column >= mapSize || row >= mapSize) {
                error = "the layer \"cells\" is offset so that its tile at " + cellName(x, y) +
                        " lies outside the world's 1000 x 1000 cells: change the layer's Offset";
                return false;
            }
            unsigned char code = static_cast<unsigned char>(known);
            if (!codeIsDrawn(code)) {
                Undrawn& list = undrawn[code];
                // The count goes on after three places are kept, so 500 such cells cost three
                // strings and firstFew still gets the full number.
                if (++list.count <= 3) {
                    list.places.push_back(cellName(column, row));
                }
            }
            // width + dx is one past the last column this map can fill: width 100 and dx 5 give
            // 105. The test above has to stay ahead of this call, because a column of 0 or more
            // proves that the sum is positive before the cast.
            put(world.rows, column, row, char(code),
                size_t(std::min<int64_t>(width + dx, mapSize)));
        }
    }
    // Starts only once all of this map's cells are placed, because the ground test below reads the
    // filled rows.
    for (const TileLayerInfo& layer : map.tileLayers) {
        if (&layer == cells || !anyTile(layer)) {
            continue;
        }
        if (!layer.visible) {
            imported.warnings.push_back("the layer \"" + layer.name +
                                        "\" is hidden: its tiles are left out, as notes");
            continue;
        }
        // Equal offsets are required because `dx` and `dy` were worked out from "cells"; only then
        // do they also give the world cell of a ground tile.
        bool ground = layer.name == terms::groundLayer && layer.offsetX == cells->offsetX &&
                      layer.offsetY == cells->offsetY;
        // `ground` is part of both loop conditions, so the search ends at the first tile that lies
        // over something other than an overlay code.
        for (int64_t y = 0; ground && y < map.height; ++y) {
            for (int64_t x = 0; ground && x < width; ++x) {
                ground = layer.gids[size_t(y * width + x)] == 0 ||
                         codeIsOverlay(codeAt(world.rows, x + dx, y + dy));
            }
        }
        if (!ground) {
            error = "the tile layer \"" + layer.name +
                    "\" shows tiles, but a world has one layer of cells, \"cells\": move them "
                    "there, hide the layer (a hidden layer is left out as notes), or delete it";
            return false;
        }
    }
    for (const std::string& name : map.imageLayers) {
        imported.warnings.push_back("the image layer \"" + name +
                                    "\" is left out: a world is made of cells and figures only");
    }
    for (const auto& [code, list] : undrawn) {
        imported.warnings.push_back(
            std::to_string(list.count) + " cells hold the code " + codeShown(code) +
            ", which the game draws as nothing (no picture): " + firstFew(list.places, list.count));
    }
    // In a row with nothing filled, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole row is erased. Zero bytes between filled cells stay and keep the later cells in their
    // columns. A further map's cells can grow the row again through put.
    for (std::string& row : world.rows) {
        row.erase(row.find_last_not_of('\0') + 1);
    }
    // Only empty rows at the bottom go. One between filled rows must stay, as a row's index is its
    // y.
    while (!world.rows.empty() && world.rows.back().empty()) {
        world.rows.pop_back();
    }
    return true;
}

// The kind a map property is about, when its name is exactly one that export writes:
// "kind K name" or "kind K number N" (N from 1 to 5), K written as a plain number.
std::optional<int> kindOfProperty(const std::string& name) {
    if (name.rfind("kind ", 0) != 0) {
        return std::nullopt;
    }
    // For "kind 3 number 2" the space is found at 6, so `digits` is "3" and `rest` is " number 2":
    // nine characters, the last of them the number's digit at index 8.
    size_t end = name.find(' ', 5);
    std::string digits = name.substr(5, end == std::string::npos ? std::string::npos : end - 5);
    int kind = -1;
    auto [stop, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), kind);
    // All of `digits` must be consumed, so "3x" fails, as do an empty string and a number too big
    // for int. "03" is refused too, since readKinds later looks properties up by the name with the
    // plain number.
    if (failure != std::errc() || stop != digits.data() + digits.size() || kind < 0 ||
        (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    std::string rest = end == std::string::npos ? "" : name.substr(end);
    bool known = rest == " name" || (rest.size() == 9 && rest.rfind(" number ", 0) == 0 &&
                                     rest[8] >= '1' && rest[8] <= '5');
    return known ? std::optional<int>(kind) : std::nullopt;
}

// Works in two passes: the first finds the highest kind named, the second builds a record for each
// kind up to it. If "kind 4 name" is the only one, five records are made, 0 to 3 with empty names
// and zero numbers, so that a record's place stays its kind's number.
bool readKinds(const MapInfo& map, ImportedWorld& imported, std::string& error) {
    WorldText& world = imported.text;
    int kinds = 0;
    for (const auto& [name, value] : map.properties.values) {
        std::optional<int> kind = kindOfProperty(name);
        if (!kind) {
            if (name.rfind("kind", 0) == 0) {
                imported.warnings.push_back(
                    "the map property \"" + name +
                    "\" is left out: a kind's properties are \"kind K name\" and \"kind K "
                    "number 1\" to \"kind K number 5\"");
            }
            continue;
        }
        // A well-formed name past the last slot stops the import, while a name that merely begins
        // with "kind" only gives a warning. This also bounds the second pass.
        if (*kind >= kindSlots) {
            error = "the map property \"" + name + "\" names kind " + std::to_string(*kind) +
                    "; a world has at most 11 kinds, 0 to 10: delete it";
            return false;
        }
        kinds = std::max(kinds, *kind + 1);
    }
    for (int k = 0; k < kinds; ++k) {
        KindRecord record;
        if (const std::string* name = map.properties.find(terms::kindName(k))) {
            std::optional<std::string> bytes = terms::nameFromText(*name);
            // The search runs on the converted bytes, so a line break written as \x0A is caught as
            // surely as a real one.
            bool fits =
                bytes && bytes->find_first_of(std::string("\n\r\x1A", 3)) == std::string::npos;
            if (!fits) {
                error = "the map property \"" + terms::kindName(k) +
                        "\" holds a character the kind file cannot: use Latin-1 characters, "
                        "and \\xHH for a byte that does not print, but not \\x0A, \\x0D or "
                        "\\x1A";
                return false;
            }
            record.name = *bytes;
        }
        for (int n = 0; n < 5; ++n) {
            std::string property = terms::kindNumber(k, n + 1);
            // A number that is not given counts as 0, but one that is given and not whole is an
            // error. The range is tested before the cast, so 2147483648 is refused instead of
            // changing its value.
            std::optional<int64_t> value = map.properties.find(property)
                                               ? wholeValue(map.properties, property)
                                               : std::optional<int64_t>(0);
            if (!value || *value < INT32_MIN || *value > INT32_MAX) {
                error =
                    "the map property \"" + property + "\" is not a whole number that fits 32 bits";
                return false;
            }
            record.stats[n] = int32_t(*value);
        }
        world.kinds.push_back(record);
    }
    return true;
}

// The pictures folder is a file property, or a string holding a path from the map's folder.
// Without one the world has no pictures of its own, which the game takes.
bool readPictures(const MapInfo& map, ImportedWorld& world, std::string& error) {
    // Needs the kinds to be read already, since their count decides which picture names are looked
    // for.
    const std::string* text = map.properties.find(terms::picturesProperty);
    if (!text || text->empty()) {
        world.warnings.push_back(
            "the map has no property \"pictures\" naming the folder of the world's pictures: "
            "the world is written without pictures");
        return true;
    }
    const std::string& type = map.properties.typeOf(terms::picturesProperty);
    fs::path folder;
    if (type == "file") {
        folder = map.properties.files.at(terms::picturesProperty);
    } else if (type == "string") {
        // worldFromMaps has by then made a file property of this string for any map that came from
        // a file, so this branch serves a map without files.
        fs::path home = map.filesRead.empty() ? fs::path() : map.filesRead.front().parent_path();
        folder = home / *text;
    } else {
        error = "the map property \"pictures\" is of type " + type +
                ": make it a file property naming the folder of the world's pictures";
        return false;
    }
    std::error_code failure;
    // Having no "pictures" property is only a warning, but naming a folder that cannot be found
    // stops the import.
    if (!fs::is_directory(folder, failure)) {
        error = "the pictures folder " + folder.string() + " is not there";
        return false;
    }
    world.picturesFolder = folder;
    // Only the world's own picture names are read, wherever the folder is, and only as BMP
    // files the game takes: a folder named by mistake gives up nothing else.
    for (const std::string& name : pictureNames(world.text.kinds.size())) {
        fs::path file = folder / name;
        // The status is that of the name itself, not of what a link leads to. A link that leads
        // nowhere therefore counts as present and goes on to pictureFileBytes, instead of being
        // passed over as a picture the world does not have.
        if (!fs::exists(fs::symlink_status(file, failure))) {
            continue;
        }
        std::string why;
        std::optional<std::string> bytes = pictureFileBytes(file, why);
        if (!bytes) {
            error = "cannot read the picture " + file.string() + ": " + why;
            return false;
        }
        world.pictures.push_back({name, *bytes});
        // Recorded so that importMap can refuse to replace a folder that holds one of its own
        // sources.
        world.filesRead.push_back(file);
    }
    return true;
}

// Changes ASCII letters only. Unlike std::tolower it does not depend on the locale and is defined
// for negative chars.
char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), lowerLetter);
    return text;
}

// Whether `path` is `folder` or lies in it, by what the names lead to.
bool liesIn(const fs::path& path, const fs::path& folder) {
    std::error_code failure;
    // The weak form resolves links and dots as far as the path exists and keeps the rest, so a
    // path that is not there yet can be compared too.
    fs::path real = fs::weakly_canonical(path, failure);
    fs::path inside = fs::weakly_canonical(folder, failure);
    if (failure) {
        return false;
    }
    // Compares whole path components, not characters: /w/data/map.txt lies in /w/data, but
    // /w/data2 does not. A path equal to the folder counts as lying in it.
    auto [end, rest] = std::mismatch(inside.begin(), inside.end(), real.begin(), real.end());
    return end == inside.end();
}

// The data folder an import writes, found as the game finds a world's; or, for a world still
// without one, where it goes: a folder that holds no data folder gets one, and a missing folder
// named data (any letter case) in an existing folder is made.
struct ImportTarget {
    fs::path dataFolder;
    bool exists = false;
};

// Only works out the target and creates nothing. `exists` tells importMap whether it will replace
// a folder or put a new one in place.
std::optional<ImportTarget> importTarget(const fs::path& named, std::string& error) {
    WorldLocation found = locateWorld(named);
    if (!found.dataFolder.empty()) {
        return ImportTarget{found.dataFolder, true};
    }
    std::error_code failure;
    fs::path absolute = fs::absolute(named, failure).lexically_normal();
    // A path that ends in a slash has an empty last name. Going to its parent drops the slash, so
    // that "world/data/" is still seen to end in "data".
    if (!absolute.has_filename()) {
        absolute = absolute.parent_path();
    }
    fs::file_status status = fs::symlink_status(absolute, failure);
    bool spellsData = lowered(absolute.filename().string()) == "data";
    // The status does not follow links, so a link to a folder without a world is not given a data
    // folder here. A folder that is itself named data gets none inside it either, and ends in the
    // error below.
    if (fs::is_directory(status) && !spellsData) {
        return ImportTarget{absolute / "data", false};
    }
    // Just the last folder may be missing: its parent has to exist, so a mistyped longer path is
    // refused.
    if (!fs::exists(status) && spellsData && fs::is_directory(absolute.parent_path(), failure)) {
        return ImportTarget{absolute, false};
    }
    error = "cannot import into " + named.string() + ": " + found.why +
            "; give the world's folder (the one that holds data/) or its data folder";
    return std::nullopt;
}

// A data folder may be replaced only when all it holds is a world's own files, in any letter
// case: whatever else is there is the world maker's, and stays.
bool replaceable(const fs::path& dataFolder, size_t kinds, std::string& error) {
    std::error_code failure;
    if (fs::is_symlink(dataFolder, failure)) {
        error = dataFolder.string() + " is a link to " +
                fs::read_symlink(dataFolder, failure).string() +
                "; import writes a folder of its own there and will not replace a link: "
                "import into the folder it leads to";
        return false;
    }
    // Names added here must be in lower case, since only the name found in the folder is lowered
    // before the comparison.
    std::vector<std::string> names = {"map.txt", "enemyloc.txt", "enemy.txt"};
    // Takes the picture names of all kind slots even when the new world has fewer kinds, so that
    // pictures left by a larger old world do not block the import.
    for (const std::string& name : pictureNames(std::max<size_t>(kinds, kindSlots))) {
        names.push_back(name);
    }
    for (fs::directory_iterator entry(dataFolder, failure), end; entry != end;
         entry.increment(failure)) {
        std::string name = entry->path().filename().string();
        bool own = std::find(names.begin(), names.end(), lowered(name)) != names.end();
        fs::file_status status = entry->symlink_status(failure);
        // The name alone is not enough: a folder called map.txt is refused, as it could hold
        // anything.
        if (!own || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
            error = dataFolder.string() + " holds " + name +
                    ", which is not one of a world's files; import replaces a data folder "
                    "only when it holds nothing else: move it out, or import into another "
                    "world";
            return false;
        }
    }
    // When the folder cannot be opened or the next entry cannot be read, the iterator becomes the
    // end iterator and the loop simply stops. Without this test, a folder read only in part would
    // pass as replaceable.
    if (failure) {
        error = "cannot read the folder " + dataFolder.string() + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace

// Cells are read map by map into one shared set of rows, while the properties are first joined, so
// that the kinds and the pictures are read once for the whole world. Any failure gives up the
// world built so far.
std::optional<ImportedWorld> worldFromMaps(const std::vector<MapInfo>& maps, std::string& error) {
    ImportedWorld world;
    MapInfo joined;  // the maps' properties, where they agree
    std::map<std::string, std::string> setBy;
    for (const MapInfo& map : maps) {
        std::string name = map.filesRead.empty() ? "" : map.filesRead.front().filename().string();
        if (!checkMapShape(map, error) || !readCells(map, world, error)) {
            // With a single map the message stands as it is; with several it has to say which one
            // is meant.
            if (maps.size() > 1) {
                error = "the map " + name + ": " + error;
            }
            return std::nullopt;
        }
        // A copy, because the pictures property is rewritten below and the caller's map must stay
        // as it was.
        Properties own = map.properties;
        // A string naming the pictures folder is a path from its own map's folder.
        if (own.find(terms::picturesProperty) && own.typeOf(terms::picturesProperty) == "string" &&
            !map.filesRead.empty()) {
            // Resolving the folder here lets maps in different folders agree: "pics" beside one
            // map and "../a/pics" from another can become the same path. The value and the type
            // are changed along with it, since all three are compared below.
            own.files[terms::picturesProperty] =
                map.filesRead.front().parent_path() / *own.find(terms::picturesProperty);
            own.values[terms::picturesProperty] =
                own.files[terms::picturesProperty].lexically_normal().string();
            own.types[terms::picturesProperty] = "file";
        }
        for (const auto& [property, value] : own.values) {
            auto file = own.files.find(property);
            if (const std::string* before = joined.properties.find(property)) {
                // Text and type must both match, so an int 1 and a string "1" are a conflict. File
                // properties must also lead to the same normalized path.
                bool same = *before == value &&
                            joined.properties.typeOf(property) == own.typeOf(property) &&
                            (file == own.files.end() ||
                             joined.properties.files[property].lexically_normal() ==
                                 file->second.lexically_normal());
                if (!same) {
                    error = "the maps " + setBy[property] + " and " + name +
                            " give the map property \"" + property +
                            "\" different values: make them the same, or delete it from one";
                    return std::nullopt;
                }
                continue;
            }
            joined.properties.values[property] = value;
            joined.properties.types[property] = own.typeOf(property);
            if (file != own.files.end()) {
                joined.properties.files[property] = file->second;
            }
            // Remembers which map gave the property first, so that a later conflict can name both
            // maps.
            setBy[property] = name;
        }
        if (joined.filesRead.empty()) {
            joined.filesRead = map.filesRead;
        }
    }
    // The joined map carries properties but no layers or objects, so readFigures is handed the
    // maps themselves, by pointers that stay good as long as `maps` does.
    std::vector<const MapInfo*> parts;
    for (const MapInfo& map : maps) {
        parts.push_back(&map);
    }
    // Kinds come first because readPictures uses their count. The chain stops at the first
    // failure, whose message is then the one reported.
    if (!readKinds(joined, world, error) || !readFigures(parts, world, error) ||
        !readPictures(joined, world, error)) {
        return std::nullopt;
    }
    return world;
}

// The list of one means that errors carry no map name in front.
std::optional<ImportedWorld> worldFromMap(const MapInfo& map, std::string& error) {
    return worldFromMaps({map}, error);
}

// Reads and checks everything first, then writes a new data folder under another name, and only
// then puts it in place. `warnings` and `notes` are touched only on success; `warnings` is
// overwritten, while `notes` is added to.
bool importMap(const fs::path& mapFile, const fs::path& folder, std::string& error,
               std::vector<std::string>* notes, std::vector<std::string>* warnings,
               std::vector<fs::path>* filesRead) {
    std::error_code failure;
    fs::path named = fs::absolute(folder, failure);
    cleanStaleScratch(named);
    cleanStaleScratch(named.lexically_normal().parent_path());
    cleanStaleScratch(fs::absolute(mapFile, failure).parent_path());  // a map a stopped export left
    // Filled step by step from here on, so that after a failure the caller still has the files
    // known up to that point, at least the map file.
    if (filesRead) {
        *filesRead = {fs::absolute(mapFile, failure)};
    }
    std::vector<MapInfo> maps;
    if (isWorldFile(mapFile)) {
        std::optional<std::vector<MapInfo>> placed = readWorldMaps(mapFile, error);
        if (!placed) {
            return false;
        }
        maps = std::move(*placed);
    } else {
        std::optional<MapInfo> map = readMap(mapFile, error);
        if (!map) {
            return false;
        }
        maps.push_back(std::move(*map));
    }
    std::vector<fs::path> mapFiles;
    for (const MapInfo& map : maps) {
        mapFiles.insert(mapFiles.end(), map.filesRead.begin(), map.filesRead.end());
    }
    if (filesRead) {
        filesRead->insert(filesRead->end(), mapFiles.begin(), mapFiles.end());
    }
    std::optional<ImportedWorld> world = worldFromMaps(maps, error);
    if (!world) {
        return false;
    }
    if (filesRead) {
        filesRead->insert(filesRead->end(), world->filesRead.begin(), world->filesRead.end());
    }
    std::optional<ImportTarget> target = importTarget(folder, error);
    if (!target) {
        return false;
    }
    const fs::path& data = target->dataFolder;
    // The target was judged to have no data folder, so whatever already has that name is something
    // else, such as a plain file or a dead link, and must not be overwritten.
    if (!target->exists && fs::exists(fs::symlink_status(data, failure))) {
        error = "cannot import into " + data.string() +
                ": it is there and is not a folder; move it, or import into another world";
        return false;
    }
    // Matters only for an existing folder, which is about to be replaced: a source inside it would
    // be lost with the old contents.
    if (target->exists) {
        std::vector<fs::path> read = mapFiles;
        read.insert(read.end(), world->filesRead.begin(), world->filesRead.end());
        // The folder is added as well as the files read from it, so that a pictures folder inside
        // the data folder is refused even when none of its files were taken.
        read.push_back(world->picturesFolder);
        for (const fs::path& file : read) {
            if (liesIn(file, data)) {
                error = "cannot import into " + data.string() + ": it holds " + file.string() +
                        ", which this import reads; import into another world";
                return false;
            }
        }
        if (!replaceable(data, world->text.kinds.size(), error)) {
            return false;
        }
    }
    // Nothing has been written for the new world until here. Building beside the old folder means
    // that a failed write leaves the world's present data as it was.
    fs::path building = scratchBeside(data);
    if (!makeNewFolder(building, error)) {
        return false;
    }
    // A half-written folder is removed at once, and the old data folder has not been touched yet.
    if (!writeDataFolder(world->text, world->pictures, building, error)) {
        removeScratch(building);
        return false;
    }
    if (!putInPlace(building, data, error)) {
        return false;
    }
    if (warnings) {
        *warnings = world->warnings;
    }
    if (notes) {
        // Resolved through links, as liesIn does with both its paths, so that a map opened through
        // a link is judged by the folder it really lies in.
        fs::path home = fs::weakly_canonical(fs::absolute(mapFile), failure).parent_path();
        std::vector<fs::path> read = mapFiles;
        read.insert(read.end(), world->filesRead.begin(), world->filesRead.end());
        for (const fs::path& file : read) {
            if (!liesIn(file, home)) {
                notes->push_back("read " + file.string() + ", which lies outside the map's folder");
            }
        }
    }
    return true;
}
