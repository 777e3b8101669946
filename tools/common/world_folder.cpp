// Reading a named data folder through the game's own loaders.
#include "world_folder.h"

#include <chrono>
#include <system_error>

#include "platform/testing.h"
#include "world/loaders.h"
#include "world/world.h"

namespace fs = std::filesystem;

ScratchWorkingFolder::ScratchWorkingFolder(const fs::path& dataFolder, const std::string& tool) {
    std::error_code error;
    previous_ = fs::current_path(error);
    fs::path target = fs::absolute(dataFolder, error);
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && scratch_.empty(); ++attempt) {
        fs::path candidate = fs::temp_directory_path(error) /
                             (tool + "-" + std::to_string(stamp) + "-" + std::to_string(attempt));
        if (fs::create_directory(candidate, error)) {
            scratch_ = candidate;
        }
    }
    if (scratch_.empty()) {
        return;
    }
    fs::create_directory_symlink(target, scratch_ / "data", error);
    if (!error) {
        fs::current_path(scratch_, error);
        ready_ = !error;
    }
}

ScratchWorkingFolder::~ScratchWorkingFolder() {
    std::error_code error;
    fs::current_path(previous_, error);
    if (!scratch_.empty()) {
        fs::remove(scratch_ / "data", error);
        fs::remove(scratch_, error);
    }
}

void loadWorldAsTheGame() {
    resetWorld();
    platform::resetPlatform();
    platform::openScreen();
    loadWorld();
}
