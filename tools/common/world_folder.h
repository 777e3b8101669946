// What every world tool needs to read a data folder as the game would: the game reads
// "data\..." from its working directory, so a named folder is read from a scratch folder in
// which "data" is a link to it, and loaded in start-up's own order.
#pragma once

#include <filesystem>
#include <string>

class ScratchWorkingFolder {
public:
    // `tool` names the scratch folder ("<tool>-<process id>-<n>" in TMPDIR, or /tmp when TMPDIR
    // is not a folder named by a full path), so a leftover one says whose it was; those that a
    // killed run of the same tool left are taken away first. Not ready when there is nowhere to
    // put it: it is never made in the working folder.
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

// Takes away the scratch folders of `tool` whose process has ended (a killed run's).
void removeStaleScratchFolders(const std::string& tool);

// World and platform back to a fresh start, a screen for the pictures, then every data file
// loaded from the working directory's data folder as start-up loads it.
void loadWorldAsTheGame();
