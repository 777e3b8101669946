// The rules by which a Tiled map becomes a world: which layer holds the cells, which tile is
// which code, which cell an object stands on, and what a world cannot hold.
#include "map_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "map_terms.h"
#include "replacement.h"
#include "world/view.h"
#include "world/world.h"
#include "world/world_location.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t flipFlags = 0xF0000000;  // horizontal, vertical, diagonal, hexagonal turn

std::optional<int64_t> integer(const std::string& text) {
    int64_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

const TilesetInfo* tilesetOf(const MapInfo& map, uint32_t gid) {
    const TilesetInfo* owner = nullptr;
    for (const TilesetInfo& tileset : map.tilesets) {
        if (tileset.firstGid <= gid && (!owner || tileset.firstGid > owner->firstGid)) {
            owner = &tileset;
        }
    }
    return owner;
}

const Properties* tilePropertiesOf(const MapInfo& map, uint32_t gid) {
    const TilesetInfo* tileset = tilesetOf(map, gid);
    if (!tileset) {
        return nullptr;
    }
    auto tile = tileset->tiles.find(gid - tileset->firstGid);
    return tile == tileset->tiles.end() ? nullptr : &tile->second;
}

// An object's property, or else the one its tile gives it, as Tiled itself shows it.
const std::string* objectProperty(const MapInfo& map, const ObjectInfo& object,
                                  const std::string& name) {
    if (const std::string* own = object.properties.find(name)) {
        return own;
    }
    if (object.gid) {
        if (const Properties* tile = tilePropertiesOf(map, *object.gid & ~flipFlags)) {
            return tile->find(name);
        }
    }
    return nullptr;
}

std::string cellName(size_t x, size_t y) {
    return "column " + std::to_string(x) + ", row " + std::to_string(y);
}

std::string objectName(const ObjectInfo& object) {
    std::string name = "object " + std::to_string(object.id);
    if (!object.name.empty()) {
        name += " (\"" + object.name + "\")";
    }
    return name;
}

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

bool readCells(const MapInfo& map, WorldText& world, std::string& error) {
    const TileLayerInfo* cells = nullptr;
    for (const TileLayerInfo& layer : map.tileLayers) {
        if (layer.name == terms::cellsLayer) {
            if (cells) {
                error = "the map has two tile layers named \"cells\": rename or merge one";
                return false;
            }
            cells = &layer;
        }
    }
    if (!cells) {
        error = "the map has no tile layer named \"cells\", which holds the world's map codes";
        return false;
    }
    // The code of each gid, worked out once: 0 not yet known, -1 none.
    // Kept by gid rather than indexed by it: a gid is any 28-bit number a file holds.
    std::map<uint32_t, int> codeOfGid;
    size_t width = size_t(map.width);
    for (size_t y = 0; y < size_t(map.height); ++y) {
        std::string row(width, '\0');
        for (size_t x = 0; x < width; ++x) {
            uint32_t gid = cells->gids[y * width + x];
            if (gid == 0) {
                continue;
            }
            if (gid & flipFlags) {
                error = "the tile at " + cellName(x, y) +
                        " is flipped or rotated, which a map code cannot be: place it again "
                        "unflipped";
                return false;
            }
            if (codeOfGid[gid] == 0) {
                const Properties* tile = tilePropertiesOf(map, gid);
                const std::string* code = tile ? tile->find(terms::codeProperty) : nullptr;
                std::optional<int64_t> value = code ? integer(*code) : std::nullopt;
                if (!value) {
                    error = "the tile at " + cellName(x, y) +
                            " has no \"code\" property, so it stands for no map code: use a "
                            "tile of the \"codes\" tileset";
                    return false;
                }
                if (!codeCanBeStored(unsigned(std::clamp<int64_t>(*value, 0, 256)))) {
                    error = "the tile at " + cellName(x, y) + " has the code " +
                            std::to_string(*value) +
                            ", which a map file cannot hold (the codes are bytes 1 to 255 but "
                            "for 10, 13 and 26): give the tile another code";
                    return false;
                }
                codeOfGid[gid] = int(*value);
            }
            row[x] = char(codeOfGid[gid]);
        }
        row.erase(row.find_last_not_of('\0') + 1);
        world.rows.push_back(std::move(row));
    }
    while (!world.rows.empty() && world.rows.back().empty()) {
        world.rows.pop_back();
    }
    return true;
}

// The cell under an object's anchor: Tiled puts a tile object's anchor at its bottom-left
// corner in an orthogonal map (unless its tileset says otherwise), any other object's at its
// top-left. The cell is the one that holds the pixel inside that corner.
bool cellOf(const MapInfo& map, const ObjectInfo& object, int32_t& x, int32_t& y,
            std::string& error) {
    bool bottom = false;
    if (object.gid) {
        const TilesetInfo* tileset = tilesetOf(map, *object.gid & ~flipFlags);
        std::string alignment = tileset ? tileset->objectAlignment : "";
        if (alignment.empty() || alignment == "unspecified" || alignment == "bottomleft") {
            bottom = true;
        } else if (alignment != "topleft") {
            error = "the tileset \"" + (tileset ? tileset->name : "") +
                    "\" aligns its tile objects \"" + alignment +
                    "\": set its Object Alignment to Bottom Left or Top Left";
            return false;
        }
    }
    double column = std::floor(object.x / cellPixels);
    double row = bottom ? std::ceil(object.y / cellPixels) - 1 : std::floor(object.y / cellPixels);
    if (!(std::fabs(column) <= INT32_MAX && std::fabs(row) <= INT32_MAX)) {
        error = objectName(object) + " lies too far out for a world: move it nearer the map";
        return false;
    }
    x = int32_t(column);
    y = int32_t(row);
    return true;
}

bool readFigures(const MapInfo& map, WorldText& world, std::string& error) {
    int starts = 0;
    for (const ObjectInfo& object : map.objects) {
        const std::string* ownRole = object.type.empty() ? nullptr : &object.type;
        const std::string* role =
            ownRole ? ownRole : objectProperty(map, object, terms::roleProperty);
        std::string what = role ? *role : "";
        int32_t x = 0, y = 0;
        if (what == terms::startRole) {
            if (++starts > 1) {
                error = "the map has more than one start point (" + objectName(object) +
                        " is another): delete all but one";
                return false;
            }
            if (!cellOf(map, object, x, y, error)) {
                return false;
            }
            world.spawnX = x;
            world.spawnY = y;
        } else if (what == terms::enemyRole) {
            if (world.enemies.size() == size_t(enemySlots)) {
                error = "the map has more than 1000 enemies, the most a world holds: delete some";
                return false;
            }
            const std::string* kind = objectProperty(map, object, terms::kindProperty);
            std::optional<int64_t> value = kind ? integer(*kind) : std::nullopt;
            if (!value || *value < -128 || *value > 127) {
                error = objectName(object) +
                        " is an enemy without a kind from -128 to 127: give it an int property "
                        "\"kind\"";
                return false;
            }
            if (!cellOf(map, object, x, y, error)) {
                return false;
            }
            world.enemies.push_back({x, y, int8_t(*value)});
        } else {
            error = objectName(object) +
                    " is neither the start point nor an enemy: set its Type to \"start\" or "
                    "\"enemy\", or delete it";
            return false;
        }
    }
    if (starts == 0) {
        error =
            "the map has no start point: place an object of Type \"start\" (the player "
            "figure of the \"figures\" tileset)";
        return false;
    }
    return true;
}

bool readKinds(const MapInfo& map, WorldText& world, std::string& error) {
    int kinds = 0;
    for (const auto& [name, value] : map.properties.values) {
        int kind = -1;
        if (name.rfind("kind ", 0) == 0) {
            std::from_chars(name.data() + 5, name.data() + name.size(), kind);
        }
        if (kind >= kindSlots) {
            error = "the map property \"" + name + "\" names kind " + std::to_string(kind) +
                    "; a world has at most 11 kinds, 0 to 10: delete it";
            return false;
        }
        kinds = std::max(kinds, kind + 1);
    }
    for (int k = 0; k < kinds; ++k) {
        KindRecord record;
        if (const std::string* name = map.properties.find(terms::kindName(k))) {
            std::optional<std::string> bytes = terms::nameFromText(*name);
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
            const std::string* text = map.properties.find(property);
            std::optional<int64_t> value = text ? integer(*text) : std::optional<int64_t>(0);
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

bool readPictures(const MapInfo& map, size_t kinds, ImportedWorld& world, std::string& error) {
    auto folder = map.properties.files.find(terms::picturesProperty);
    if (folder == map.properties.files.end()) {
        error =
            "the map has no file property \"pictures\" naming the folder of the world's "
            "pictures";
        return false;
    }
    std::error_code failure;
    if (!fs::is_directory(folder->second, failure)) {
        error = "the pictures folder " + folder->second.string() + " is not there";
        return false;
    }
    world.picturesFolder = folder->second;
    // Only the world's own picture names are read, wherever the folder is, and only as BMP
    // files the game takes: a folder named by mistake gives up nothing else.
    for (const std::string& name : pictureNames(kinds)) {
        fs::path file = folder->second / name;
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
        world.filesRead.push_back(file);
    }
    return true;
}

char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), lowerLetter);
    return text;
}

// Whether `path` is `folder` or lies in it, by what the names lead to.
bool liesIn(const fs::path& path, const fs::path& folder) {
    std::error_code failure;
    fs::path real = fs::weakly_canonical(path, failure);
    fs::path inside = fs::weakly_canonical(folder, failure);
    if (failure) {
        return false;
    }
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

std::optional<ImportTarget> importTarget(const fs::path& named, std::string& error) {
    WorldLocation found = locateWorld(named);
    if (!found.dataFolder.empty()) {
        return ImportTarget{found.dataFolder, true};
    }
    std::error_code failure;
    fs::path absolute = fs::absolute(named, failure).lexically_normal();
    if (!absolute.has_filename()) {
        absolute = absolute.parent_path();
    }
    fs::file_status status = fs::symlink_status(absolute, failure);
    bool spellsData = lowered(absolute.filename().string()) == "data";
    if (fs::is_directory(status) && !spellsData) {
        return ImportTarget{absolute / "data", false};
    }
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
    std::vector<std::string> names = {"map.txt", "enemyloc.txt", "enemy.txt"};
    for (const std::string& name : pictureNames(std::max<size_t>(kinds, kindSlots))) {
        names.push_back(name);
    }
    for (fs::directory_iterator entry(dataFolder, failure), end; entry != end;
         entry.increment(failure)) {
        std::string name = entry->path().filename().string();
        bool own = std::find(names.begin(), names.end(), lowered(name)) != names.end();
        fs::file_status status = entry->symlink_status(failure);
        if (!own || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
            error = dataFolder.string() + " holds " + name +
                    ", which is not one of a world's files; import replaces a data folder "
                    "only when it holds nothing else: move it out, or import into another "
                    "world";
            return false;
        }
    }
    if (failure) {
        error = "cannot read the folder " + dataFolder.string() + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace

std::optional<ImportedWorld> worldFromMap(const MapInfo& map, std::string& error) {
    ImportedWorld world;
    if (!checkMapShape(map, error) || !readCells(map, world.text, error) ||
        !readFigures(map, world.text, error) || !readKinds(map, world.text, error) ||
        !readPictures(map, world.text.kinds.size(), world, error)) {
        return std::nullopt;
    }
    return world;
}

bool importMap(const fs::path& mapFile, const fs::path& folder, std::string& error,
               std::vector<std::string>* notes, std::vector<fs::path>* filesRead) {
    std::error_code failure;
    fs::path named = fs::absolute(folder, failure);
    cleanStaleScratch(named);
    cleanStaleScratch(named.lexically_normal().parent_path());
    cleanStaleScratch(fs::absolute(mapFile, failure).parent_path());  // a map a stopped export left
    if (filesRead) {
        *filesRead = {fs::absolute(mapFile, failure)};
    }
    std::optional<MapInfo> map = readMap(mapFile, error);
    if (!map) {
        return false;
    }
    if (filesRead) {
        filesRead->insert(filesRead->end(), map->filesRead.begin(), map->filesRead.end());
    }
    std::optional<ImportedWorld> world = worldFromMap(*map, error);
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
    if (!target->exists && fs::exists(fs::symlink_status(data, failure))) {
        error = "cannot import into " + data.string() +
                ": it is there and is not a folder; move it, or import into another world";
        return false;
    }
    if (target->exists) {
        std::vector<fs::path> read = map->filesRead;
        read.insert(read.end(), world->filesRead.begin(), world->filesRead.end());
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
    fs::path building = scratchBeside(data);
    if (!makeNewFolder(building, error)) {
        return false;
    }
    if (!writeDataFolder(world->text, world->pictures, building, error)) {
        removeScratch(building);
        return false;
    }
    if (!putInPlace(building, data, error)) {
        return false;
    }
    if (notes) {
        fs::path home = fs::weakly_canonical(fs::absolute(mapFile), failure).parent_path();
        std::vector<fs::path> read = map->filesRead;
        read.insert(read.end(), world->filesRead.begin(), world->filesRead.end());
        for (const fs::path& file : read) {
            if (!liesIn(file, home)) {
                notes->push_back("read " + file.string() + ", which lies outside the map's folder");
            }
        }
    }
    return true;
}
