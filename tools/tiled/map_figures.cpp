// Which objects of a map are the world's figures, which cell each stands on as Tiled draws it
// (offsets, rotation and the tileset's anchor taken in), and what role and kind it has.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "import_parts.h"
#include "map_import.h"
#include "map_terms.h"
#include "world/view.h"
#include "world/world.h"

namespace import {

// Turns the objects of one or more maps into the start point and enemy list of an ImportedWorld.
// The walk over the objects skips hidden ones, settles each role from the object and its tile,
// then finds the cell and, for an enemy, the kind. Tile lookups expect a gid with its flip flags
// already cleared, and give it to the tileset with the greatest first gid not above it. The first
// broken rule stops the walk with a message, possibly after some figures were stored, while
// warnings are added only once nothing can be refused any more.
const TilesetInfo* tilesetOf(const MapInfo& map, uint32_t gid) {
    const TilesetInfo* owner = nullptr;
    for (const TilesetInfo& tileset : map.tilesets) {
        // Tilesets may come in any order: with first gids 101 and 1, gid 150 meets both and stays
        // with 101. There is no upper bound, so a gid past the last tile still gets that tileset.
        if (tileset.firstGid <= gid && (!owner || tileset.firstGid > owner->firstGid)) {
            owner = &tileset;
        }
    }
    return owner;
}

// The tiles are keyed by local id, so gid 105 in a tileset starting at 101 is looked up as 4. Null
// means either no owning tileset or no entry for the tile; otherwise the pointer leads into the
// map and lives no longer than it.
const Properties* tilePropertiesOf(const MapInfo& map, uint32_t gid) {
    const TilesetInfo* tileset = tilesetOf(map, gid);
    if (!tileset) {
        return nullptr;
    }
    auto tile = tileset->tiles.find(gid - tileset->firstGid);
    return tile == tileset->tiles.end() ? nullptr : &tile->second;
}

const std::string* tileTypeOf(const MapInfo& map, uint32_t gid) {
    const TilesetInfo* tileset = tilesetOf(map, gid);
    if (!tileset) {
        return nullptr;
    }
    auto tile = tileset->tileTypes.find(gid - tileset->firstGid);
    return tile == tileset->tileTypes.end() ? nullptr : &tile->second;
}

std::string tileName(const MapInfo& map, uint32_t gid) {
    const TilesetInfo* tileset = tilesetOf(map, gid);
    if (!tileset) {
        return "tile number " + std::to_string(gid) + ", which no tileset of the map holds";
    }
    return "tile " + std::to_string(gid - tileset->firstGid) + " of the tileset \"" +
           tileset->name + "\"";
}

std::string cellName(int64_t x, int64_t y) {
    return "column " + std::to_string(x) + ", row " + std::to_string(y);
}

std::string objectName(const ObjectInfo& object) {
    std::string name = "object " + std::to_string(object.id);
    if (!object.name.empty()) {
        name += " (\"" + object.name + "\")";
    }
    return name;
}

// The items are only the ones kept for show, while total counts all of them: three items of a
// total of 5 give "a; b; c and 2 more".
std::string firstFew(const std::vector<std::string>& items, size_t total) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : "; ") + items[i];
    }
    if (total > items.size()) {
        text += " and " + std::to_string(total - items.size()) + " more";
    }
    return text;
}

// A missing property and one that is not a whole number both give nullopt, so a caller that must
// tell them apart looks the property up first. Other types, such as bool, are refused even when
// their text is a number.
std::optional<int64_t> wholeValue(const Properties& properties, const std::string& name) {
    const std::string* text = properties.find(name);
    if (!text) {
        return std::nullopt;
    }
    const std::string& type = properties.typeOf(name);
    int64_t value = 0;
    auto [end, failure] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The end check makes the whole text count: "12a" parses as 12 but stops early and is refused
    // here.
    if (failure == std::errc() && end == text->data() + text->size() &&
        (type == "int" || type == "string" || type == "float")) {
        return value;
    }
    if (type == "float") {
        // Tiled writes a float as short as it goes ("2"), but a file may hold "2.0" or "2e0".
        char* stop = nullptr;
        double number = std::strtod(text->c_str(), &stop);
        // Below 1e15 a double holds each whole number exactly and fits int64_t, so the cast loses
        // nothing; "2.5" fails the floor test.
        if (stop == text->c_str() + text->size() && !text->empty() && std::isfinite(number) &&
            number == std::floor(number) && std::fabs(number) < 1e15) {
            return int64_t(number);
        }
    }
    return std::nullopt;
}

// With cells of 32 pixels, 64 gives 2 and -32 gives -1, while 40 gives nullopt.
std::optional<int64_t> offsetCells(double pixels) {
    if (!std::isfinite(pixels) || std::fabs(pixels) > 1e9 || std::fmod(pixels, cellPixels) != 0) {
        return std::nullopt;
    }
    return int64_t(pixels / cellPixels);
}

}  // namespace import

using namespace import;

namespace {

const std::string* ownProperty(const ObjectInfo& object, const std::string& name) {
    return object.properties.find(name);
}

// The flip flags sit in the gid's high bits, so left in place they would make the lookup miss the
// tile or pick the wrong tileset.
const Properties* tileOf(const MapInfo& map, const ObjectInfo& object) {
    return object.gid ? tilePropertiesOf(map, *object.gid & ~flipFlags) : nullptr;
}

// The role the object gives itself (its Type, else its "role" property) and the one its
// tile gives it (the tile's class, else its "role" property).
std::string ownRole(const ObjectInfo& object) {
    if (!object.type.empty()) {
        return object.type;
    }
    const std::string* role = ownProperty(object, terms::roleProperty);
    return role ? *role : "";
}

std::string tileRole(const MapInfo& map, const ObjectInfo& object) {
    if (!object.gid) {
        return "";
    }
    // A class on the tile hides its "role" property, just as an object's Type does in ownRole.
    if (const std::string* type = tileTypeOf(map, *object.gid & ~flipFlags)) {
        return *type;
    }
    const Properties* tile = tileOf(map, object);
    const std::string* role = tile ? tile->find(terms::roleProperty) : nullptr;
    return role ? *role : "";
}

bool isFigureRole(const std::string& role) {
    return role == terms::startRole || role == terms::enemyRole;
}

// The cell under an object's anchor as Tiled draws it: a tile object's anchor is its
// bottom-left corner in an orthogonal map (unless its tileset says otherwise), any other
// object's its top-left; the object turns about it. The cell is the one that holds the pixel
// just inside the anchor's corner of the object, turned with it.
bool cellOf(const MapInfo& map, const ObjectInfo& object, int32_t& x, int32_t& y,
            std::string& error) {
    bool bottom = false;
    if (object.gid) {
        const TilesetInfo* tileset = tilesetOf(map, *object.gid & ~flipFlags);
        std::string alignment = tileset ? tileset->objectAlignment : "";
        // A gid that no tileset owns has an empty alignment here and so counts as bottom left too.
        // An object without a gid skips this block and keeps its top-left anchor.
        if (alignment.empty() || alignment == "unspecified" || alignment == "bottomleft") {
            bottom = true;
        } else if (alignment != "topleft") {
            error = "the tileset \"" + (tileset ? tileset->name : "") +
                    "\" aligns its tile objects \"" + alignment +
                    "\": set its Object Alignment to Bottom Left or Top Left";
            return false;
        }
    }
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below, while 450 becomes 90.
    double turn = std::fmod(object.rotation, 360);
    turn = turn < 0 ? turn + 360 : turn;
    // Written as a negated list so that NaN, which equals nothing, is refused as well.
    if (!(turn == 0 || turn == 90 || turn == 180 || turn == 270)) {
        error = objectName(object) + " is rotated by " + std::to_string(object.rotation) +
                " degrees; a figure stands on one cell only turned by a quarter: set its "
                "Rotation to 0, 90, 180 or 270";
        return false;
    }
    // The way into the object from its anchor, unturned: right and up, or right and down;
    // each quarter turn clockwise takes (right, down) to (-down, right).
    int right = 1, down = bottom ? -1 : 1;
    // A bottom-left object starts as (1, -1), right and up. One quarter turn makes it (1, 1),
    // right and down, and a second makes it (-1, 1).
    for (int quarter = 0; quarter < int(turn / 90); ++quarter) {
        int nextRight = -down;
        down = right;
        right = nextRight;
    }
    double px = object.x + object.offsetX, py = object.y + object.offsetY;
    // The two roundings differ only on a cell border, where the object's direction decides. An
    // unturned tile object at (64, 64) reaches right and up, so its column is floor(2) = 2 and its
    // row ceil(2) - 1 = 1, which undoes the y + 1 that export writes.
    double column = right > 0 ? std::floor(px / cellPixels) : std::ceil(px / cellPixels) - 1;
    double row = down > 0 ? std::floor(py / cellPixels) : std::ceil(py / cellPixels) - 1;
    // The bound keeps the casts to int32_t defined, and the negated form also refuses NaN. Cells
    // left of or above the map pass, as negative numbers.
    if (!(std::fabs(column) <= INT32_MAX && std::fabs(row) <= INT32_MAX)) {
        error = objectName(object) + " lies too far out for a world: move it nearer the map";
        return false;
    }
    x = int32_t(column);
    y = int32_t(row);
    return true;
}

// An enemy's kind as Tiled shows it: the object's own "kind" (or its template's) over its
// tile's; where both are there they must agree, as Tiled draws the tile's figure.
bool kindOf(const MapInfo& map, const ObjectInfo& object, int8_t& kind, std::string& error) {
    const Properties* tile = tileOf(map, object);
    // Only presence is tested here. An own "kind" that cannot be read is therefore refused below,
    // not replaced by the tile's.
    bool own = ownProperty(object, terms::kindProperty) != nullptr;
    bool shown = tile && tile->find(terms::kindProperty);
    const Properties* from = own ? &object.properties : shown ? tile : nullptr;
    if (!from) {
        error = objectName(object) +
                " is an enemy without a kind: give it an int property \"kind\" (or give its "
                "tile one)";
        return false;
    }
    std::optional<int64_t> value = wholeValue(*from, terms::kindProperty);
    // The record stores the kind as int8_t, so the range is checked before the cast; 200 would
    // otherwise turn into another kind.
    if (!value || *value < -128 || *value > 127) {
        error = objectName(object) + (own ? "" : "'s tile") + " has the " +
                from->typeOf(terms::kindProperty) + " property \"kind\" = \"" +
                *from->find(terms::kindProperty) +
                "\"; an enemy's kind is a whole number from -128 to 127: make it an int property";
        return false;
    }
    if (own && shown) {
        std::optional<int64_t> tileKind = wholeValue(*tile, terms::kindProperty);
        // The value is known to be there, so a tile kind that is not a whole number also counts as
        // a disagreement, and the message then shows its raw text.
        if (tileKind != value) {
            error = objectName(object) + " has the kind " + std::to_string(*value) +
                    " of its own but shows the figure of kind " +
                    (tileKind ? std::to_string(*tileKind) : *tile->find(terms::kindProperty)) +
                    " (" + tileName(map, *object.gid & ~flipFlags) +
                    "): set its \"kind\" to the figure's, or give it the figure of its kind";
            return false;
        }
    }
    kind = int8_t(*value);
    return true;
}

}  // namespace

// The kinds in world.text must be filled in before this call, as enemies are checked against their
// number. Enemies are appended in the order of the maps and of the objects within each.
bool readFigures(const std::vector<const MapInfo*>& maps, ImportedWorld& world,
                 std::string& error) {
    WorldText& text = world.text;
    // Counted across all maps together, so two maps with one start point each are refused.
    int starts = 0;
    std::vector<std::string> hidden, others, nameless;
    size_t hiddenCount = 0, otherCount = 0, namelessCount = 0;
    for (const MapInfo* part : maps) {
        const MapInfo& map = *part;
        for (const ObjectInfo& object : map.objects) {
            // Hidden objects leave before any check, so a hidden second start or a badly turned
            // enemy does not stop the import.
            if (!object.visible || !object.layerVisible) {
                // Each one is counted, but only the first three names are kept for firstFew.
                if (++hiddenCount <= 3) {
                    hidden.push_back(objectName(object));
                }
                continue;
            }
            std::string own = ownRole(object), shown = tileRole(map, object);
            // Only two different figure roles clash. An own role that is no figure role wins
            // outright in the next step, so an object of Type "note" showing an enemy tile is not
            // an enemy.
            if (isFigureRole(own) && isFigureRole(shown) && own != shown) {
                error = objectName(object) + " has the Type \"" + own + "\" but shows the " +
                        shown + "'s figure (" + tileName(map, *object.gid & ~flipFlags) +
                        "): give it the figure of its Type, or clear its Type";
                return false;
            }
            std::string role = own.empty() ? shown : own;
            if (!isFigureRole(role)) {
                // The figures layer is strict, while on other layers such an object is only
                // counted for a warning.
                if (object.layer == terms::figuresLayer) {
                    error = objectName(object) + " on the layer \"" + object.layer +
                            "\" is neither the start point nor an enemy: set its Type to \"start\" "
                            "or \"enemy\", move it to a layer of notes, or delete it";
                    return false;
                }
                if (++otherCount <= 3) {
                    others.push_back(objectName(object));
                }
                continue;
            }
            // cellOf adds the offset to the object's position, so a layer offset of 64 moves its
            // figures two columns or rows. Only figures are held to this, as other objects have
            // already been passed over.
            for (double offset : {object.offsetX, object.offsetY}) {
                if (!offsetCells(offset)) {
                    error = "the layer \"" + object.layer +
                            "\" (or a group holding it) is offset by " + std::to_string(offset) +
                            " pixels, so its figures stand between cells: make its Offset a whole "
                            "number of cells (a multiple of 32), or 0";
                    return false;
                }
            }
            int32_t x = 0, y = 0;
            if (!cellOf(map, object, x, y, error)) {
                return false;
            }
            if (role == terms::startRole) {
                if (++starts > 1) {
                    error = "the map has more than one start point (" + objectName(object) +
                            " is another): delete all but one";
                    return false;
                }
                text.spawnX = x;
                text.spawnY = y;
                continue;
            }
            // Tested before adding, so the last free slot can be filled and only the enemy after
            // it is refused.
            if (text.enemies.size() == size_t(enemySlots)) {
                error = "the map has more than 1000 enemies, the most a world holds: delete some";
                return false;
            }
            int8_t kind = 0;
            if (!kindOf(map, object, kind, error)) {
                return false;
            }
            // Such an enemy is still added below. With 3 kinds, 0 to 2 have a record, while 3 and
            // -1 only lead to the warning.
            if (kind < 0 || size_t(kind) >= text.kinds.size()) {
                if (++namelessCount <= 3) {
                    nameless.push_back(objectName(object) + " of kind " + std::to_string(kind));
                }
            }
            text.enemies.push_back({x, y, kind});
        }
    }
    // Can be judged only after the last map, since the start point may be in any of them.
    if (starts == 0) {
        error =
            "the map has no start point: place an object of Type \"start\" (a tile object "
            "shows the player)";
        return false;
    }
    if (hiddenCount) {
        world.warnings.push_back(std::to_string(hiddenCount) +
                                 " hidden objects (or objects on hidden layers) are left out: " +
                                 firstFew(hidden, hiddenCount));
    }
    if (otherCount) {
        world.warnings.push_back(std::to_string(otherCount) +
                                 " objects that are neither the start point nor an enemy are "
                                 "left out: " +
                                 firstFew(others, otherCount));
    }
    if (namelessCount) {
        world.warnings.push_back(std::to_string(namelessCount) +
                                 " enemies have a kind with no record (the world has " +
                                 std::to_string(text.kinds.size()) +
                                 " kinds): the game draws them as nothing, and they still kill: " +
                                 firstFew(nameless, namelessCount));
    }
    return true;
}
