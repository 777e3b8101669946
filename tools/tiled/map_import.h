// Turning a Tiled map back into a data folder, or refusing it with a message that says what to
// change in Tiled. A refused map leaves the target folder as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "map_reader.h"
#include "world_text.h"

struct ImportedWorld {
    WorldText text;
    std::vector<PictureFile> pictures;
};

// The world a map stands for, or nothing and the reason in `error`.
std::optional<ImportedWorld> worldFromMap(const MapInfo& map, std::string& error);

// Reads the map and writes the folder whole: built as a sibling, then renamed into place (an
// existing folder is replaced only once the new one is complete).
bool importMap(const std::filesystem::path& mapFile, const std::filesystem::path& folder,
               std::string& error);
