// Where the 640 x 480 picture sits inside a window or canvas of any size, and which screen pixel
// a point of that window is: the same for every window half.
#pragma once

namespace platform {

// The picture's place in a window: whole-number scale factors when the window has room for one,
// a smaller fraction only when it is smaller than the screen; centred, aspect kept.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Letterbox fitPicture(int windowWidth, int windowHeight);

// A window position as a pixel of the game's screen; false when it lies outside the picture.
bool toScreenPixel(const Letterbox& box, int windowX, int windowY, int& x, int& y);

// The same for a position in the window's own units when the picture is drawn on a
// pixelWidth x pixelHeight backing of a unitWidth x unitHeight window: a high-DPI desktop gives
// the window more pixels than units, and the picture fits the pixels.
bool toScreenPixel(int unitWidth, int unitHeight, int pixelWidth, int pixelHeight, int windowX,
                   int windowY, int& x, int& y);

}  // namespace platform
