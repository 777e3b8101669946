// Writing a world as a Tiled map: the map file and, beside it, a folder with the world's
// pictures and the two tileset images.
#pragma once

#include <filesystem>
#include <string>

#include "world_text.h"

// The folder of pictures that goes with a map file: "world.tmx" has "world-pictures".
std::filesystem::path picturesFolderFor(const std::filesystem::path& mapFile);

bool exportMap(const LoadedWorld& world, const std::filesystem::path& mapFile, std::string& error);
