// Object templates (.tx files, in TMX or JSON form): an object placed from one shows the
// template's fields wherever it has none of its own, as Tiled shows it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "map_reader_parts.h"

class Templates {
public:
    explicit Templates(MapInfo& map) : map_(map) {}

    // The fields of the template in `file`, its tile number turned into one of the map's:
    // the template's tileset is the map's own when it is the same file, else it joins the
    // map's tilesets. Throws a reader::Refusal when the template cannot be read.
    const reader::ObjectFields& fields(const std::filesystem::path& file);

private:
    uint32_t mapGid(const TilesetInfo& tileset, uint32_t gid);

    MapInfo& map_;
    std::map<std::filesystem::path, reader::ObjectFields> read_;
};

// The object's own fields over its template's.
reader::ObjectFields overTemplate(const reader::ObjectFields& own,
                                  const reader::ObjectFields& from);
