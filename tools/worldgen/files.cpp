// Writing the world's files: the pictures as plain 24-bit BMP, the three text files, and an
// overview of the whole map as a PPM picture.
#include <array>
#include <fstream>

#include "land.h"
#include "platform/bmp_writer.h"
#include "world/cell_pictures.h"
#include "world/pictures.h"

namespace worldgen {

namespace {

// A 24-bit BMP, stored bottom row first: the plainest form every reader takes, stamped 72 dots
// an inch.
std::string bmpBytes(const Picture& p) {
    std::vector<uint32_t> values;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Colour c = p.get(x, y);
            values.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    }
    platform::BmpForm form;
    form.width = side;
    form.height = side;
    form.pixelsPerMetre = 2835;
    platform::BmpBytes bytes = platform::bmpFile(form, values);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

namespace {

std::vector<Picture> tilePictures() {
    return {grassTile(),   sandTile(), dirtTile(), plankTile(), cobbleTile(),
            treePicture(), rockTile(), lavaTile(), waterTile(), wallTile()};
}

}  // namespace

bool writePictures(const std::filesystem::path& folder) {
    bool ok = true;
    std::vector<Picture> tiles = tilePictures();
    for (size_t i = 0; i < tiles.size(); ++i) {
        ok = writeFile(folder / tilePictureName(int(i)), bmpBytes(tiles[i])) && ok;
    }
    for (int k = 0; k < kindCount; ++k) {
        ok = writeFile(folder / kindPictureName(k), bmpBytes(kindRecords[k].draw())) && ok;
    }
    return writeFile(folder / playerPictureName, bmpBytes(playerPicture())) && ok;
}

std::string mapText(const Land& land) {
    std::string out = std::to_string(land.start.x) + "," + std::to_string(land.start.y) + "\n";
    out.reserve(out.size() + size_t(mapSize) * (mapSize + 1));
    for (int y = 0; y < mapSize; ++y) {
        for (int x = 0; x < mapSize; ++x) {
            out += land.at(x, y);
        }
        out += '\n';
    }
    return out;
}

// One record a line; the file ends with the last record's line end, so no empty record follows.
std::string enemyText(const std::vector<EnemyRecord>& enemies) {
    std::string out;
    for (const EnemyRecord& e : enemies) {
        out += std::to_string(e.at.x) + "," + std::to_string(e.at.y) + "," +
               std::to_string(int(e.kind)) + "\n";
    }
    return out;
}

std::string kindText() {
    std::string out;
    for (const KindRecord& k : kindRecords) {
        out += std::string(k.name) + "\n";
        for (int i = 0; i < 5; ++i) {
            out += std::to_string(k.stats[i]) + (i < 4 ? "," : "\n");
        }
    }
    return out;
}

namespace {

Colour averageColour(const Picture& p, const Picture& under) {
    unsigned r = 0, g = 0, b = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Colour c = p.filled(x, y) ? p.get(x, y) : under.get(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    }
    const unsigned n = side * side;
    return {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
}

}  // namespace

// The whole map at one pixel a cell, in each tile's average colour, enemies as red dots and the
// start point ringed in white.
std::string overviewPpm(const Land& land, const std::vector<EnemyRecord>& enemies) {
    std::vector<Picture> tiles = tilePictures();
    std::array<Colour, 128> colours{};
    for (int d = 0; d < 10; ++d) {
        colours[size_t('0' + d)] = averageColour(tiles[size_t(d)], tiles[0]);
    }
    colours[size_t(code::tree)] = leafRamp[1];  // darker than its picture, so woods stand out
    std::vector<Colour> image(size_t(mapSize) * mapSize);
    forEveryCell([&](int x, int y) {
        char c = land.at(x, y);
        char shown = c == code::barrier ? char('0' + groundDigitFor(x, y)) : c;
        image[size_t(y) * mapSize + x] = colours[size_t(shown) & 127];
    });
    auto dot = [&](Point p, int radius, Colour c, bool ring) {
        for (int y = p.y - radius; y <= p.y + radius; ++y) {
            for (int x = p.x - radius; x <= p.x + radius; ++x) {
                bool edge = chebyshev({x, y}, p) == radius;
                if (Land::inside(x, y) && (!ring || edge)) {
                    image[size_t(y) * mapSize + x] = c;
                }
            }
        }
    };
    for (const EnemyRecord& e : enemies) {
        dot(e.at, 1, eyeRed, false);
    }
    dot(land.start, 6, Colour{255, 255, 255}, true);
    dot(land.start, 7, outlineColour, true);
    std::string out = "P6\n" + std::to_string(mapSize) + " " + std::to_string(mapSize) + "\n255\n";
    for (Colour c : image) {
        out += char(c.r);
        out += char(c.g);
        out += char(c.b);
    }
    return out;
}

}  // namespace worldgen
