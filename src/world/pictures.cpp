// The game's pictures: created key colour, filled from the BMP files in the data folder at start,
// and let go once at the end.
#include "world/pictures.h"

#include <string>
#include <utility>

#include "platform/platform.h"
#include "world/cell_pictures.h"
#include "world/view.h"
#include "world/world.h"

namespace {

constexpr const char* folder = "Data\\";

// The handle is stored before the file is read, so a missing file still leaves a picture (all
// key colour) that the release at the end finds.
std::string refused;  // the first picture since the last asking that was there but not read

void fillFrom(Image& slot, const std::string& file) {
    slot = platform::createImage(cellPixels, cellPixels);  // a picture fills one cell
    if (platform::loadBmp(file, slot) != 0 && refused.empty()) {
        refused = platform::dataPath(file);  // empty for a file that is not there
    }
}

void release(Image& slot) {
    if (slot.id != 0) {
        platform::releaseImage(slot);
        slot = Image{};
    }
}

}  // namespace

std::string kindPictureName(int kind) { return std::to_string(kind) + ".bmp"; }

std::string tilePictureName(int digit) {
    std::string name = "t";  // built up in steps: GCC 12 warns wrongly on "t" + text
    name += std::to_string(digit);
    return name + ".bmp";
}

void loadKindImage(int kind) {
    if (kind < 0 || kind >= kindSlots) {
        return;
    }
    fillFrom(enemyTypes[kind].image, folder + kindPictureName(kind));
}

void loadTileImages() {
    platform::printLine(" - Loading tiles...");
    fillTileImages();
}

void fillTileImages() {
    for (int n = 0; n < tilePictures; ++n) {
        fillFrom(tileImages[n], folder + tilePictureName(n));
    }
}

void loadPlayerImage() { fillFrom(playerImage, std::string(folder) + playerPictureName); }

std::string takeRefusedPicture() { return std::exchange(refused, std::string()); }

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
