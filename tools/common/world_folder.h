// What every world tool needs to read a data folder as the game would: the game reads
// "data\..." from its working directory, so a named folder is read from a scratch folder in
// which "data" is a link to it, and loaded in start-up's own order.
#pragma once

#include <filesystem>
#include <string>

class ScratchWorkingFolder {
public:
    // `tool` names the scratch folder, so a leftover one says whose it was.
    ScratchWorkingFolder(const std::filesystem::path& dataFolder, const std::string& tool);
    ~ScratchWorkingFolder();
    ScratchWorkingFolder(const ScratchWorkingFolder&) = delete;
    ScratchWorkingFolder& operator=(const ScratchWorkingFolder&) = delete;

    bool ready() const { return ready_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path scratch_;
    bool ready_ = false;
};

// World and platform back to a fresh start, a screen for the pictures, then every data file
// loaded from the working directory's data folder as start-up loads it.
void loadWorldAsTheGame();
