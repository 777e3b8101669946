// The frame loop: Esc, the clock, one key text and its move, the hazard and blocking rules, the
// frame, the enemies, then the rest of the twelfth of a second waited out.
#include "play/main_loop.h"

#include <string>

#include "display/frame.h"
#include "platform/platform.h"
#include "play/death.h"
#include "play/enemies.h"
#include "play/world_reload.h"
#include "world/world.h"

namespace {

constexpr double framePeriod = 1.0 / 12;

enum Direction : int { noDirection = 0, up = 1, down = 2, left = 3, right = 4 };

// Kept for the whole loop; a death resets neither.
struct LoopState {
    bool keyLatch = false;
    int lastDirection = noDirection;
};

int directionOf(const std::string& text) {
    if (text == platform::keyUp) {
        return up;
    }
    if (text == platform::keyDown) {
        return down;
    }
    if (text == platform::keyLeft) {
        return left;
    }
    if (text == platform::keyRight) {
        return right;
    }
    return noDirection;
}

void movePlayer(int direction, int cells) {
    switch (direction) {
        case up:
            playerY = movedBy(playerY, -cells);
            break;
        case down:
            playerY = movedBy(playerY, cells);
            break;
        case left:
            playerX = movedBy(playerX, -cells);
            break;
        case right:
            playerX = movedBy(playerX, cells);
            break;
        default:
            break;
    }
}

// Arrows step one cell, Space jumps two the way the last arrow went; both set the latch, and
// any other text does nothing at all.
void actOnKey(const std::string& text, LoopState& loop) {
    int direction = directionOf(text);
    if (direction != noDirection) {
        movePlayer(direction, 1);
        loop.lastDirection = direction;
        loop.keyLatch = true;
    } else if (text == platform::keySpace) {
        movePlayer(loop.lastDirection, 2);
        loop.keyLatch = true;
    }
}

void emptyKeyQueue() {
    while (!platform::readKey().empty()) {
    }
}

// While the latch is set the text read is thrown away and the rest of the queue waits, one text
// a frame, until a read finds the queue empty.
void readKeys(LoopState& loop) {
    std::string text = platform::readKey();
    if (text.empty()) {
        loop.keyLatch = false;
    }
    if (!loop.keyLatch) {
        actOnKey(text, loop);
        emptyKeyQueue();
    }
}

// Only the landing cell counts. The hazard goes first although it blocks too, and after a death
// the blocking test looks at the start point. False when the death screen was left with Esc.
bool applyTileRules(int32_t previousX, int32_t previousY) {
    if (codeIsHazard(cellAt(playerX, playerY)) && !playerDies()) {
        return false;
    }
    if (cellBlocks(playerX, playerY)) {
        playerX = previousX;
        playerY = previousY;
    }
    return true;
}

}  // namespace

void runMainLoop() {
    LoopState loop;
    while (!platform::keyHeld(platform::scanEscape)) {
        double frameStart = platform::clockSeconds();
        reloadWorldWhenSettled();  // only under --watch, and only once a change has settled
        int32_t previousX = playerX;
        int32_t previousY = playerY;
        readKeys(loop);
        // Esc held on a death screen ends the game there and then, as at a frame's start.
        if (!applyTileRules(previousX, previousY)) {
            return;
        }
        drawFrame();
        if (!updateEnemies()) {
            return;
        }
        // A late frame (a death screen) is not waited on, and its lost time is not made up.
        platform::waitUntil(frameStart + framePeriod);
    }
}
