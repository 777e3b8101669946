// The world read again while the game runs: the system's notice of a change, a wait until the
// files are still, and the load from start-up into an emptied world, kept only when it is whole.
#include "play/world_reload.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/world.h"

namespace {

// The world in play, set aside while a new one is read, so that a failed read changes nothing.
struct SavedWorld {
    WorldMap map;
    std::array<Enemy, enemySlots> enemies;
    std::array<EnemyType, kindSlots> kinds;
    std::array<Image, tileSlots> tiles;
    Image player;
    int32_t playerX, playerY, spawnX, spawnY;
};

struct Watching {
    bool on = false;
    bool pending = false;    // a change not yet read
    bool wholeSwap = false;  // the last change put a whole folder in place: nothing to wait for
    double lastChange = 0;
    std::unique_ptr<SavedWorld> saved;  // made at the first read, reused: the map alone is 2 MB
};

Watching watching;

void saveWorld(SavedWorld& s) {
    s.map = worldMap;
    s.enemies = enemies;
    s.kinds = enemyTypes;
    s.tiles = tileImages;
    s.player = playerImage;
    s.playerX = playerX;
    s.playerY = playerY;
    s.spawnX = spawnX;
    s.spawnY = spawnY;
}

void restoreWorld(const SavedWorld& s) {
    worldMap = s.map;
    enemies = s.enemies;
    enemyTypes = s.kinds;
    tileImages = s.tiles;
    playerImage = s.player;
    playerX = s.playerX;
    playerY = s.playerY;
    spawnX = s.spawnX;
    spawnY = s.spawnY;
}

void release(Image image) {
    if (image.id != 0) {
        platform::releaseImage(image);
    }
}

// The pictures of a world that is going: the one replaced, or a new one not kept.
void releasePictures(const std::array<EnemyType, kindSlots>& kinds,
                     const std::array<Image, tileSlots>& tiles, Image player) {
    for (const EnemyType& kind : kinds) {
        release(kind.image);
    }
    for (Image tile : tiles) {
        release(tile);
    }
    release(player);
}

void noteNotRead(const std::string& why) {
    std::fprintf(stderr,
                 "tilewalker: the changed world is not played (%s); the game keeps the one it "
                 "has until the next change\n",
                 why.c_str());
}

// Why the data folder cannot be a world before anything is read, or empty.
std::string missingPart() {
    std::string folder = platform::dataFolder();
    if (folder.empty()) {
        return "there is no data folder";
    }
    if (platform::dataPath("data\\map.txt").empty()) {
        return folder + "/map.txt is missing";
    }
    return {};
}

void noteChange(platform::DataChange change) {
    if (change == platform::DataChange::none) {
        return;
    }
    watching.pending = true;
    watching.lastChange = platform::clockSeconds();
    // A folder renamed into place came whole; anything else is waited out.
    watching.wholeSwap = change == platform::DataChange::folder;
}

// The load itself. False when the old world is kept; the change then stays pending only when
// the files moved again while they were read.
bool readWorld() {
    platform::forgetDataFolder();
    if (std::string why = missingPart(); !why.empty()) {
        noteNotRead(why);
        return false;
    }
    if (!watching.saved) {
        watching.saved = std::make_unique<SavedWorld>();  // only once a world is read again
    }
    SavedWorld& saved = *watching.saved;
    saveWorld(saved);
    resetWorld();
    takeRefusedPicture();
    platform::holdDataNotes(true);
    readWorldAgain();
    platform::holdDataNotes(false);
    std::string unreadable = platform::takeHeldDataNote();
    std::string refused = takeRefusedPicture();
    platform::DataChange during = platform::takeDataChanges();

    std::string why;
    if (!unreadable.empty()) {
        why = unreadable;
    } else if (!refused.empty()) {
        why = refused + " is not a picture the game can read";
    }
    // Esc held while reading cut the files short, and a change while reading may have been
    // caught halfway: neither is played, and the second is read again once it settles.
    bool cut = platform::leftWhileLoading();
    if (cut || during != platform::DataChange::none || !why.empty()) {
        releasePictures(enemyTypes, tileImages, playerImage);
        restoreWorld(saved);
        noteChange(during);
        if (!cut && during == platform::DataChange::none) {
            noteNotRead(why);
        }
        return false;
    }
    releasePictures(saved.kinds, saved.tiles, saved.player);
    // The world maker wants to see the change where they stand, unless the map no longer
    // reaches that far.
    if (!cellAt(saved.playerX, saved.playerY).empty()) {
        playerX = saved.playerX;
        playerY = saved.playerY;
    }
    return true;
}

}  // namespace

bool startWatchingWorld() {
    std::string why;
    if (!platform::watchDataFolder(why)) {
        std::fprintf(stderr, "tilewalker: cannot watch the world's files (%s); playing without\n",
                     why.c_str());
        return false;
    }
    watching = Watching{};
    watching.on = true;
    return true;
}

void stopWatchingWorld() {
    platform::stopWatchingData();
    watching = Watching{};
}

bool reloadWorldWhenSettled() {
    if (!watching.on) {
        return false;
    }
    noteChange(platform::takeDataChanges());
    if (!watching.pending) {
        return false;
    }
    if (!watching.wholeSwap && platform::clockSeconds() - watching.lastChange < settleSeconds) {
        return false;
    }
    watching.pending = false;
    return readWorld();
}
