// Reading a Tiled world file with nlohmann::json, and placing its maps.
#include "world_file.h"

#include "map_reader_parts.h"
#include "regular_file.h"
#include "world/view.h"
#include "world/world.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A world file lists a few maps by name: far less than this.
constexpr uint64_t worldFileLimit = uint64_t(1) << 20;
// Each map is compared with all those before it, so 1000 maps cost at most 499,500 overlap checks.
constexpr size_t mapsLimit = 1000;

// Gives the parsed root only when it is an object whose "maps" is a list. Every other outcome is
// the same empty result: the reason in `why` is dropped, and readWorldMaps words its own.
std::optional<json> worldJson(const fs::path& file) {
    std::string why;
    std::optional<std::string> text = readRegularFile(file, worldFileLimit, why);
    if (!text || reader::looksLikeXml(*text)) {
        return std::nullopt;
    }
    try {
        json root = reader::parseJson(*text);
        // A root that is not an object has no keys to look up, so end() stands for "not found" in
        // both cases.
        auto maps = root.is_object() ? root.find("maps") : root.end();
        if (maps != root.end() && maps->is_array()) {
            return root;
        }
    } catch (const reader::Refusal&) {
    }
    return std::nullopt;
}

// The edges are half open: a map 30 cells wide at column 0 has left 0 and right 30, and its last
// column is 29.
struct Placed {
    std::string name;
    int64_t left, top, right, bottom;  // cells, right and bottom past the last
};

}  // namespace

// This reads and parses the whole file, and readWorldMaps does so again.
bool isWorldFile(const fs::path& file) { return worldJson(file).has_value(); }

std::optional<std::vector<MapInfo>> readWorldMaps(const fs::path& file, std::string& error) {
    std::optional<json> root = worldJson(file);
    if (!root) {
        error = file.string() + " is not a readable Tiled world";
        return std::nullopt;
    }
    // The key alone is enough to refuse, even with a filled "maps" beside it, since maps found
    // only by pattern would otherwise be left out unnoticed.
    if (root->contains("patterns")) {
        error = "the world " + file.string() +
                " finds its maps by patterns; a world to import lists each map by name: list "
                "them under \"maps\"";
        return std::nullopt;
    }
    // worldJson has already made sure that "maps" is there and is a list.
    const json& list = (*root)["maps"];
    if (list.empty() || list.size() > mapsLimit) {
        error = "the world " + file.string() + " lists " + std::to_string(list.size()) +
                " maps; import takes 1 to " + std::to_string(mapsLimit);
        return std::nullopt;
    }
    std::vector<MapInfo> maps;
    std::vector<Placed> placed;
    for (const json& entry : list) {
        auto name = entry.is_object() ? entry.find("fileName") : entry.end();
        if (name == entry.end() || !name->is_string()) {
            error = "the world " + file.string() + " lists a map without a \"fileName\"";
            return std::nullopt;
        }
        std::string mapName = name->get<std::string>();
        auto x = entry.find("x"), y = entry.find("y");
        // A number written with a fraction, such as 64.0, is not an integer to the JSON library
        // and is refused like a missing one.
        bool whole = x != entry.end() && y != entry.end() && x->is_number_integer() &&
                     y->is_number_integer();
        int64_t px = whole ? x->get<int64_t>() : 0, py = whole ? y->get<int64_t>() : 0;
        // 64 is cell 2 and passes, 48 is refused. -64 passes here as well, since its remainder is
        // 0, and is turned away by the range check below.
        if (!whole || px % cellPixels != 0 || py % cellPixels != 0) {
            error = "the map " + mapName + " of the world " + file.string() +
                    " is not placed on whole cells: move it in the World view so that its place "
                    "is a multiple of 32 pixels";
            return std::nullopt;
        }
        // The name is taken relative to the world file's folder, not the working folder. On
        // failure readMap's own `error` goes to the caller.
        std::optional<MapInfo> map = readMap(file.parent_path() / mapName, error);
        if (!map) {
            return std::nullopt;
        }
        // The size comes from the map just read, not from the world file's entry. With x 320 and a
        // width of 20, the map has left 10 and right 30.
        Placed here{mapName, px / cellPixels, py / cellPixels, px / cellPixels + map->width,
                    py / cellPixels + map->height};
        // Right and bottom are one past the last cell, so a map that ends exactly at mapSize still
        // fits.
        if (here.left < 0 || here.top < 0 || here.right > mapSize || here.bottom > mapSize) {
            error = "the map " + mapName + " of the world " + file.string() +
                    " lies outside the world's 1000 x 1000 cells (it covers columns " +
                    std::to_string(here.left) + " to " + std::to_string(here.right - 1) +
                    ", rows " + std::to_string(here.top) + " to " +
                    std::to_string(here.bottom - 1) + "): move it";
            return std::nullopt;
        }
        // Two maps share a cell only if they overlap in both directions. The strict comparisons
        // let neighbours touch: right 30 beside left 30 is no overlap.
        for (const Placed& other : placed) {
            if (here.left < other.right && other.left < here.right && here.top < other.bottom &&
                other.top < here.bottom) {
                error = "the maps " + other.name + " and " + mapName + " of the world " +
                        file.string() + " overlap: move one so that no cell lies in both";
                return std::nullopt;
            }
        }
        placed.push_back(here);
        // The place is added to the offset a layer or object already has, and stays in pixels,
        // unlike the cells in `here`.
        for (TileLayerInfo& layer : map->tileLayers) {
            layer.offsetX += double(px);
            layer.offsetY += double(py);
        }
        for (ObjectInfo& object : map->objects) {
            object.offsetX += double(px);
            object.offsetY += double(py);
        }
        // The world file counts among the files each map was read from, since the map's place
        // comes from it.
        map->filesRead.push_back(file);
        maps.push_back(std::move(*map));
    }
    return maps;
}
