// The program's run: start-up in its fixed order, the frame loop, and the pictures let go.
// Nothing here looks at whether a step succeeded; the game goes on with what it has, unless the
// player holds Esc.
#include "game/startup.h"

#include "display/frame.h"
#include "platform/platform.h"
#include "play/main_loop.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/random_source.h"

bool loadGame() {
    platform::openScreen();
    platform::printLine("Loading game...");
    seedRandomFromClock();
    loadWorld();
    // Esc held while a data file was read ends the game as the first frame would a moment
    // later; a world cut short by it is never played. Held only once the files are read, it is
    // met by the frame loop's own test, after the first frame.
    if (platform::leftWhileLoading()) {
        return false;
    }
    drawFrame();
    return true;
}

void runGame() {
    if (loadGame()) {
        runMainLoop();
    }
    releaseImages();
}
