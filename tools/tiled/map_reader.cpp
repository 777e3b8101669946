// Tiled's two map forms, read with pugixml and nlohmann::json into one MapInfo. Tilesets kept
// in files of their own are read from there, in either form.
#include "map_reader.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "layer_data.h"
#include "world_text.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Layer data is decoded only for a map the size of a world; import refuses any other with a
// message about its size rather than about its data.
bool decodable(const MapInfo& map) {
    return !map.infinite && map.width >= 1 && map.height >= 1 && map.width <= 1000 &&
           map.height <= 1000;
}

bool looksLikeXml(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string::npos && text[first] == '<';
}

// ----- TMX

Properties xmlProperties(pugi::xml_node owner, const fs::path& folder) {
    Properties properties;
    for (pugi::xml_node property : owner.child("properties").children("property")) {
        std::string name = property.attribute("name").value();
        pugi::xml_attribute value = property.attribute("value");
        // Strings with line ends are written as the element's text instead.
        std::string text = value ? value.value() : property.text().get();
        properties.values[name] = text;
        if (std::string(property.attribute("type").value()) == "file") {
            properties.files[name] = text.empty() ? fs::path() : folder / text;
        }
    }
    return properties;
}

void readXmlTileset(pugi::xml_node node, TilesetInfo& tileset, const fs::path& folder) {
    tileset.name = node.attribute("name").value();
    tileset.tileCount = node.attribute("tilecount").as_uint();
    tileset.objectAlignment = node.attribute("objectalignment").value();
    for (pugi::xml_node tile : node.children("tile")) {
        tileset.tiles[tile.attribute("id").as_uint()] = xmlProperties(tile, folder);
    }
}

std::optional<TilesetInfo> jsonTileset(const json& node, const fs::path& folder,
                                       std::string& error);

std::optional<TilesetInfo> externalTileset(const fs::path& file, uint32_t firstGid,
                                           std::string& error) {
    std::optional<std::string> text = readWholeFile(file);
    if (!text) {
        error = "cannot read the tileset file " + file.string();
        return std::nullopt;
    }
    std::optional<TilesetInfo> tileset;
    if (looksLikeXml(*text)) {
        pugi::xml_document document;
        pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size());
        if (!parsed) {
            error = file.string() + " is not a readable tileset: " + parsed.description();
            return std::nullopt;
        }
        tileset.emplace();
        readXmlTileset(document.child("tileset"), *tileset, file.parent_path());
    } else {
        json node = json::parse(*text, nullptr, false);
        if (node.is_discarded() || !node.is_object()) {
            error = file.string() + " is not a readable tileset";
            return std::nullopt;
        }
        tileset = jsonTileset(node, file.parent_path(), error);
    }
    if (tileset) {
        tileset->firstGid = firstGid;
    }
    return tileset;
}

std::optional<std::vector<uint32_t>> xmlLayerData(pugi::xml_node data, size_t count,
                                                  std::string& error) {
    std::string encoding = data.attribute("encoding").value();
    if (data.child("chunk")) {
        error = "the layer is stored in chunks, as in an infinite map";
        return std::nullopt;
    }
    if (encoding == "csv") {
        return gidsFromCsv(data.text().get(), count, error);
    }
    if (encoding == "base64") {
        return gidsFromBase64(data.text().get(), data.attribute("compression").value(), count,
                              error);
    }
    if (!encoding.empty()) {
        error = "the layer data has the encoding \"" + encoding + "\"";
        return std::nullopt;
    }
    std::vector<uint32_t> gids;  // the old form: one <tile gid=".."/> per cell
    for (pugi::xml_node tile : data.children("tile")) {
        gids.push_back(tile.attribute("gid").as_uint());
    }
    if (gids.size() != count) {
        error = "the layer holds " + std::to_string(gids.size()) + " cells, not the " +
                std::to_string(count) + " of the map's size";
        return std::nullopt;
    }
    return gids;
}

bool readXmlLayers(pugi::xml_node parent, MapInfo& map, const fs::path& folder,
                   std::string& error) {
    size_t count = size_t(std::max<int64_t>(map.width, 0) * std::max<int64_t>(map.height, 0));
    for (pugi::xml_node node : parent.children()) {
        std::string kind = node.name();
        if (kind == "layer") {
            TileLayerInfo layer;
            layer.name = node.attribute("name").value();
            std::optional<std::vector<uint32_t>> gids;
            if (decodable(map)) {
                gids = xmlLayerData(node.child("data"), count, error);
                if (!gids) {
                    error = "layer \"" + layer.name + "\": " + error;
                    return false;
                }
                layer.gids = std::move(*gids);
            }
            map.tileLayers.push_back(std::move(layer));
        } else if (kind == "objectgroup") {
            for (pugi::xml_node node : node.children("object")) {
                ObjectInfo object;
                object.id = node.attribute("id").as_int();
                object.name = node.attribute("name").value();
                object.type = node.attribute("type").value();
                if (object.type.empty()) {
                    object.type = node.attribute("class").value();
                }
                object.x = node.attribute("x").as_double();
                object.y = node.attribute("y").as_double();
                if (pugi::xml_attribute gid = node.attribute("gid")) {
                    object.gid = gid.as_uint();
                }
                object.properties = xmlProperties(node, folder);
                map.objects.push_back(std::move(object));
            }
        } else if (kind == "group") {
            if (!readXmlLayers(node, map, folder, error)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<MapInfo> readXmlMap(const std::string& text, const fs::path& file,
                                  std::string& error) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    pugi::xml_node root = document.child("map");
    if (!parsed || !root) {
        error = file.string() + " is not a readable TMX map" +
                (parsed ? std::string() : std::string(": ") + parsed.description());
        return std::nullopt;
    }
    fs::path folder = file.parent_path();
    MapInfo map;
    map.orientation = root.attribute("orientation").value();
    map.width = root.attribute("width").as_llong();
    map.height = root.attribute("height").as_llong();
    map.tileWidth = root.attribute("tilewidth").as_llong();
    map.tileHeight = root.attribute("tileheight").as_llong();
    map.infinite = root.attribute("infinite").as_int() != 0;
    map.properties = xmlProperties(root, folder);
    for (pugi::xml_node node : root.children("tileset")) {
        uint32_t firstGid = node.attribute("firstgid").as_uint();
        if (pugi::xml_attribute source = node.attribute("source")) {
            std::optional<TilesetInfo> tileset =
                externalTileset(folder / source.value(), firstGid, error);
            if (!tileset) {
                return std::nullopt;
            }
            map.tilesets.push_back(std::move(*tileset));
        } else {
            TilesetInfo tileset;
            tileset.firstGid = firstGid;
            readXmlTileset(node, tileset, folder);
            map.tilesets.push_back(std::move(tileset));
        }
    }
    if (!readXmlLayers(root, map, folder, error)) {
        return std::nullopt;
    }
    return map;
}

// ----- JSON

std::string jsonText(const json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number_integer()) {
        return std::to_string(value.get<int64_t>());
    }
    return value.dump();
}

int64_t jsonInt(const json& node, const char* key) {
    auto found = node.find(key);
    if (found == node.end() || !found->is_number()) {
        return 0;
    }
    return found->is_number_integer() ? found->get<int64_t>() : int64_t(found->get<double>());
}

std::string jsonString(const json& node, const char* key) {
    auto found = node.find(key);
    return found != node.end() && found->is_string() ? found->get<std::string>() : "";
}

Properties jsonProperties(const json& owner, const fs::path& folder) {
    Properties properties;
    auto list = owner.find("properties");
    if (list == owner.end() || !list->is_array()) {
        return properties;
    }
    for (const json& property : *list) {
        std::string name = jsonString(property, "name");
        std::string text = property.contains("value") ? jsonText(property["value"]) : "";
        properties.values[name] = text;
        if (jsonString(property, "type") == "file") {
            properties.files[name] = text.empty() ? fs::path() : folder / text;
        }
    }
    return properties;
}

std::optional<TilesetInfo> jsonTileset(const json& node, const fs::path& folder, std::string&) {
    TilesetInfo tileset;
    tileset.firstGid = uint32_t(jsonInt(node, "firstgid"));
    tileset.name = jsonString(node, "name");
    tileset.tileCount = uint32_t(jsonInt(node, "tilecount"));
    tileset.objectAlignment = jsonString(node, "objectalignment");
    if (auto tiles = node.find("tiles"); tiles != node.end() && tiles->is_array()) {
        for (const json& tile : *tiles) {
            tileset.tiles[uint32_t(jsonInt(tile, "id"))] = jsonProperties(tile, folder);
        }
    }
    return tileset;
}

bool readJsonLayers(const json& parent, MapInfo& map, const fs::path& folder, std::string& error) {
    auto layers = parent.find("layers");
    if (layers == parent.end() || !layers->is_array()) {
        return true;
    }
    size_t count = size_t(std::max<int64_t>(map.width, 0) * std::max<int64_t>(map.height, 0));
    for (const json& node : *layers) {
        std::string kind = jsonString(node, "type");
        if (kind == "tilelayer") {
            TileLayerInfo layer;
            layer.name = jsonString(node, "name");
            if (decodable(map)) {
                auto data = node.find("data");
                std::optional<std::vector<uint32_t>> gids;
                if (data != node.end() && data->is_array()) {
                    gids.emplace();
                    for (const json& gid : *data) {
                        gids->push_back(gid.is_number() ? gid.get<uint32_t>() : 0);
                    }
                    if (gids->size() != count) {
                        error = "the layer holds " + std::to_string(gids->size()) +
                                " cells, not the " + std::to_string(count) + " of the map's size";
                        gids.reset();
                    }
                } else if (data != node.end() && data->is_string()) {
                    gids = gidsFromBase64(data->get<std::string>(), jsonString(node, "compression"),
                                          count, error);
                } else {
                    error = "the layer has no data";
                }
                if (!gids) {
                    error = "layer \"" + layer.name + "\": " + error;
                    return false;
                }
                layer.gids = std::move(*gids);
            }
            map.tileLayers.push_back(std::move(layer));
        } else if (kind == "objectgroup") {
            auto objects = node.find("objects");
            if (objects == node.end() || !objects->is_array()) {
                continue;
            }
            for (const json& item : *objects) {
                ObjectInfo object;
                object.id = int(jsonInt(item, "id"));
                object.name = jsonString(item, "name");
                object.type = jsonString(item, "type");
                if (object.type.empty()) {
                    object.type = jsonString(item, "class");
                }
                object.x = item.value("x", 0.0);
                object.y = item.value("y", 0.0);
                if (item.contains("gid")) {
                    object.gid = uint32_t(jsonInt(item, "gid"));
                }
                object.properties = jsonProperties(item, folder);
                map.objects.push_back(std::move(object));
            }
        } else if (kind == "group") {
            if (!readJsonLayers(node, map, folder, error)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<MapInfo> readJsonMap(const std::string& text, const fs::path& file,
                                   std::string& error) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = file.string() + " is neither a TMX map nor a readable JSON map";
        return std::nullopt;
    }
    fs::path folder = file.parent_path();
    MapInfo map;
    map.orientation = jsonString(root, "orientation");
    map.width = jsonInt(root, "width");
    map.height = jsonInt(root, "height");
    map.tileWidth = jsonInt(root, "tilewidth");
    map.tileHeight = jsonInt(root, "tileheight");
    if (auto infinite = root.find("infinite"); infinite != root.end()) {
        map.infinite = infinite->is_boolean() ? infinite->get<bool>() : jsonInt(root, "infinite");
    }
    map.properties = jsonProperties(root, folder);
    if (auto tilesets = root.find("tilesets"); tilesets != root.end() && tilesets->is_array()) {
        for (const json& node : *tilesets) {
            std::optional<TilesetInfo> tileset;
            if (node.contains("source")) {
                tileset = externalTileset(folder / jsonString(node, "source"),
                                          uint32_t(jsonInt(node, "firstgid")), error);
            } else {
                tileset = jsonTileset(node, folder, error);
            }
            if (!tileset) {
                return std::nullopt;
            }
            map.tilesets.push_back(std::move(*tileset));
        }
    }
    if (!readJsonLayers(root, map, folder, error)) {
        return std::nullopt;
    }
    return map;
}

}  // namespace

std::optional<MapInfo> readMap(const fs::path& file, std::string& error) {
    std::optional<std::string> text = readWholeFile(file);
    if (!text) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    if (looksLikeXml(*text)) {
        return readXmlMap(*text, file, error);
    }
    try {
        return readJsonMap(*text, file, error);
    } catch (const json::exception& failure) {
        error = file.string() + " has a value of the wrong sort: " + failure.what();
        return std::nullopt;
    }
}
