// Finding a world's data folder from the name a player or world maker gives on a command line,
// by the same rule the game's data file names follow once the game runs in the world's folder.
#include "world/world_location.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool spellsData(std::string_view name) {
    return name.size() == 4 && std::equal(name.begin(), name.end(), "data",
                                          [](char a, char b) { return lowerLetter(a) == b; });
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The data folder of `folder` when it is the parent that `world` names as its data folder.
fs::path asDataFolderOf(const fs::path& folder, const fs::path& world) {
    std::error_code error;
    fs::path parent = fs::canonical(folder, error);
    if (error) {
        return {};
    }
    std::string name = dataFolderIn(parent);
    if (name.empty() || !fs::equivalent(parent / name, world, error) || error) {
        return {};
    }
    return parent / name;
}

}  // namespace

std::string dataFolderIn(const fs::path& folder) {
    return platform::dataFolderNameIn(folder.string());
}

WorldLocation locateWorld(const fs::path& world) {
    const std::string shown = world.string();
    if (shown.empty()) {
        return {{}, "an empty name names no folder"};
    }
    std::error_code error;
    fs::path folder = fs::canonical(world, error);
    if (error) {
        return {{}, "there is no folder " + shown};
    }
    if (!isFolder(folder)) {
        return {{}, shown + " is not a folder"};
    }
    if (std::string name = dataFolderIn(folder); !name.empty()) {
        return {folder / name, {}};
    }
    // The data folder itself: its real parent, or the parent it was named in when it is a link.
    fs::path named = fs::absolute(world, error).lexically_normal();
    if (!named.has_filename()) {
        named = named.parent_path();
    }
    for (const fs::path& parent : {folder.parent_path(), named.parent_path()}) {
        if (fs::path found = asDataFolderOf(parent, folder); !found.empty()) {
            return {found, {}};
        }
    }
    if (spellsData(folder.filename().string()) || spellsData(named.filename().string())) {
        std::string read = dataFolderIn(folder.parent_path());
        return {{},
                shown + " is not the data folder the game reads beside it" +
                    (read.empty() ? std::string() : ", which is " + read)};
    }
    return {{}, shown + " holds no data folder and is not one"};
}
