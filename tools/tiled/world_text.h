// A world as the game loads it from a data folder, read through the game's own loaders, and
// written back as the text files and pictures those loaders read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "world/cell_pictures.h"

struct EnemyRecord {
    int32_t x = 0;
    int32_t y = 0;
    int8_t kind = 0;
    bool operator==(const EnemyRecord&) const = default;
};

struct KindRecord {
    std::string name;  // the loaded name's bytes, up to its last non-zero byte
    std::array<int32_t, 5> stats{};
    bool operator==(const KindRecord&) const = default;
};

struct WorldText {
    // Row by row from row 0, each up to its last filled cell; a zero byte stands for an empty
    // cell before it, which the loader reads back as empty. Empty rows at the end are left out.
    std::vector<std::string> rows;
    int32_t spawnX = 0;
    int32_t spawnY = 0;
    std::vector<EnemyRecord> enemies;
    std::vector<KindRecord> kinds;
    bool operator==(const WorldText&) const = default;
};

// A picture file of the world, under the name the game gives it ("t3.bmp", "guy.bmp", "2.bmp").
struct PictureFile {
    std::string name;
    std::string bytes;
    bool operator==(const PictureFile&) const = default;
};

using PicturePixels = std::vector<platform::Pixel>;  // 32 x 32, as the game decoded it

struct LoadedWorld {
    WorldText text;
    std::vector<PictureFile> pictures;  // only those the game reads and that are there
    std::array<PicturePixels, tilePictures> tilePixels;
    PicturePixels playerPixels;
    std::vector<PicturePixels> kindPixels;  // one for each kind record
    // Shaped as text.rows: for each overlay cell the digit of the ground it is drawn on, as
    // the frame finds it; a zero byte elsewhere.
    std::vector<std::string> groundRows;
};

// Bytes a map cell can never hold: the line ends, and byte 26, which ends the readable text.
// (A zero byte is written for an empty cell.)
bool codeCanBeStored(unsigned code);

// The names of the pictures a world of that many kinds reads, in the order the game loads them.
std::vector<std::string> pictureNames(size_t kinds);

// Runs the game's loaders on the folder (from a scratch working folder in which "data" links to
// it). Resets the game's world and platform state first. Empty on failure, with `error` set.
std::optional<LoadedWorld> loadDataFolder(const std::filesystem::path& folder, std::string& error);

// The files of a data folder: map.txt, enemyloc.txt, enemy.txt and the pictures.
std::vector<PictureFile> dataFiles(const WorldText& world,
                                   const std::vector<PictureFile>& pictures);

// Writes map.txt, enemyloc.txt, enemy.txt and the pictures into an existing empty folder.
bool writeDataFolder(const WorldText& world, const std::vector<PictureFile>& pictures,
                     const std::filesystem::path& folder, std::string& error);

// A picture file the game can use is small: 32 x 32 pixels and a header. One beyond this size
// travels as a 32 x 32 BMP of what the game shows of it, so that a huge file is never copied.
constexpr uint64_t pictureFileLimit = uint64_t(1) << 20;

// A picture file's bytes as they travel into a data folder or a map's pictures folder: the file
// itself, or past pictureFileLimit the pixels the game's decoder takes from it; nothing when it
// is not a regular file or not a BMP the game reads, with the reason in `why`. `shown`, when
// given, is what the game already took from the file, used for a huge one in place of reading it.
std::optional<std::string> pictureFileBytes(const std::filesystem::path& file, std::string& why,
                                            const PicturePixels* shown = nullptr);

std::optional<std::string> readWholeFile(const std::filesystem::path& path);
bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes);
