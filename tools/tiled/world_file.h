// Tiled's world files (.world): several maps laid side by side, which import takes as one
// world, each map's cells and figures at its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "map_reader.h"

struct WorldMapPlace {
    std::filesystem::path file;
    int64_t x = 0;  // pixels, as the world file gives them
    int64_t y = 0;
};

// Whether `file` is a Tiled world file: JSON with a list of "maps".
bool isWorldFile(const std::filesystem::path& file);

// The maps of a world file, each read and moved to its place (its layers and objects offset by
// it), so that their cells and figures lie where Tiled shows them. Refused, with `error`, when
// a map is not on whole cells inside 1000 x 1000 cells or two maps overlap.
std::optional<std::vector<MapInfo>> readWorldMaps(const std::filesystem::path& file,
                                                  std::string& error);
