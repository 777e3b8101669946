// Where a world's data folder is, found the way the game finds it, for the game's command line
// and the world tools alike: a world is named by the folder that holds its data folder, or by
// the data folder itself.
#pragma once

#include <filesystem>
#include <string>

struct WorldLocation {
    std::filesystem::path dataFolder;  // absolute, links in the folders above it resolved
    std::string why;  // when dataFolder is empty: the line to print after "program: "
};

// `world` is the folder that holds a data folder, or the data folder itself. A folder that holds
// one is taken as such even when it is itself named data.
WorldLocation locateWorld(const std::filesystem::path& world);

// The name of the data folder the game reads in `folder`, by the game's rule: "data" when that
// is a folder, otherwise the smallest (byte by byte) other spelling of it that is a folder; empty
// when there is none.
std::string dataFolderIn(const std::filesystem::path& folder);
