// The window icon, decoded from the player picture's bytes by the game's own BMP decoder.
#include "platform/sdl/icon.h"

#include <array>

#include "guy_bmp.h"
#include "platform/bmp.h"
#include "platform/platform.h"

namespace platform::window {

SDL_Surface* createPlayerIcon() {
    constexpr int side = 32;
    std::array<Pixel, side * side> pixels;
    pixels.fill(keyColour);
    decodeBmp(guyBmp, sizeof guyBmp, pixels.data(), side, side);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        return nullptr;
    }
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < side; ++x) {
            Pixel p = pixels[y * side + x];
            // The game skips the key colour when it draws the figure; the desktop should too.
            row[x] = (p & 0xFFFFFF) == (keyColour & 0xFFFFFF) ? 0 : (p | 0xFF000000);
        }
    }
    return icon;
}

}  // namespace platform::window
