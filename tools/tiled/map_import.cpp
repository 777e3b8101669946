// The rules by which a Tiled map becomes a world: which layer holds the cells, which tile is
// which code, which cell an object stands on, and what a world cannot hold.
#include "map_import.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "map_terms.h"
#include "world/view.h"
#include "world/world.h"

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
    std::vector<int> codeOfGid;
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
            if (gid >= codeOfGid.size()) {
                codeOfGid.resize(gid + 1, 0);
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

bool readPictures(const MapInfo& map, size_t kinds, std::vector<PictureFile>& pictures,
                  std::string& error) {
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
    for (const std::string& name : pictureNames(kinds)) {
        fs::path file = folder->second / name;
        if (!fs::exists(file, failure)) {
            continue;
        }
        std::optional<std::string> bytes = readWholeFile(file);
        if (!bytes) {
            error = "cannot read the picture " + file.string();
            return false;
        }
        pictures.push_back({name, *bytes});
    }
    return true;
}

fs::path siblingOf(const fs::path& folder, const char* what) {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = ".";
    name += folder.filename().string();
    name += '.';
    name += what;
    name += '-';
    name += std::to_string(stamp);
    return folder.parent_path() / name;
}

}  // namespace

std::optional<ImportedWorld> worldFromMap(const MapInfo& map, std::string& error) {
    ImportedWorld world;
    if (!checkMapShape(map, error) || !readCells(map, world.text, error) ||
        !readFigures(map, world.text, error) || !readKinds(map, world.text, error) ||
        !readPictures(map, world.text.kinds.size(), world.pictures, error)) {
        return std::nullopt;
    }
    return world;
}

bool importMap(const fs::path& mapFile, const fs::path& folder, std::string& error) {
    std::optional<MapInfo> map = readMap(mapFile, error);
    if (!map) {
        return false;
    }
    std::optional<ImportedWorld> world = worldFromMap(*map, error);
    if (!world) {
        return false;
    }
    fs::path target = fs::absolute(folder);
    std::error_code failure;
    if (fs::exists(target, failure) && !fs::is_directory(target, failure)) {
        error = target.string() + " is a file, not a folder";
        return false;
    }
    fs::path building = siblingOf(target, "new");
    if (!fs::create_directories(building, failure)) {
        error = "cannot make the folder " + building.string() + ": " + failure.message();
        return false;
    }
    if (!writeDataFolder(world->text, world->pictures, building, error)) {
        fs::remove_all(building, failure);
        return false;
    }
    fs::path previous;
    if (fs::exists(target, failure)) {
        previous = siblingOf(target, "old");
        fs::rename(target, previous, failure);
        if (failure) {
            error = "cannot move the old " + target.string() + " aside: " + failure.message();
            fs::remove_all(building, failure);
            return false;
        }
    }
    fs::rename(building, target, failure);
    if (failure) {
        error = "cannot put the new folder in place: " + failure.message();
        if (!previous.empty()) {
            fs::rename(previous, target, failure);
        }
        fs::remove_all(building, failure);
        return false;
    }
    if (!previous.empty()) {
        fs::remove_all(previous, failure);
    }
    return true;
}
