// What the import's rules share: finding a tile's tileset and properties, naming cells,
// objects and tiles in messages, and listing the first few places a warning is about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map_reader.h"

namespace import {

constexpr uint32_t flipFlags = 0xF0000000;  // horizontal, vertical, diagonal, hexagonal turn

const TilesetInfo* tilesetOf(const MapInfo& map, uint32_t gid);
const Properties* tilePropertiesOf(const MapInfo& map, uint32_t gid);
const std::string* tileTypeOf(const MapInfo& map, uint32_t gid);
// "tile 3 of the tileset "land"", for a gid without its flip flags.
std::string tileName(const MapInfo& map, uint32_t gid);
std::string cellName(int64_t x, int64_t y);
std::string objectName(const ObjectInfo& object);
// "a, b, c and 4 more": the first few of a list that may be long.
std::string firstFew(const std::vector<std::string>& items, size_t total);

// A whole number as Tiled stores one: an int, a float with nothing after the point, or a
// string that holds a whole number. Nothing for any other value or type.
std::optional<int64_t> wholeValue(const Properties& properties, const std::string& name);

// A layer's offset in pixels as whole cells, or nothing when it is not a whole number of cells.
std::optional<int64_t> offsetCells(double pixels);

}  // namespace import

struct ImportedWorld;
// The start point and the enemies, from the objects that are figures; the other objects are
// left out with a warning. Needs the kinds read first. The maps of a Tiled world in turn.
bool readFigures(const std::vector<const MapInfo*>& maps, ImportedWorld& world, std::string& error);
