// The enemies near the player: each in view checks for the player on its cell, then steps,
// turns or stands by one random draw. Steps onto blocking cells or off the map are undone.
#include "play/enemies.h"

#include "play/death.h"
#include "world/random_source.h"
#include "world/view.h"
#include "world/world.h"

namespace {

constexpr int8_t facingUp = 0, facingRight = 1, facingDown = 2, facingLeft = 3;
enum Action : int { step = 0, alsoStep = 1, turnLeft = 2, turnRight = 3, standStill = 4 };

void stepForward(Enemy& enemy) {
    switch (enemy.heading) {
        case facingUp:
            enemy.y = movedBy(enemy.y, -1);
            break;
        case facingRight:
            enemy.x = movedBy(enemy.x, 1);
            break;
        case facingDown:
            enemy.y = movedBy(enemy.y, 1);
            break;
        case facingLeft:
            enemy.x = movedBy(enemy.x, -1);
            break;
        default:
            break;
    }
}

int8_t turnedLeft(int8_t heading) {
    return heading - 1 < facingUp ? facingLeft : int8_t(heading - 1);
}

int8_t turnedRight(int8_t heading) {
    return heading + 1 > facingLeft ? facingUp : int8_t(heading + 1);
}

void carryOut(int action, Enemy& enemy) {
    switch (action) {
        case step:
        case alsoStep:
            stepForward(enemy);
            break;
        case turnLeft:
            enemy.heading = turnedLeft(enemy.heading);
            enemy.turnPending = 1;
            break;
        case turnRight:
            enemy.heading = turnedRight(enemy.heading);
            enemy.turnPending = 1;
            break;
        default:
            break;
    }
}

// The draw is taken even when a pending turn overrides it, so every processed enemy uses one.
// False when the player left the death screen with Esc.
bool takeTurn(Enemy& enemy) {
    if (enemy.x == playerX && enemy.y == playerY && !playerDies()) {
        return false;
    }
    int action = static_cast<int>(5 * drawRandom());
    const int32_t startX = enemy.x;
    const int32_t startY = enemy.y;
    if (enemy.turnPending != 0) {
        enemy.turnPending = 0;
        action = step;
    }
    carryOut(action, enemy);
    // Off the map counts as blocked, so nothing is read outside it.
    if (cellBlocks(enemy.x, enemy.y)) {
        enemy.x = startX;
        enemy.y = startY;
    }
    return true;
}

}  // namespace

// The window is taken once: after a kill, later enemies still count against the old window but
// meet the player where he now stands.
bool updateEnemies() {
    const ViewWindow window = viewWindow();
    for (Enemy& enemy : enemies) {
        if (enemy.active == 1 && window.contains(enemy.x, enemy.y) && !takeTurn(enemy)) {
            return false;
        }
    }
    return true;
}
