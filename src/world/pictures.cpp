// The game's pictures: created key colour, filled from the BMP files in the data folder at start,
// and let go once at the end.
#include "world/pictures.h"

#include <string>

#include "platform/platform.h"
#include "world/world.h"

namespace {

constexpr int pictureSize = 32;
constexpr int tilePictures = 10;  // slot 10 of tileImages never gets one

// The handle is stored before the file is read, so a missing file still leaves a picture (all
// key colour) that the release at the end finds.
void fillFrom(Image& slot, const std::string& file) {
    slot = platform::createImage(pictureSize, pictureSize);
    platform::loadBmp(file, slot);
}

void release(Image& slot) {
    if (slot.id != 0) {
        platform::releaseImage(slot);
        slot = Image{};
    }
}

}  // namespace

void loadKindImage(int kind) {
    if (kind < 0 || kind >= kindSlots) {
        return;
    }
    fillFrom(enemyTypes[kind].image, "Data\\" + std::to_string(kind) + ".bmp");
}

void loadTileImages() {
    platform::printLine(" - Loading tiles...");
    for (int n = 0; n < tilePictures; ++n) {
        fillFrom(tileImages[n], "Data\\t" + std::to_string(n) + ".bmp");
    }
}

void loadPlayerImage() { fillFrom(playerImage, "Data\\guy.bmp"); }

// Each handle is emptied as it goes, so nothing is released twice or drawn after release.
void releaseImages() {
    for (int i = 0; i < kindSlots; ++i) {
        release(enemyTypes[i].image);
        if (i < tilePictures) {
            release(tileImages[i]);
        }
    }
    release(playerImage);
}
