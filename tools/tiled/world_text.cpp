// Reading a data folder with the game's loaders into a WorldText, and writing one back in the
// plainest form those loaders read.
#include "world_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/bmp.h"
#include "platform/testing.h"
#include "regular_file.h"
#include "replacement.h"
#include "tile_pictures.h"
#include "world/cell_pictures.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/view.h"
#include "world/world.h"
#include "world/world_location.h"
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

// One past the last filled cell of a column: empty cells, all zero bytes, are passed over forty
// at a time.
int filledHeight(const std::array<TileCode, mapSize>& column) {
    static_assert(sizeof(TileCode) == 2 && mapSize % 40 == 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(column.data());
    int height = mapSize;
    while (height >= 40) {
        uint64_t any = 0;
        for (int i = 0; i < 10; ++i) {
            uint64_t four = 0;
            std::memcpy(&four, bytes + 2 * (height - 40 + 4 * i), sizeof four);
            any |= four;
        }
        if (any != 0) {
            break;
        }
        height -= 40;
    }
    while (height > 0 && column[size_t(height - 1)].empty()) {
        --height;
    }
    return height;
}

WorldText worldFromState(size_t kinds) {
    WorldText world;
    world.spawnX = spawnX;
    world.spawnY = spawnY;
    // The map is stored column by column: each column is read in order up to its last filled
    // cell, which for most worlds leaves most of the million cells unread. Rows are made full
    // width, filled, and cut after their last filled cell.
    std::array<int, mapSize> heights{};
    int tallest = 0;
    for (int x = 0; x < mapSize; ++x) {
        heights[size_t(x)] = filledHeight(worldMap[size_t(x)]);
        tallest = std::max(tallest, heights[size_t(x)]);
    }
    world.rows.assign(size_t(tallest), std::string(size_t(mapSize), '\0'));
    for (int x = 0; x < mapSize; ++x) {
        const auto& column = worldMap[size_t(x)];
        for (int y = 0; y < heights[size_t(x)]; ++y) {
            world.rows[size_t(y)][size_t(x)] = char(column[size_t(y)].byte());
        }
    }
    for (std::string& row : world.rows) {
        row.erase(row.find_last_not_of('\0') + 1);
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

// The working folder moved for as long as it lives, and back.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) {
        std::error_code error;
        previous_ = fs::current_path(error);
        fs::current_path(folder, error);
        ready_ = !error;
    }
    ~InFolder() {
        std::error_code error;
        fs::current_path(previous_, error);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool ready() const { return ready_; }

private:
    fs::path previous_;
    bool ready_ = false;
};

// A picture file read a window at a time by the game's decoder, never whole.
class PictureWindow final : public platform::BmpSource {
public:
    explicit PictureWindow(int fd) : fd_(fd) {}
    size_t read(uint64_t offset, unsigned char* into, size_t count) override {
        size_t got = 0;
        while (got < count) {
            ssize_t part = ::pread(fd_, into + got, count - got, off_t(offset + got));
            if (part > 0) {
                got += size_t(part);
            } else if (part == 0 || errno != EINTR) {
                break;
            }
        }
        return got;
    }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> pictureFileBytes(const fs::path& file, std::string& why,
                                            const PicturePixels* shown) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "it is not a file";
        return std::nullopt;
    }
    if (uint64_t(info.st_size) <= pictureFileLimit) {
        std::optional<std::string> bytes =
            readOpenedFile(fd, uint64_t(info.st_size), pictureFileLimit, why);
        ::close(fd);
        const char* rejection =
            bytes ? platform::bmpRejection(reinterpret_cast<const unsigned char*>(bytes->data()),
                                           bytes->size())
                  : nullptr;
        if (rejection) {
            why = std::string("the game does not read it: ") + rejection;
            return std::nullopt;
        }
        return bytes;
    }
    Atlas picture;
    picture.columns = 1;
    picture.rows = 1;
    if (shown) {
        ::close(fd);
        picture.pixels = *shown;
        return bmpFile(picture);
    }
    picture.pixels.assign(cellPixels * cellPixels, platform::keyColour);
    PictureWindow window(fd);
    bool accepted = platform::decodeBmp(window, uint64_t(info.st_size), picture.pixels.data(),
                                        cellPixels, cellPixels);
    ::close(fd);
    if (!accepted) {
        why = "the game does not read it: it is not a BMP file it takes";
        return std::nullopt;
    }
    return bmpFile(picture);
}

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
    // The game reads "data\..." from its working folder. When the folder is the data folder
    // the game finds beside it, the load runs from its parent; any other (a copy named "back",
    // a second spelling of data) is read through a scratch folder that links "data" to it.
    fs::path named = fs::absolute(folder, failure).lexically_normal();
    if (!named.has_filename()) {
        named = named.parent_path();
    }
    std::optional<InFolder> inParent;
    std::optional<ScratchWorkingFolder> scratch;
    if (dataFolderIn(named.parent_path()) == named.filename().string()) {
        inParent.emplace(named.parent_path());
    }
    if (!inParent || !inParent->ready()) {
        inParent.reset();
        scratch.emplace(folder, "tilewalker-tiled");
        if (!scratch->ready()) {
            error = "cannot make a scratch folder to read " + folder.string() + " from";
            return std::nullopt;
        }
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
    std::vector<std::string> names = pictureNames(kinds);
    for (size_t i = 0; i < names.size(); ++i) {
        std::string path = platform::dataPath("Data\\" + names[i]);
        if (path.empty()) {
            continue;
        }
        // A huge file is not read again: what the game took from it is in hand. (A file the game
        // rejected left its picture key colour, which is what the game shows for it.)
        const PicturePixels& shown = i < kinds                  ? loaded.kindPixels[i]
                                     : i < kinds + tilePictures ? loaded.tilePixels[i - kinds]
                                                                : loaded.playerPixels;
        std::string why;
        if (std::optional<std::string> bytes = pictureFileBytes(path, why, &shown)) {
            loaded.pictures.push_back({names[i], *bytes});
        }
    }
    releaseImages();
    return loaded;
}

std::vector<PictureFile> dataFiles(const WorldText& world,
                                   const std::vector<PictureFile>& pictures) {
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
    std::vector<PictureFile> files = {
        {"map.txt", map}, {"enemyloc.txt", positions}, {"enemy.txt", kinds}};
    files.insert(files.end(), pictures.begin(), pictures.end());
    return files;
}

bool writeDataFolder(const WorldText& world, const std::vector<PictureFile>& pictures,
                     const fs::path& folder, std::string& error) {
    for (const PictureFile& file : dataFiles(world, pictures)) {
        if (!writeNewFile(folder / file.name, file.bytes, error)) {
            return false;
        }
    }
    return true;
}
