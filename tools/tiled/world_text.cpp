// Reading a data folder with the game's loaders into a WorldText, and writing one back in the
// plainest form those loaders read.
#include "world_text.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/testing.h"
#include "world/cell_pictures.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/view.h"
#include "world/world.h"
#include "world_folder.h"

namespace fs = std::filesystem;

namespace {

PicturePixels pixelsOf(Image image) {
    const platform::Pixel* pixels = platform::imagePixels(image);
    if (!pixels) {
        return PicturePixels(cellPixels * cellPixels, platform::keyColour);
    }
    return PicturePixels(pixels, pixels + cellPixels * cellPixels);
}

WorldText worldFromState(size_t kinds) {
    WorldText world;
    world.spawnX = spawnX;
    world.spawnY = spawnY;
    for (int y = 0; y < mapSize; ++y) {
        std::string row;
        for (int x = 0; x < mapSize; ++x) {
            row.push_back(char(worldMap[x][y].byte()));
        }
        row.erase(row.find_last_not_of('\0') + 1);
        world.rows.push_back(std::move(row));
    }
    while (!world.rows.empty() && world.rows.back().empty()) {
        world.rows.pop_back();
    }
    for (const Enemy& enemy : enemies) {
        if (enemy.active == 1) {
            world.enemies.push_back({enemy.x, enemy.y, enemy.typeIndex});
        }
    }
    for (size_t k = 0; k < kinds; ++k) {
        const EnemyType& kind = enemyTypes[k];
        std::string name(kind.name, nameCapacity);
        name.erase(name.find_last_not_of('\0') + 1);
        KindRecord record{name, {}};
        std::copy(std::begin(kind.stats), std::end(kind.stats), record.stats.begin());
        world.kinds.push_back(record);
    }
    return world;
}

}  // namespace

bool codeCanBeStored(unsigned code) {
    return code >= 1 && code <= 255 && code != '\n' && code != '\r' && code != 26;
}

std::vector<std::string> pictureNames(size_t kinds) {
    std::vector<std::string> names;
    for (size_t k = 0; k < kinds; ++k) {
        names.push_back(kindPictureName(int(k)));
    }
    for (int n = 0; n < tilePictures; ++n) {
        names.push_back(tilePictureName(n));
    }
    names.push_back(playerPictureName);
    return names;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool writeWholeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

std::optional<LoadedWorld> loadDataFolder(const fs::path& folder, std::string& error) {
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        error = "there is no folder " + folder.string();
        return std::nullopt;
    }
    ScratchWorkingFolder scratch(folder, "tilewalker-tiled");
    if (!scratch.ready()) {
        error = "cannot make a scratch folder to read " + folder.string() + " from";
        return std::nullopt;
    }
    // Kind slots that received a picture are the kind records read.
    loadWorldAsTheGame();

    LoadedWorld loaded;
    size_t kinds = 0;
    while (kinds < size_t(kindSlots) && enemyTypes[kinds].image.id != 0) {
        ++kinds;
    }
    loaded.text = worldFromState(kinds);
    for (size_t y = 0; y < loaded.text.rows.size(); ++y) {
        const std::string& row = loaded.text.rows[y];
        std::string ground(row.size(), '\0');
        for (size_t x = 0; x < row.size(); ++x) {
            if (isOverlay(tileCode(row[x]))) {
                ground[x] = char('0' + groundDigitFor(int32_t(x), int32_t(y)));
            }
        }
        loaded.groundRows.push_back(std::move(ground));
    }
    for (int n = 0; n < tilePictures; ++n) {
        loaded.tilePixels[n] = pixelsOf(tileImages[n]);
    }
    loaded.playerPixels = pixelsOf(playerImage);
    for (size_t k = 0; k < kinds; ++k) {
        loaded.kindPixels.push_back(pixelsOf(enemyTypes[k].image));
    }
    for (const std::string& name : pictureNames(kinds)) {
        std::string path = platform::dataPath("Data\\" + name);
        if (path.empty()) {
            continue;
        }
        if (std::optional<std::string> bytes = readWholeFile(path)) {
            loaded.pictures.push_back({name, *bytes});
        }
    }
    releaseImages();
    return loaded;
}

bool writeDataFolder(const WorldText& world, const std::vector<PictureFile>& pictures,
                     const fs::path& folder, std::string& error) {
    std::string map = std::to_string(world.spawnX) + "," + std::to_string(world.spawnY) + "\n";
    for (const std::string& row : world.rows) {
        map += row;
        map += '\n';
    }
    std::string positions;
    for (const EnemyRecord& enemy : world.enemies) {
        positions += std::to_string(enemy.x) + "," + std::to_string(enemy.y) + "," +
                     std::to_string(int(enemy.kind)) + "\n";
    }
    std::string kinds;
    for (const KindRecord& kind : world.kinds) {
        kinds += kind.name + "\n";
        for (size_t i = 0; i < kind.stats.size(); ++i) {
            kinds += std::to_string(kind.stats[i]) + (i + 1 < kind.stats.size() ? "," : "\n");
        }
    }
    bool written = writeWholeFile(folder / "map.txt", map) &&
                   writeWholeFile(folder / "enemyloc.txt", positions) &&
                   writeWholeFile(folder / "enemy.txt", kinds);
    for (const PictureFile& picture : pictures) {
        written = written && writeWholeFile(folder / picture.name, picture.bytes);
    }
    if (!written) {
        error = "cannot write the files of " + folder.string();
    }
    return written;
}
