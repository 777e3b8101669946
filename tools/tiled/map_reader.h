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
};

struct TileLayerInfo {
    std::string name;
    // width x height, row after row, flip flags kept; empty unless the map is finite and at
    // most 1000 x 1000
    std::vector<uint32_t> gids;
};

struct ObjectInfo {
    int id = 0;
    std::string name;
    std::string type;
    double x = 0;
    double y = 0;
    std::optional<uint32_t> gid;  // tile objects only
    Properties properties;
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
    std::vector<std::filesystem::path> filesRead;  // the map's own file, then its tilesets'
};

// Reads a .tmx or a .json map (told apart by their first character), with external tilesets
// from their own files. Empty on failure, with `error` saying what could not be read.
std::optional<MapInfo> readMap(const std::filesystem::path& file, std::string& error);
// The same from the map's text in memory, as if read from `file` (tilesets and file properties
// are found from its folder), for fuzzers and tests.
std::optional<MapInfo> readMapText(const std::string& text, const std::filesystem::path& file,
                                   std::string& error);
