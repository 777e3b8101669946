// What the map reader and the reader of object templates share: reading properties, tilesets
// and an object's own fields from either of Tiled's forms, within the same bounds.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "map_reader.h"

namespace reader {

// Thrown where a value cannot be what the map needs; readMap turns it into the error line.
struct Refusal {
    std::string why;
};

// The fields an object or a template sets itself; what it leaves out it takes from its
// template, or from nothing.
struct ObjectFields {
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::optional<double> rotation;
    std::optional<bool> visible;
    std::optional<uint32_t> gid;
    Properties properties;
};

bool looksLikeXml(const std::string& text);
nlohmann::json parseJson(const std::string& text);

Properties xmlProperties(pugi::xml_node owner, const std::filesystem::path& folder);
Properties jsonProperties(const nlohmann::json& owner, const std::filesystem::path& folder);
ObjectFields xmlObjectFields(pugi::xml_node object, const std::filesystem::path& folder);
ObjectFields jsonObjectFields(const nlohmann::json& object, const std::filesystem::path& folder);

void readXmlTileset(pugi::xml_node node, TilesetInfo& tileset, const std::filesystem::path& folder);
std::optional<TilesetInfo> jsonTileset(const nlohmann::json& node,
                                       const std::filesystem::path& folder, std::string& error);
std::optional<TilesetInfo> externalTileset(const std::filesystem::path& file, uint32_t firstGid,
                                           std::vector<std::filesystem::path>& filesRead,
                                           std::string& error);

}  // namespace reader
