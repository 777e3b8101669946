// The map file of a world: a locked ground layer under the cells layer, the start point and the
// enemies as tile objects, the kinds as map properties; tilesets embedded, each one image.
#include "map_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "map_terms.h"
#include "replacement.h"
#include "tile_pictures.h"
#include "tiled_project.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace terms {

std::string nameAsText(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c < 32 || (c >= 127 && c < 160)) {
            text += "\\x";
            text += digits[c >> 4];
            text += digits[c & 15];
        } else if (c < 128) {
            text += char(c);
        } else {
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::optional<std::string> nameFromText(const std::string& text) {
    std::string bytes;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            if (i + 1 < text.size() && text[i + 1] == '\\') {
                bytes += '\\';
                ++i;
            } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 &&
                       hex(text[i + 3]) >= 0) {
                bytes += char(hex(text[i + 2]) * 16 + hex(text[i + 3]));
                i += 3;
            } else {
                return std::nullopt;
            }
        } else if (c < 128) {
            bytes += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            bytes += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            ++i;
        } else {
            return std::nullopt;  // a character beyond Latin-1, or broken UTF-8
        }
    }
    return bytes;
}

}  // namespace terms

namespace {

// Codes the codes tileset offers: the digits, "r", every printable character, so that a world
// maker can paint them, and every other code the map already holds.
std::vector<unsigned char> tilesetCodes(const WorldText& world) {
    std::array<bool, 256> wanted{};
    for (unsigned c = ' '; c < 127; ++c) {
        wanted[c] = true;
    }
    for (const std::string& row : world.rows) {
        for (char c : row) {
            wanted[static_cast<unsigned char>(c)] = true;
        }
    }
    wanted[0] = false;
    std::vector<unsigned char> codes;
    for (unsigned c = 1; c < 256; ++c) {
        if (wanted[c]) {
            codes.push_back(static_cast<unsigned char>(c));
        }
    }
    return codes;
}

void addProperty(pugi::xml_node properties, const std::string& name, const char* type,
                 const std::string& value) {
    pugi::xml_node property = properties.append_child("property");
    property.append_attribute("name") = name.c_str();
    if (type) {
        property.append_attribute("type") = type;
    }
    property.append_attribute("value") = value.c_str();
}

pugi::xml_node addTileset(pugi::xml_node map, int firstGid, const char* name, const Atlas& atlas,
                          size_t tiles, const std::string& imagePath) {
    pugi::xml_node tileset = map.append_child("tileset");
    tileset.append_attribute("firstgid") = firstGid;
    tileset.append_attribute("name") = name;
    tileset.append_attribute("tilewidth") = tileSize;
    tileset.append_attribute("tileheight") = tileSize;
    tileset.append_attribute("tilecount") = static_cast<unsigned>(tiles);
    tileset.append_attribute("columns") = atlas.columns;
    tileset.append_attribute("objectalignment") = "bottomleft";
    pugi::xml_node image = tileset.append_child("image");
    image.append_attribute("source") = imagePath.c_str();
    image.append_attribute("trans") = "ff00ff";
    image.append_attribute("width") = atlas.width();
    image.append_attribute("height") = atlas.height();
    return tileset;
}

pugi::xml_node tileProperties(pugi::xml_node tileset, size_t id) {
    pugi::xml_node tile = tileset.append_child("tile");
    tile.append_attribute("id") = static_cast<unsigned>(id);
    return tile.append_child("properties");
}

// A layer of gids in Tiled's CSV form: rows separated by ",\n".
void addTileLayer(pugi::xml_node map, int id, const char* name, bool locked, size_t width,
                  size_t height, const std::vector<std::string>& rows,
                  const std::array<unsigned, 256>& gidOfCode) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = id;
    layer.append_attribute("name") = name;
    layer.append_attribute("width") = static_cast<unsigned>(width);
    layer.append_attribute("height") = static_cast<unsigned>(height);
    if (locked) {
        layer.append_attribute("locked") = 1;
    }
    std::string csv = "\n";
    csv.reserve(width * height * 4 + height);
    static const std::string empty;
    for (size_t y = 0; y < height; ++y) {
        const std::string& row = y < rows.size() ? rows[y] : empty;
        for (size_t x = 0; x < width; ++x) {
            unsigned gid = x < row.size() ? gidOfCode[static_cast<unsigned char>(row[x])] : 0;
            csv += std::to_string(gid);
            if (x + 1 < width || y + 1 < height) {
                csv += ',';
            }
        }
        csv += '\n';
    }
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    data.append_child(pugi::node_pcdata).set_value(csv.c_str());
}

// A tile object: Tiled anchors it at its bottom-left corner, so the cell (x, y) has it at the
// pixel (32 x, 32 (y + 1)).
pugi::xml_node addFigure(pugi::xml_node group, int id, const char* role, const std::string& name,
                         unsigned gid, int32_t x, int32_t y) {
    pugi::xml_node object = group.append_child("object");
    object.append_attribute("id") = id;
    if (!name.empty()) {
        object.append_attribute("name") = name.c_str();
    }
    object.append_attribute("type") = role;
    object.append_attribute("gid") = gid;
    object.append_attribute("x") = static_cast<long long>(x) * tileSize;
    object.append_attribute("y") = (static_cast<long long>(y) + 1) * tileSize;
    object.append_attribute("width") = tileSize;
    object.append_attribute("height") = tileSize;
    return object;
}

// What export writes into a pictures folder, and so may replace there: the tileset images and
// the world's pictures, in any letter case.
bool exportWrites(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    std::vector<std::string> names = pictureNames(kindSlots);
    names.push_back("codes.bmp");
    names.push_back("figures.bmp");
    return std::find(names.begin(), names.end(), lower) != names.end();
}

// An old pictures folder is replaced whole only when it holds nothing but what an export wrote;
// a link in its place is replaced itself, and what it leads to is left alone.
bool picturesFolderReplaceable(const fs::path& pictures, std::string& error) {
    std::error_code failure;
    fs::file_status status = fs::symlink_status(pictures, failure);
    if (!fs::exists(status) || fs::is_symlink(status)) {
        return true;
    }
    if (!fs::is_directory(status)) {
        error = pictures.string() +
                " is there and is not a folder: move it, or export the map "
                "under another name";
        return false;
    }
    for (fs::directory_iterator entry(pictures, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::string name = entry->path().filename().string();
        if (isScratchName(name)) {
            continue;  // a map a stopped export left waiting; cleanStaleScratch moved it on
        }
        if (!exportWrites(name) || !fs::is_regular_file(entry->symlink_status(failure))) {
            error = pictures.string() + " holds " + name +
                    ", which export did not write there; export replaces the folder only when "
                    "it holds nothing else: move it out, or export under another name";
            return false;
        }
    }
    if (failure) {
        error = "cannot read the folder " + pictures.string() + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace

fs::path picturesFolderFor(const fs::path& mapFile) {
    return mapFile.parent_path() / (mapFile.stem().string() + "-pictures");
}

bool exportMap(const LoadedWorld& world, const fs::path& mapFile, std::string& error) {
    const WorldText& text = world.text;
    std::error_code failure;
    fs::path mapPath = fs::absolute(mapFile, failure).lexically_normal();
    fs::path pictures = picturesFolderFor(mapPath);
    std::string folderName = pictures.filename().string();
    cleanStaleScratch(mapPath.parent_path());
    if (fs::is_directory(fs::symlink_status(mapPath, failure))) {
        error = mapFile.string() + " is a folder: name the map file to write";
        return false;
    }
    if (!picturesFolderReplaceable(pictures, error)) {
        return false;
    }
    // Both are built whole beside their targets, the new map inside the new pictures folder, so
    // that one exchange puts the pictures in place with the map that goes with them, and a
    // rename then takes the map to its own name (a failed rename puts the old pictures back).
    // Stopped between the two, the map waits in the folder, and the next run in the map's
    // folder finishes the rename.
    fs::path newPictures = scratchBeside(pictures);
    if (!makeNewFolder(newPictures, error)) {
        return false;
    }
    std::vector<unsigned char> codes = tilesetCodes(text);
    Atlas codesImage = codesAtlas(world, codes);
    Atlas figuresImage = figuresAtlas(world);
    bool written = writeNewFile(newPictures / "codes.bmp", bmpFile(codesImage), error) &&
                   writeNewFile(newPictures / "figures.bmp", bmpFile(figuresImage), error);
    for (const PictureFile& picture : world.pictures) {
        written = written && writeNewFile(newPictures / picture.name, picture.bytes, error);
    }
    if (!written) {
        removeScratch(newPictures);
        return false;
    }

    size_t width = 1;
    for (const std::string& row : text.rows) {
        width = std::max(width, row.size());
    }
    size_t height = std::max<size_t>(1, text.rows.size());

    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node map = document.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("tiledversion") = "1.8.2";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = static_cast<unsigned>(width);
    map.append_attribute("height") = static_cast<unsigned>(height);
    map.append_attribute("tilewidth") = tileSize;
    map.append_attribute("tileheight") = tileSize;
    map.append_attribute("infinite") = 0;
    map.append_attribute("nextlayerid") = 4;
    map.append_attribute("nextobjectid") = static_cast<unsigned>(text.enemies.size() + 2);

    pugi::xml_node properties = map.append_child("properties");
    for (size_t k = 0; k < text.kinds.size(); ++k) {
        const KindRecord& kind = text.kinds[k];
        addProperty(properties, terms::kindName(int(k)), nullptr, terms::nameAsText(kind.name));
        for (size_t n = 0; n < kind.stats.size(); ++n) {
            addProperty(properties, terms::kindNumber(int(k), int(n + 1)), "int",
                        std::to_string(kind.stats[n]));
        }
    }
    addProperty(properties, terms::picturesProperty, "file", folderName);

    std::array<unsigned, 256> gidOfCode{};
    pugi::xml_node codesSet = addTileset(map, 1, terms::codesTileset, codesImage, codes.size(),
                                         folderName + "/codes.bmp");
    for (size_t i = 0; i < codes.size(); ++i) {
        gidOfCode[codes[i]] = unsigned(1 + i);
        TileCode code = tileCode(char(codes[i]));
        pugi::xml_node tile = tileProperties(codesSet, i);
        addProperty(tile, terms::blocksProperty, "bool", codeBlocks(code) ? "true" : "false");
        addProperty(tile, terms::codeProperty, "int", std::to_string(codes[i]));
        addProperty(tile, terms::killsProperty, "bool", codeIsHazard(code) ? "true" : "false");
    }
    size_t kinds = text.kinds.size();
    unsigned figuresGid = unsigned(1 + codes.size());
    pugi::xml_node figuresSet = addTileset(map, int(figuresGid), terms::figuresTileset,
                                           figuresImage, kinds + 2, folderName + "/figures.bmp");
    addProperty(tileProperties(figuresSet, 0), terms::roleProperty, nullptr, terms::startRole);
    for (size_t k = 0; k <= kinds; ++k) {
        pugi::xml_node tile = tileProperties(figuresSet, 1 + k);
        if (k < kinds) {
            addProperty(tile, terms::kindProperty, "int", std::to_string(k));
        }
        addProperty(tile, terms::roleProperty, nullptr, terms::enemyRole);
    }

    addTileLayer(map, 1, terms::groundLayer, true, width, height, world.groundRows, gidOfCode);
    addTileLayer(map, 2, terms::cellsLayer, false, width, height, text.rows, gidOfCode);

    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 3;
    group.append_attribute("name") = terms::figuresLayer;
    group.append_attribute("draworder") = "index";
    // The game draws the player first and the enemies over it, in record order.
    addFigure(group, 1, terms::startRole, "start", figuresGid, text.spawnX, text.spawnY);
    int id = 2;
    for (const EnemyRecord& enemy : text.enemies) {
        bool named = enemy.kind >= 0 && size_t(enemy.kind) < kinds;
        unsigned gid = figuresGid + 1 + (named ? unsigned(enemy.kind) : unsigned(kinds));
        std::string name = named ? terms::nameAsText(text.kinds[size_t(enemy.kind)].name) : "";
        pugi::xml_node object =
            addFigure(group, id++, terms::enemyRole, name, gid, enemy.x, enemy.y);
        addProperty(object.append_child("properties"), terms::kindProperty, "int",
                    std::to_string(int(enemy.kind)));
    }

    std::ostringstream saved;
    document.save(saved, " ", pugi::format_default, pugi::encoding_utf8);
    fs::path newMap = scratchBeside(mapPath, newPictures);
    if (!writeNewFile(newMap, saved.str(), error)) {
        removeScratch(newPictures);
        return false;
    }
    fs::path waiting = pictures / newMap.filename();
    if (!putInPlace(newPictures, pictures, error,
                    [&] { return renameFileInPlace(waiting, mapPath, error); })) {
        return false;
    }
    // The project only brings the play command to Tiled: without it the map is still whole and
    // in place, so the export has done its work and says what is missing.
    std::string projectError;
    if (!writeProjectFile(mapPath, projectError)) {
        std::fprintf(stderr, "tilewalker-tiled: the map is written, but not its project: %s\n",
                     projectError.c_str());
    }
    return true;
}
