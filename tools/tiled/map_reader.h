// Reading a Tiled map, in TMX or in Tiled's JSON form, into the few things a world is made of:
// its size and grid, its properties, its tilesets, tile layers and objects. What the values
// mean for a world is map_import's business.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Properties by name; values as text ("12", "true", a path as written, relative to its file).
struct Properties {
    std::map<std::string, std::string> values;
    std::map<std::string, std::filesystem::path> files;  // file properties, made absolute
    // Tiled's type of each: "string", "int", "float", "bool", "file", "object", "color", ...
    std::map<std::string, std::string> types;

    const std::string& typeOf(const std::string& name) const {
        static const std::string string = "string";
        auto found = types.find(name);
        return found == types.end() ? string : found->second;
    }

    const std::string* find(const std::string& name) const {
        auto found = values.find(name);
        return found == values.end() ? nullptr : &found->second;
    }
};

struct TilesetInfo {
    uint32_t firstGid = 1;
    uint32_t tileCount = 0;
    std::string name;
    std::string objectAlignment;  // as Tiled writes it; empty for unspecified
    std::map<uint32_t, Properties> tiles;
    std::map<uint32_t, std::string> tileTypes;  // a tile's class, which its tile objects take
    std::filesystem::path source;               // its own file, made canonical; empty if embedded
};

struct TileLayerInfo {
    std::string name;
    bool visible = true;  // false when it or a group holding it is hidden
    double offsetX = 0;   // its offset and its groups', in pixels
    double offsetY = 0;
    // width x height, row after row, flip flags kept; empty unless the map is finite and at
    // most 1000 x 1000
    std::vector<uint32_t> gids;
};

// An object as Tiled shows it: a template's fields under the object's own.
struct ObjectInfo {
    int id = 0;
    std::string name;
    std::string type;
    double x = 0;
    double y = 0;
    double rotation = 0;          // degrees, clockwise about its anchor
    bool visible = true;          // its own flag
    std::optional<uint32_t> gid;  // tile objects only
    Properties properties;
    std::string layer;         // the object layer that holds it
    bool layerVisible = true;  // false when that layer or a group holding it is hidden
    double offsetX = 0;        // the layer's offset and its groups', in pixels
    double offsetY = 0;
};

struct MapInfo {
    std::string orientation;
    int64_t width = 0;
    int64_t height = 0;
    int64_t tileWidth = 0;
    int64_t tileHeight = 0;
    bool infinite = false;
    Properties properties;
    std::vector<TilesetInfo> tilesets;
    std::vector<TileLayerInfo> tileLayers;         // group layers flattened, in file order
    std::vector<ObjectInfo> objects;               // every object layer, in file order
    std::vector<std::string> imageLayers;          // the visible ones, which a world cannot hold
    std::vector<std::filesystem::path> filesRead;  // the map's own file, then its tilesets'
};

// Reads a .tmx or a .json map (told apart by their first character), with external tilesets
// from their own files. Empty on failure, with `error` saying what could not be read.
std::optional<MapInfo> readMap(const std::filesystem::path& file, std::string& error);
// The same from the map's text in memory, as if read from `file` (tilesets and file properties
// are found from its folder), for fuzzers and tests.
std::optional<MapInfo> readMapText(const std::string& text, const std::filesystem::path& file,
                                   std::string& error);
