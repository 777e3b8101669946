// The letterboxed picture and the mapping of window positions back to screen pixels.
#include "platform/letterbox.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Picks the picture's size first, then centres it; both toScreenPixel overloads undo that
// placement, the second after scaling window units to backing pixels.
Letterbox fitPicture(int windowWidth, int windowHeight) {
    Letterbox box;
    // The tighter side decides: 1920 x 1080 gives min(3, 2) = 2, a 1280 x 960 picture at (320,
    // 60).
    int whole = std::min(windowWidth / screenWidth, windowHeight / screenHeight);
    if (whole >= 1) {
        box.width = screenWidth * whole;
        box.height = screenHeight * whole;
    } else if (windowWidth * screenHeight <= windowHeight * screenWidth) {
        // Width is the tighter side here: 500 x 400 gives 500 x 375. At least 1, even for an empty
        // window.
        box.width = std::max(windowWidth, 1);
        box.height = std::max(windowWidth * screenHeight / screenWidth, 1);
    } else {
        box.width = std::max(windowHeight * screenWidth / screenHeight, 1);
        box.height = std::max(windowHeight, 1);
    }
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

bool toScreenPixel(const Letterbox& box, int windowX, int windowY, int& x, int& y) {
    // Tested before dividing, since division rounds towards zero and would turn a point just left
    // of the picture into column 0.
    if (box.width <= 0 || box.height <= 0 || windowX < box.x || windowY < box.y) {
        return false;
    }
    // 64-bit products: a window thousands of pixels wide must not overflow.
    int64_t px = int64_t{windowX - box.x} * screenWidth / box.width;
    int64_t py = int64_t{windowY - box.y} * screenHeight / box.height;
    // Right or below the picture; x and y stay untouched on every false return.
    if (px >= screenWidth || py >= screenHeight) {
        return false;
    }
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    return true;
}

bool toScreenPixel(int unitWidth, int unitHeight, int pixelWidth, int pixelHeight, int windowX,
                   int windowY, int& x, int& y) {
    if (unitWidth <= 0 || unitHeight <= 0 || windowX < 0 || windowY < 0) {
        return false;
    }
    // With 800 units on 1600 pixels, 400 becomes 800, then screen column 320.
    int64_t pixelX = int64_t{windowX} * pixelWidth / unitWidth;
    int64_t pixelY = int64_t{windowY} * pixelHeight / unitHeight;
    return toScreenPixel(fitPicture(pixelWidth, pixelHeight), static_cast<int>(pixelX),
                         static_cast<int>(pixelY), x, y);
}

}  // namespace platform
