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
    std::filesystem::path picturesFolder;
    std::vector<std::filesystem::path> filesRead;  // the pictures, as their names were found
    std::vector<std::string> warnings;             // what was left out, and why
};

// The world a map stands for, or nothing and the reason in `error`.
std::optional<ImportedWorld> worldFromMap(const MapInfo& map, std::string& error);

// Reads the map and writes the data folder of the world `folder` (the folder that holds it, or
// the data folder itself), whole: built beside it, then swapped in. An existing data folder is
// replaced only when it holds nothing but a world's own files and none that this import reads.
// `notes`, when given, gets a line for every file read from outside the map's folder;
// `warnings` a line for each thing left out of the world, and why; `filesRead` every file the
// map was made of (the maps, their tilesets, the pictures), as far as it was read, whether or
// not it could be a world.
bool importMap(const std::filesystem::path& mapFile, const std::filesystem::path& folder,
               std::string& error, std::vector<std::string>* notes = nullptr,
               std::vector<std::string>* warnings = nullptr,
               std::vector<std::filesystem::path>* filesRead = nullptr);
