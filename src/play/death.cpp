// Death: the last frame with "You died!" and "Okay" over it, a wait for a click on "Okay", and
// the player back on the start point.
#include "play/death.h"

#include "display/frame.h"
#include "platform/platform.h"
#include "play/world_reload.h"
#include "world/world.h"

namespace {

// The box takes one pixel column past "Okay" and three rows below it, both ends included.
constexpr int boxLeft = 40, boxRight = 72, boxTop = 100, boxBottom = 110;
constexpr int anyButton = 1 | 2 | 4 | 8 | 16;
// Long against a mouse read, short against a person's click.
constexpr double mouseReadInterval = 0.002;

bool clicksOkay(const platform::MouseState& mouse) {
    bool inBox =
        mouse.x >= boxLeft && mouse.x <= boxRight && mouse.y >= boxTop && mouse.y <= boxBottom;
    return inBox && (mouse.buttons & anyButton) != 0;
}

// Only this death's reads count: a button still held from an earlier click ends it at once, a
// click that has been let go does not. Esc held leaves, as it does between frames: a start point
// that kills at once would otherwise hold the player here for ever. False when Esc was held.
bool waitForOkayClick() {
    for (;;) {
        if (platform::keyHeld(platform::scanEscape)) {
            return false;
        }
        // A world read again while the screen waits leaves it as a click would.
        if (clicksOkay(platform::readMouse()) || reloadWorldWhenSettled()) {
            return true;
        }
        platform::pause(mouseReadInterval);
    }
}

}  // namespace

bool playerDies() {
    drawFrame();
    platform::drawText(20, 20, "You died!");
    platform::drawText(40, 100, "Okay");
    if (!waitForOkayClick()) {
        return false;
    }
    playerX = spawnX;
    playerY = spawnY;
    drawFrame();
    return true;
}
