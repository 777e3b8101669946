// Reading object templates with pugixml and nlohmann::json, and putting their tiles among the
// map's tilesets.
#include "map_templates.h"

#include <algorithm>

#include "regular_file.h"

namespace fs = std::filesystem;
using nlohmann::json;
using reader::ObjectFields;
using reader::Refusal;

namespace {

// A template holds one object and at most one tileset: a few KiB.
constexpr uint64_t templateFileLimit = uint64_t(1) << 20;
// The top four bits of a tile number are flags, kept apart from the number itself: 0x80000005 is
// tile number 5 with one flag set.
constexpr uint32_t flipFlags = 0xF0000000;

// The first tile number after every tileset the map has, where another tileset can start.
uint32_t nextFirstGid(const MapInfo& map) {
    // Summed in 64 bits, since a first number near the 32-bit limit plus a tile count would wrap.
    // A map with no tilesets gives 1.
    uint64_t next = 1;
    for (const TilesetInfo& tileset : map.tilesets) {
        uint64_t end = uint64_t(tileset.firstGid) + tileset.tileCount;
        if (!tileset.tiles.empty()) {
            // A tileset can list tiles numbered beyond its count: with first number 1, count 4 and
            // a last tile 9, the end is 11 and not 5.
            end = std::max(end, uint64_t(tileset.firstGid) + tileset.tiles.rbegin()->first + 1);
        }
        next = std::max(next, end);
    }
    return uint32_t(std::min<uint64_t>(next, flipFlags - 1));
}

}  // namespace

// Carries a tile number from the template's numbering into the map's. With the template's tileset
// starting at 1 and the map's own at 101, 0x80000003 is split into the flag 0x80000000 and tile 2,
// and comes back as 0x80000067 (103 with its flag).
uint32_t Templates::mapGid(const TilesetInfo& tileset, uint32_t gid) {
    uint32_t flags = gid & flipFlags;
    uint32_t tile = (gid & ~flipFlags) - tileset.firstGid;
    for (const TilesetInfo& own : map_.tilesets) {
        // A tileset with an empty source matches none of the map's, so it is appended below.
        if (!tileset.source.empty() && own.source == tileset.source) {
            return (own.firstGid + tile) | flags;
        }
    }
    // The copy gets its new first number before it joins the map, so a later template with the
    // same source finds it above and reuses its numbers.
    TilesetInfo joined = tileset;
    joined.firstGid = nextFirstGid(map_);
    map_.tilesets.push_back(joined);
    return (joined.firstGid + tile) | flags;
}

// Each template is parsed once and kept by its canonical path, so many objects placed from it add
// its tileset only once. A refusal leaves nothing in `read_`, so the next call tries the file
// again. The reference stays valid while more templates are read, as a std::map does not move its
// elements.
const ObjectFields& Templates::fields(const fs::path& file) {
    std::error_code failure;
    fs::path key = fs::weakly_canonical(file, failure);
    if (auto found = read_.find(key); found != read_.end()) {
        return found->second;
    }
    // Listed before it is read, so a template that cannot be read is on the list too.
    map_.filesRead.push_back(file);
    std::string why;
    std::optional<std::string> text = readRegularFile(file, templateFileLimit, why);
    if (!text) {
        throw Refusal{"cannot read the template " + file.string() + ": " + why};
    }
    // Relative paths inside a template start from the template's own folder, not the map's.
    fs::path folder = file.parent_path();
    ObjectFields fields;
    std::optional<TilesetInfo> tileset;
    std::string error;
    if (reader::looksLikeXml(*text)) {
        pugi::xml_document document;
        pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size());
        pugi::xml_node root = document.child("template");
        if (!parsed || !root.child("object")) {
            throw Refusal{file.string() + " is not a readable object template"};
        }
        fields = reader::xmlObjectFields(root.child("object"), folder);
        if (pugi::xml_node node = root.child("tileset")) {
            uint32_t firstGid = uint32_t(node.attribute("firstgid").as_uint(1));
            if (pugi::xml_attribute source = node.attribute("source")) {
                tileset = reader::externalTileset(folder / source.value(), firstGid, map_.filesRead,
                                                  error);
            } else {
                tileset.emplace();
                tileset->firstGid = firstGid;
                reader::readXmlTileset(node, *tileset, folder);
            }
        }
    } else {
        json root = reader::parseJson(*text);
        // Only an object is searched; the checks below run in an order that never dereferences the
        // end iterator.
        auto object = root.is_object() ? root.find("object") : root.end();
        if (root.is_discarded() || !root.is_object() || object == root.end() ||
            !object->is_object()) {
            throw Refusal{file.string() + " is not a readable object template"};
        }
        fields = reader::jsonObjectFields(*object, folder);
        if (auto node = root.find("tileset"); node != root.end() && node->is_object()) {
            uint32_t firstGid = 1;
            if (auto first = node->find("firstgid");
                first != node->end() && first->is_number_unsigned()) {
                // 0 becomes 1 and anything above 32 bits becomes UINT32_MAX; a negative or
                // fractional number never gets here and leaves 1.
                firstGid = uint32_t(std::clamp<uint64_t>(first->get<uint64_t>(), 1, UINT32_MAX));
            }
            if (auto source = node->find("source"); source != node->end() && source->is_string()) {
                tileset = reader::externalTileset(folder / source->get<std::string>(), firstGid,
                                                  map_.filesRead, error);
            } else {
                tileset = reader::jsonTileset(*node, folder, error);
            }
        }
    }
    // A tileset that failed to load matters only when the template shows a tile; otherwise its
    // error is dropped.
    if (fields.gid) {
        if (!tileset) {
            throw Refusal{error.empty() ? "the template " + file.string() +
                                              " shows a tile but names no tileset"
                                        : error};
        }
        // The number is stored already converted, so objects served from `read_` need no second
        // conversion.
        fields.gid = mapGid(*tileset, *fields.gid);
    }
    return read_[key] = std::move(fields);
}

// Starts from the template's fields and lays over them whatever the object has set. Being set is
// what counts, not the value: an own rotation of 0 replaces the template's 90.
ObjectFields overTemplate(const ObjectFields& own, const ObjectFields& from) {
    ObjectFields merged = from;
    if (own.name) merged.name = own.name;
    if (own.type) merged.type = own.type;
    if (own.rotation) merged.rotation = own.rotation;
    if (own.visible) merged.visible = own.visible;
    if (own.gid) merged.gid = own.gid;
    for (const auto& [name, value] : own.properties.values) {
        merged.properties.values[name] = value;
        merged.properties.types[name] = own.properties.typeOf(name);
        // The template's file entry belonged to the value just replaced; it must go unless the
        // object's property has one of its own.
        merged.properties.files.erase(name);
        if (auto file = own.properties.files.find(name); file != own.properties.files.end()) {
            merged.properties.files[name] = file->second;
        }
    }
    return merged;
}
