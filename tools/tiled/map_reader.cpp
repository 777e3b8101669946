// Tiled's two map forms, read with pugixml and nlohmann::json into one MapInfo. Tilesets kept
// in files of their own are read from there, in either form.
#include "map_reader.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "layer_data.h"
#include "map_reader_parts.h"
#include "map_templates.h"
#include "regular_file.h"
#include "world_text.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A map of a world is a few MiB (two layers of 1000 x 1000 cells in CSV are about 8 MiB), a
// tileset far less; these bounds leave room and keep a huge or endless file from being read.
constexpr uint64_t mapFileLimit = uint64_t(32) << 20;
// Holds for tilesets in files of their own, at 8 x 1,048,576 = 8,388,608 bytes. One embedded in a
// map counts towards the map's limit instead.
constexpr uint64_t tilesetFileLimit = uint64_t(8) << 20;
// Tiled's own maps nest a few groups deep; a bound keeps the reading from running off the stack.
constexpr int groupDepthLimit = 64;
// Each nested group costs two levels of JSON, its own object and its "layers" array, so 64 groups
// take 128. The 16 on top are for what stands around and inside them, which makes 144.
constexpr int jsonDepthLimit = 2 * groupDepthLimit + 16;
// Two full layers of 1000 x 1000 cells and room for the rest; past this a JSON map is refused
// before its values take more memory.
constexpr size_t jsonValueLimit = 4'000'000;

using reader::ObjectFields;
using reader::Refusal;

// A whole number written as one, within `low` to `high`; anything else is refused, as a
// number in CSV layer data is.
int64_t wholeNumber(std::string_view text, int64_t low, int64_t high, const std::string& what) {
    // from_chars takes no leading space and no plus sign, and stops at the first character that is
    // no digit. "12.5" and "100px" therefore end early and are refused by the check on `end`; an
    // empty text or a number past 64 bits is refused through `failure`.
    int64_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        // Thrown rather than returned, so that the readers between here and readMapText need not
        // pass it on. readMapText catches it and puts the file's name in front.
        throw Refusal{what + " is \"" + std::string(text) + "\", not a whole number from " +
                      std::to_string(low) + " to " + std::to_string(high)};
    }
    return value;
}

// An attribute that is there must be a whole number; a missing one reads as `absent`.
int64_t xmlWhole(pugi::xml_node node, const char* name, int64_t low, int64_t high,
                 int64_t absent = 0) {
    // Only a missing attribute takes `absent`, which is not held against the range. One that is
    // there but empty goes on to wholeNumber and is refused.
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        return absent;
    }
    return wholeNumber(attribute.value(), low, high,
                       std::string("the ") + node.name() + "'s " + name);
}

// Layer data is decoded only for a map the size of a world; import refuses any other with a
// message about its size rather than about its data.
bool decodable(const MapInfo& map) {
    // At most 1,000,000 cells a layer pass here. The lower bounds matter too, since width and
    // height are read as signed numbers and may be zero or negative.
    return !map.infinite && map.width >= 1 && map.height >= 1 && map.width <= 1000 &&
           map.height <= 1000;
}

// Picks the reader for maps and for tileset files alike, by content and not by file extension.
bool looksLikeXml(const std::string& text) {
    // The set holds the three bytes of a UTF-8 byte order mark beside the blanks, so a marked file
    // still shows its '<' as the first character. A text of blanks alone finds nothing and goes to
    // the JSON reader, which refuses it.
    size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string::npos && text[first] == '<';
}

// ----- TMX

Properties xmlProperties(pugi::xml_node owner, const fs::path& folder) {
    Properties properties;
    // Without a "properties" element pugixml gives a null node whose children are none, so the
    // result is simply empty. When a name comes twice, the later value replaces the earlier one.
    for (pugi::xml_node property : owner.child("properties").children("property")) {
        std::string name = property.attribute("name").value();
        pugi::xml_attribute value = property.attribute("value");
        // Strings with line ends are written as the element's text instead.
        std::string text = value ? value.value() : property.text().get();
        properties.values[name] = text;
        pugi::xml_attribute type = property.attribute("type");
        // Tiled leaves the type out for strings, so a missing one is recorded as "string".
        properties.types[name] = type ? type.value() : "string";
        if (std::string(type.value()) == "file") {
            // An empty file property keeps an empty path; joined to the folder it would name the
            // folder itself. A relative text is taken from the folder, while an absolute one
            // replaces it, as operator/ does for paths.
            properties.files[name] = text.empty() ? fs::path() : folder / text;
        }
    }
    return properties;
}

// Fills in what the element itself says and leaves `firstGid` and `source` alone. Those depend on
// how the map refers to the tileset, so the caller sets them.
void readXmlTileset(pugi::xml_node node, TilesetInfo& tileset, const fs::path& folder) {
    tileset.name = node.attribute("name").value();
    tileset.tileCount = uint32_t(xmlWhole(node, "tilecount", 0, UINT32_MAX));
    tileset.objectAlignment = node.attribute("objectalignment").value();
    for (pugi::xml_node tile : node.children("tile")) {
        // The id counts within the tileset from 0; the number used in a map's layers is this id
        // plus the tileset's `firstGid`. With a `firstGid` of 101, tile 4 is 105 in the map.
        uint32_t id = uint32_t(xmlWhole(tile, "id", 0, UINT32_MAX));
        tileset.tiles[id] = xmlProperties(tile, folder);
        // The class of a tile may stand under either name, and "type" is taken first when the
        // attribute is there.
        std::string type = tile.attribute("type") ? tile.attribute("type").value()
                                                  : tile.attribute("class").value();
        if (!type.empty()) {
            // Only tiles with a class get an entry, so a lookup that finds nothing means the tile
            // has none.
            tileset.tileTypes[id] = type;
        }
    }
}

// Declared ahead because externalTileset reads both forms and stands before the JSON helpers.
std::optional<TilesetInfo> jsonTileset(const json& node, const fs::path& folder,
                                       std::string& error);
std::string jsonString(const json& node, const char* key);

// JSON parsed with its nesting and its number of values bounded: past either it is refused
// before the parser or any reader of the values goes deeper or takes more memory.
json parseJson(const std::string& text) {
    // Captured by reference, so one count runs through the whole document however the values are
    // nested. Strings, numbers, booleans and nulls are counted; arrays and objects are held by the
    // depth bound instead.
    size_t values = 0;
    json::parser_callback_t bound = [&values](int depth, json::parse_event_t event, json&) {
        // The refusal has to be an exception: returning false from the callback would only drop
        // the value at hand and let the parser run on.
        if (depth > jsonDepthLimit) {
            throw Refusal{"its JSON nests more than " + std::to_string(jsonDepthLimit) +
                          " deep, which no Tiled map does"};
        }
        if (event == json::parse_event_t::value && ++values > jsonValueLimit) {
            throw Refusal{"it holds more than " + std::to_string(jsonValueLimit) +
                          " JSON values, more than a map of a world needs"};
        }
        return true;
    };
    // The last argument turns off the parser's own exceptions. Broken JSON comes back as a
    // discarded value, which each caller must test with is_discarded() before using it.
    return json::parse(text, bound, false);
}

// Reads a tileset file in either form, whatever the form of the map that names it: a TMX map may
// use a JSON tileset and the other way round.
std::optional<TilesetInfo> externalTileset(const fs::path& file, uint32_t firstGid,
                                           std::vector<fs::path>& filesRead, std::string& error) {
    // Listed before it is opened, so the path stays in the caller's list even when the read fails.
    filesRead.push_back(file);
    std::string why;
    std::optional<std::string> text = readRegularFile(file, tilesetFileLimit, why);
    if (!text) {
        error = "cannot read the tileset file " + file.string() + ": " + why;
        return std::nullopt;
    }
    std::optional<TilesetInfo> tileset;
    if (looksLikeXml(*text)) {
        pugi::xml_document document;
        pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size());
        pugi::xml_node root = document.document_element();
        // A broken XML text and a sound one with another root element are both refused here; only
        // the first has a parser's description to add to the message.
        if (!parsed || std::string(root.name()) != "tileset") {
            error = file.string() + " is not a readable tileset" +
                    (parsed ? std::string() : std::string(": ") + parsed.description());
            return std::nullopt;
        }
        tileset.emplace();
        // Paths in the tileset's properties are relative to the tileset file, not to the map, so
        // its own folder is passed on.
        readXmlTileset(root, *tileset, file.parent_path());
    } else {
        json node = parseJson(*text);
        // A map, or any other JSON, is not read as a tileset.
        if (node.is_discarded() || !node.is_object() || node.contains("layers") ||
            jsonString(node, "type") != "tileset") {
            error = file.string() + " is not a readable tileset";
            return std::nullopt;
        }
        // Leaves `tileset` filled and goes on to the common end below, as the XML branch does. A
        // bad number in the file leaves as a Refusal instead.
        tileset = jsonTileset(node, file.parent_path(), error);
    }
    if (tileset) {
        // Set last, over whatever the tileset's reader put there: the first number is given by the
        // map's reference, and two maps may number the same tileset file differently.
        tileset->firstGid = firstGid;
        std::error_code failure;
        // Canonical, so that one file reached by different spellings, such as "a/../t.tsx" and
        // "t.tsx", gets one path. The overload with an error code keeps a file system failure from
        // throwing.
        tileset->source = fs::weakly_canonical(file, failure);
    }
    return tileset;
}

// Turns a layer's <data> element into exactly `count` tile numbers or fails with a message, to
// which the caller adds the layer's name.
std::optional<std::vector<uint32_t>> xmlLayerData(pugi::xml_node data, size_t count,
                                                  std::string& error) {
    std::string encoding = data.attribute("encoding").value();
    // Tested before the encoding, because chunked data also carries one while its cells sit in
    // child elements.
    if (data.child("chunk")) {
        error = "the layer is stored in chunks, as in an infinite map";
        return std::nullopt;
    }
    if (encoding == "csv") {
        return gidsFromCsv(data.text().get(), count, error);
    }
    if (encoding == "base64") {
        return gidsFromBase64(data.text().get(), data.attribute("compression").value(), count,
                              error);
    }
    if (!encoding.empty()) {
        error = "the layer data has the encoding \"" + encoding + "\"";
        return std::nullopt;
    }
    // Also reached with a null node when the layer has no <data> element. It then holds 0 cells,
    // and the size check refuses it, as `count` is at least 1 for a decodable map.
    std::vector<uint32_t> gids;  // the old form: one <tile gid=".."/> per cell
    for (pugi::xml_node tile : data.children("tile")) {
        gids.push_back(uint32_t(xmlWhole(tile, "gid", 0, UINT32_MAX)));
        // Stops at the first cell too many. For a 10 x 10 map that is the 101st, so the message
        // says 101 however many follow.
        if (gids.size() > count) {
            break;  // too many: the size check below says so without reading them all
        }
    }
    if (gids.size() != count) {
        error = "the layer holds " + std::to_string(gids.size()) + " cells, not the " +
                std::to_string(count) + " of the map's size";
        return std::nullopt;
    }
    return gids;
}

// What a layer takes from the groups that hold it, and where templates are read.
struct LayerContext {
    // Borrowed, not owned: the Templates object belongs to the function that reads the map and
    // outlives the whole walk through its layers.
    Templates* templates = nullptr;
    bool visible = true;
    double offsetX = 0;
    double offsetY = 0;
    int depth = 0;

    // Visibility is joined with "and", offsets add up: a layer moved by 8 in a group moved by 16
    // ends at 24, and a hidden group hides all it holds. The outer context stays unchanged, so
    // layers side by side do not affect each other.
    LayerContext inner(bool shown, double dx, double dy) const {
        return {templates, visible && shown, offsetX + dx, offsetY + dy, depth + 1};
    }
};

// An object as Tiled shows it: its own fields over its template's.
ObjectInfo shownObject(ObjectFields own, const std::string& templateFile, const fs::path& folder,
                       const LayerContext& context) {
    // A template's path is relative to the file that names it, like a tileset's. This comes before
    // the defaults below, so that a default is used only for a field still unset after the merge.
    if (!templateFile.empty()) {
        own = overTemplate(own, context.templates->fields(folder / templateFile));
    }
    ObjectInfo object;
    object.name = own.name.value_or("");
    object.type = own.type.value_or("");
    object.rotation = own.rotation.value_or(0);
    object.visible = own.visible.value_or(true);
    // Stays optional: without a number the object is no tile object, which is different from the
    // number 0.
    object.gid = own.gid;
    object.properties = std::move(own.properties);
    object.layerVisible = context.visible;
    object.offsetX = context.offsetX;
    object.offsetY = context.offsetY;
    // The id, the position and the layer's name are not set here. They belong to the object in the
    // map, never to its template, and the caller fills them in from the map's own node.
    return object;
}

// Walks the children in file order and appends to `map`, calling itself for groups. The map's size
// must be read before this, since it decides whether layer data is decoded and how many cells are
// expected.
bool readXmlLayers(pugi::xml_node parent, MapInfo& map, const fs::path& folder, std::string& error,
                   const LayerContext& context) {
    // The map itself is depth 0, so 64 groups inside one another pass and the 65th is refused
    // before its children are read.
    if (context.depth > groupDepthLimit) {
        error = "the map's layer groups nest more than " + std::to_string(groupDepthLimit) +
                " deep: take some layers out of their groups";
        return false;
    }
    // A negative side counts as 0, so the cast to size_t cannot wrap. Both sides were bounded by
    // INT32_MAX when read, so the product stays below about 4.6e18, within int64_t.
    size_t count = size_t(std::max<int64_t>(map.width, 0) * std::max<int64_t>(map.height, 0));
    for (pugi::xml_node node : parent.children()) {
        std::string kind = node.name();
        // Worked out for every child, whatever its kind. Elements that are no layer, such as
        // tilesets and properties, then match no branch and are passed over.
        LayerContext layerContext = context.inner(node.attribute("visible").as_int(1) != 0,
                                                  node.attribute("offsetx").as_double(),
                                                  node.attribute("offsety").as_double());
        if (kind == "layer") {
            TileLayerInfo layer;
            layer.name = node.attribute("name").value();
            layer.visible = layerContext.visible;
            layer.offsetX = layerContext.offsetX;
            layer.offsetY = layerContext.offsetY;
            std::optional<std::vector<uint32_t>> gids;
            // When the size is not decodable, the layer is still recorded, with its name,
            // visibility and offset but no cells, so import can go on to its message about the
            // size.
            if (decodable(map)) {
                gids = xmlLayerData(node.child("data"), count, error);
                if (!gids) {
                    error = "layer \"" + layer.name + "\": " + error;
                    return false;
                }
                layer.gids = std::move(*gids);
            }
            map.tileLayers.push_back(std::move(layer));
        } else if (kind == "objectgroup") {
            std::string layerName = node.attribute("name").value();
            for (pugi::xml_node item : node.children("object")) {
                // Gets the layer's own context, not the parent's, so the layer's offset and hidden
                // flag reach each object.
                ObjectInfo object =
                    shownObject(reader::xmlObjectFields(item, folder),
                                item.attribute("template").value(), folder, layerContext);
                object.id = int(xmlWhole(item, "id", 0, INT32_MAX));
                object.x = item.attribute("x").as_double();
                object.y = item.attribute("y").as_double();
                object.layer = layerName;
                map.objects.push_back(std::move(object));
            }
        } else if (kind == "imagelayer") {
            // Hidden image layers and those without an image are left out, as they show nothing in
            // Tiled.
            if (layerContext.visible && node.child("image")) {
                map.imageLayers.push_back(node.attribute("name").value());
            }
        } else if (kind == "group") {
            // Passes the group's context down and the same `map`, which is how the groups come out
            // flattened and in file order.
            if (!readXmlLayers(node, map, folder, error, layerContext)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<MapInfo> readXmlMap(const std::string& text, const fs::path& file,
                                  std::string& error) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    pugi::xml_node root = document.child("map");
    // The text is sound XML but holds no map. The two other Tiled files a user might easily pick
    // get a message that says what to import instead; the rest fall to the general one below.
    if (parsed && !root) {
        std::string name = document.document_element().name();
        if (name == "tileset" || name == "template") {
            error = file.string() + " is " +
                    (name == "tileset" ? "a tileset" : "an object template") +
                    ", not a map: import the map (.tmx or .json) that uses it";
            return std::nullopt;
        }
    }
    if (!parsed || !root) {
        error = file.string() + " is not a readable TMX map" +
                (parsed ? std::string() : std::string(": ") + parsed.description());
        return std::nullopt;
    }
    fs::path folder = file.parent_path();
    MapInfo map;
    map.orientation = root.attribute("orientation").value();
    // Bounded only to 32 bits, so that a size no world can have, even a negative one, is still
    // read and can be refused by import in terms of the world.
    map.width = xmlWhole(root, "width", INT32_MIN, INT32_MAX);
    map.height = xmlWhole(root, "height", INT32_MIN, INT32_MAX);
    map.tileWidth = xmlWhole(root, "tilewidth", INT32_MIN, INT32_MAX);
    map.tileHeight = xmlWhole(root, "tileheight", INT32_MIN, INT32_MAX);
    map.infinite = xmlWhole(root, "infinite", 0, 1) != 0;
    map.properties = xmlProperties(root, folder);
    for (pugi::xml_node node : root.children("tileset")) {
        // A missing number reads as 1, the first one a tileset can have, because 0 stands for an
        // empty cell.
        uint32_t firstGid = uint32_t(xmlWhole(node, "firstgid", 1, UINT32_MAX, 1));
        if (pugi::xml_attribute source = node.attribute("source")) {
            // Given the map's own list of files, so the tilesets are recorded in the order they
            // are used.
            std::optional<TilesetInfo> tileset =
                externalTileset(folder / source.value(), firstGid, map.filesRead, error);
            if (!tileset) {
                return std::nullopt;
            }
            map.tilesets.push_back(std::move(*tileset));
        } else {
            TilesetInfo tileset;
            tileset.firstGid = firstGid;
            readXmlTileset(node, tileset, folder);
            map.tilesets.push_back(std::move(tileset));
        }
    }
    // One for the whole map, made once the tilesets are in `map` and before any object is read.
    // The contexts hold only its address, so it must live until the layers are done.
    Templates templates(map);
    if (!readXmlLayers(root, map, folder, error, LayerContext{&templates})) {
        return std::nullopt;
    }
    return map;
}

// ----- JSON

int64_t jsonWhole(const json& value, const std::string& what, int64_t low, int64_t high) {
    // nlohmann::json keeps whole numbers of 0 and up as unsigned and negative ones as signed. The
    // first test keeps a number above INT64_MAX from turning negative in the cast: it enters
    // neither branch and is refused. So is 5.0, which is kept as a fraction.
    if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT64_MAX)) {
        int64_t whole = int64_t(value.get<uint64_t>());
        if (whole >= low && whole <= high) {
            return whole;
        }
    } else if (value.is_number_integer() && !value.is_number_unsigned()) {
        int64_t whole = value.get<int64_t>();
        if (whole >= low && whole <= high) {
            return whole;
        }
    }
    std::string shown = value.dump();
    // The value may be a whole array or a long string. It is cut to 37 characters and three dots,
    // 40 in all, to keep the message readable.
    if (shown.size() > 40) {
        shown = shown.substr(0, 37) + "...";
    }
    throw Refusal{what + " is " + shown + ", not a whole number from " + std::to_string(low) +
                  " to " + std::to_string(high)};
}

// Gives a value the text it would have in TMX, so both forms yield the same Properties: the string
// "a" without quotes, true as "true", 12 as "12". Anything else, a fraction or an object, is
// written as JSON.
std::string jsonText(const json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number_integer()) {
        return std::to_string(value.get<int64_t>());
    }
    return value.dump();
}

// A key's whole number; a missing key reads as `absent`, and anything but a whole number
// within `low` to `high` (a fraction, 1e30, a string, null) is refused.
int64_t jsonInt(const json& node, const char* key, int64_t low = INT32_MIN,
                int64_t high = INT32_MAX, int64_t absent = 0) {
    // find() gives end() on a value that is no object, so such a node reads as having no keys and
    // does not throw.
    auto found = node.find(key);
    if (found == node.end()) {
        return absent;
    }
    return jsonWhole(*found, std::string("the \"") + key + "\" value", low, high);
}

std::string jsonString(const json& node, const char* key) {
    auto found = node.find(key);
    // Lenient, unlike jsonInt: a missing key and a value of another sort both read as empty.
    // Callers that must tell them apart test with contains() first.
    return found != node.end() && found->is_string() ? found->get<std::string>() : "";
}

Properties jsonProperties(const json& owner, const fs::path& folder) {
    Properties properties;
    auto list = owner.find("properties");
    if (list == owner.end() || !list->is_array()) {
        return properties;
    }
    for (const json& property : *list) {
        std::string name = jsonString(property, "name");
        // The test with contains() is needed: operator[] on a constant object must not be asked
        // for a key that is not there.
        std::string text = property.contains("value") ? jsonText(property["value"]) : "";
        properties.values[name] = text;
        std::string type = jsonString(property, "type");
        properties.types[name] = type.empty() ? "string" : type;
        if (type == "file") {
            properties.files[name] = text.empty() ? fs::path() : folder / text;
        }
    }
    return properties;
}

std::optional<TilesetInfo> jsonTileset(const json& node, const fs::path& folder, std::string&) {
    TilesetInfo tileset;
    // Counts for a tileset embedded in the map. For one in its own file, externalTileset puts the
    // map's number over it.
    tileset.firstGid = uint32_t(jsonInt(node, "firstgid", 1, UINT32_MAX, 1));
    tileset.name = jsonString(node, "name");
    tileset.tileCount = uint32_t(jsonInt(node, "tilecount", 0, UINT32_MAX));
    tileset.objectAlignment = jsonString(node, "objectalignment");
    if (auto tiles = node.find("tiles"); tiles != node.end() && tiles->is_array()) {
        for (const json& tile : *tiles) {
            uint32_t id = uint32_t(jsonInt(tile, "id", 0, UINT32_MAX));
            tileset.tiles[id] = jsonProperties(tile, folder);
            std::string type = jsonString(tile, "type");
            // An empty "type" counts as none here, and "class" is tried next.
            if (type.empty()) {
                type = jsonString(tile, "class");
            }
            if (!type.empty()) {
                tileset.tileTypes[id] = type;
            }
        }
    }
    return tileset;
}

double jsonNumber(const json& node, const char* key, double absent = 0) {
    auto found = node.find(key);
    // Whole numbers and fractions both pass; anything else reads as `absent` and is not refused,
    // as with offsets and positions in TMX.
    return found != node.end() && found->is_number() ? found->get<double>() : absent;
}

bool jsonFlag(const json& node, const char* key, bool absent) {
    auto found = node.find(key);
    return found != node.end() && found->is_boolean() ? found->get<bool>() : absent;
}

// The JSON twin of readXmlLayers, with the same order, contexts and depth bound; a change to what
// one puts in `map` belongs in the other too.
bool readJsonLayers(const json& parent, MapInfo& map, const fs::path& folder, std::string& error,
                    const LayerContext& context) {
    if (context.depth > groupDepthLimit) {
        error = "the map's layer groups nest more than " + std::to_string(groupDepthLimit) +
                " deep: take some layers out of their groups";
        return false;
    }
    auto layers = parent.find("layers");
    // A group without layers is empty, not broken, so the reading goes on.
    if (layers == parent.end() || !layers->is_array()) {
        return true;
    }
    size_t count = size_t(std::max<int64_t>(map.width, 0) * std::max<int64_t>(map.height, 0));
    for (const json& node : *layers) {
        std::string kind = jsonString(node, "type");
        // The defaults are those of TMX: a layer is shown and not moved unless it says otherwise.
        LayerContext layerContext =
            context.inner(jsonFlag(node, "visible", true), jsonNumber(node, "offsetx"),
                          jsonNumber(node, "offsety"));
        if (kind == "tilelayer") {
            TileLayerInfo layer;
            layer.name = jsonString(node, "name");
            layer.visible = layerContext.visible;
            layer.offsetX = layerContext.offsetX;
            layer.offsetY = layerContext.offsetY;
            if (decodable(map)) {
                auto data = node.find("data");
                std::optional<std::vector<uint32_t>> gids;
                // The sort of the value picks the decoding: an array holds the tile numbers
                // themselves, a string holds them as base64.
                if (data != node.end() && data->is_array()) {
                    gids.emplace();
                    // The size is compared before any number is converted, so an array of the
                    // wrong length costs no further work.
                    if (data->size() != count) {
                        error = "the layer holds " + std::to_string(data->size()) +
                                " cells, not the " + std::to_string(count) + " of the map's size";
                        return false;
                    }
                    // Refused as the same number in CSV would be: each one a tile number.
                    for (const json& gid : *data) {
                        // The bound is UINT32_MAX because the top bits of a tile number hold its
                        // flip flags. A tile flipped left to right has 2147483648 added, which
                        // would not fit a signed 32-bit number.
                        gids->push_back(uint32_t(
                            jsonWhole(gid, "a tile number of the layer's data", 0, UINT32_MAX)));
                    }
                    if (gids->size() != count) {
                        error = "the layer holds " + std::to_string(gids->size()) +
                                " cells, not the " + std::to_string(count) + " of the map's size";
                        gids.reset();
                    }
                } else if (data != node.end() && data->is_string()) {
                    gids = gidsFromBase64(data->get<std::string>(), jsonString(node, "compression"),
                                          count, error);
                } else {
                    error = "the layer has no data";
                }
                // The string and the missing-data cases meet here, with the reason already in
                // `error`; the layer's name is put in front of it.
                if (!gids) {
                    error = "layer \"" + layer.name + "\": " + error;
                    return false;
                }
                layer.gids = std::move(*gids);
            }
            map.tileLayers.push_back(std::move(layer));
        } else if (kind == "objectgroup") {
            auto objects = node.find("objects");
            // A layer without a list of objects adds nothing, and the layers after it are still
            // read.
            if (objects == node.end() || !objects->is_array()) {
                continue;
            }
            for (const json& item : *objects) {
                ObjectInfo object = shownObject(reader::jsonObjectFields(item, folder),
                                                jsonString(item, "template"), folder, layerContext);
                object.id = int(jsonInt(item, "id", 0, INT32_MAX));
                object.x = jsonNumber(item, "x");
                object.y = jsonNumber(item, "y");
                object.layer = jsonString(node, "name");
                map.objects.push_back(std::move(object));
            }
        } else if (kind == "imagelayer") {
            if (layerContext.visible && !jsonString(node, "image").empty()) {
                map.imageLayers.push_back(jsonString(node, "name"));
            }
        } else if (kind == "group") {
            if (!readJsonLayers(node, map, folder, error, layerContext)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<MapInfo> readJsonMap(const std::string& text, const fs::path& file,
                                   std::string& error) {
    json root = parseJson(text);
    // Texts that are neither form end here too, since all that does not begin with '<' is tried as
    // JSON.
    if (root.is_discarded() || !root.is_object()) {
        error = file.string() + " is neither a TMX map nor a readable JSON map";
        return std::nullopt;
    }
    std::string type = jsonString(root, "type");
    if (type == "tileset" || type == "template") {
        error = file.string() + " is " + (type == "tileset" ? "a tileset" : "an object template") +
                ", not a map: import the map (.tmx or .json) that uses it";
        return std::nullopt;
    }
    fs::path folder = file.parent_path();
    MapInfo map;
    map.orientation = jsonString(root, "orientation");
    map.width = jsonInt(root, "width");
    map.height = jsonInt(root, "height");
    map.tileWidth = jsonInt(root, "tilewidth");
    map.tileHeight = jsonInt(root, "tileheight");
    if (auto infinite = root.find("infinite"); infinite != root.end()) {
        // Accepts true and false as well as 0 and 1; when the key is missing, the map stays
        // finite.
        map.infinite =
            infinite->is_boolean() ? infinite->get<bool>() : jsonInt(root, "infinite", 0, 1) != 0;
    }
    map.properties = jsonProperties(root, folder);
    if (auto tilesets = root.find("tilesets"); tilesets != root.end() && tilesets->is_array()) {
        for (const json& node : *tilesets) {
            std::optional<TilesetInfo> tileset;
            // The key itself tells an external tileset from an embedded one; the rest of the node
            // is then ignored but for "firstgid".
            if (node.contains("source")) {
                tileset = externalTileset(folder / jsonString(node, "source"),
                                          uint32_t(jsonInt(node, "firstgid", 1, UINT32_MAX, 1)),
                                          map.filesRead, error);
            } else {
                tileset = jsonTileset(node, folder, error);
            }
            if (!tileset) {
                return std::nullopt;
            }
            map.tilesets.push_back(std::move(*tileset));
        }
    }
    // Made after the tilesets and before the layers, as in readXmlMap, and kept alive for the
    // contexts that point to it.
    Templates templates(map);
    if (!readJsonLayers(root, map, folder, error, LayerContext{&templates})) {
        return std::nullopt;
    }
    return map;
}

// Sets a field only when the object has its attribute. An unset field is what lets a template's
// value show through, so defaults must not be filled in here; shownObject does that after the
// merge.
ObjectFields xmlFields(pugi::xml_node object, const fs::path& folder) {
    ObjectFields fields;
    if (pugi::xml_attribute name = object.attribute("name")) {
        fields.name = name.value();
    }
    if (pugi::xml_attribute type =
            object.attribute("type") ? object.attribute("type") : object.attribute("class")) {
        fields.type = type.value();
    }
    if (pugi::xml_attribute rotation = object.attribute("rotation")) {
        fields.rotation = rotation.as_double();
    }
    if (pugi::xml_attribute visible = object.attribute("visible")) {
        fields.visible = visible.as_int(1) != 0;
    }
    if (object.attribute("gid")) {
        // Kept with its flip flags, so the whole 32-bit range is allowed.
        fields.gid = uint32_t(xmlWhole(object, "gid", 0, UINT32_MAX));
    }
    fields.properties = xmlProperties(object, folder);
    return fields;
}

// Follows xmlFields: the tests with contains() keep "not given" apart from "given as empty or
// zero", which the lenient readers alone would blur.
ObjectFields jsonFields(const json& object, const fs::path& folder) {
    ObjectFields fields;
    if (object.contains("name")) {
        fields.name = jsonString(object, "name");
    }
    if (object.contains("type") || object.contains("class")) {
        std::string type = jsonString(object, "type");
        fields.type = type.empty() ? jsonString(object, "class") : type;
    }
    if (object.contains("rotation")) {
        fields.rotation = jsonNumber(object, "rotation");
    }
    if (object.contains("visible")) {
        // A key that is there but holds no boolean counts as shown.
        fields.visible = jsonFlag(object, "visible", true);
    }
    if (object.contains("gid")) {
        fields.gid = uint32_t(jsonInt(object, "gid", 0, UINT32_MAX));
    }
    fields.properties = jsonProperties(object, folder);
    return fields;
}

}  // namespace

namespace reader {

// The leading :: reaches the function in the unnamed namespace above. Without it the name would
// mean this very function, which would call itself without end.
bool looksLikeXml(const std::string& text) { return ::looksLikeXml(text); }
json parseJson(const std::string& text) { return ::parseJson(text); }
Properties xmlProperties(pugi::xml_node owner, const fs::path& folder) {
    return ::xmlProperties(owner, folder);
}
Properties jsonProperties(const json& owner, const fs::path& folder) {
    return ::jsonProperties(owner, folder);
}
// Needs no :: because the function above has another name. The same goes for jsonObjectFields.
ObjectFields xmlObjectFields(pugi::xml_node object, const fs::path& folder) {
    return xmlFields(object, folder);
}
ObjectFields jsonObjectFields(const json& object, const fs::path& folder) {
    return jsonFields(object, folder);
}
void readXmlTileset(pugi::xml_node node, TilesetInfo& tileset, const fs::path& folder) {
    ::readXmlTileset(node, tileset, folder);
}
std::optional<TilesetInfo> jsonTileset(const json& node, const fs::path& folder,
                                       std::string& error) {
    return ::jsonTileset(node, folder, error);
}
// Works on the caller's list and error text just as for a map's own tilesets. A Refusal passes
// through it, so the caller needs a handler further up.
std::optional<TilesetInfo> externalTileset(const fs::path& file, uint32_t firstGid,
                                           std::vector<fs::path>& filesRead, std::string& error) {
    return ::externalTileset(file, firstGid, filesRead, error);
}

}  // namespace reader

// Only fetches the text, within mapFileLimit; the choice of form and the handling of refusals are
// in readMapText.
std::optional<MapInfo> readMap(const fs::path& file, std::string& error) {
    std::string why;
    std::optional<std::string> text = readRegularFile(file, mapFileLimit, why);
    if (!text) {
        error = "cannot read " + file.string() + ": " + why;
        return std::nullopt;
    }
    return readMapText(*text, file, error);
}

std::optional<MapInfo> readMapText(const std::string& text, const fs::path& file,
                                   std::string& error) {
    // The one place where the readers' exceptions become an error text. A failure they report by
    // returning nothing has already set `error` and comes out through the return inside.
    try {
        std::optional<MapInfo> map =
            looksLikeXml(text) ? readXmlMap(text, file, error) : readJsonMap(text, file, error);
        if (map) {
            // Put in front because the tilesets were added while the map was being read, and the
            // list is to begin with the map's own file.
            map->filesRead.insert(map->filesRead.begin(), file);
        }
        return map;
    } catch (const Refusal& refusal) {
        error = file.string() + " cannot be read as a world's map: " + refusal.why;
    } catch (const json::exception& failure) {
        // Reached when nlohmann::json itself throws, as it does when a value is asked for as a
        // type it does not have.
        error = file.string() + " has a value of the wrong sort: " + failure.what();
    }
    return std::nullopt;
}
