// The program's run: start-up in its fixed order, the frame loop, and the pictures let go.
// Nothing here looks at whether a step succeeded; the game goes on with what it has.
#include "game/startup.h"

#include "display/frame.h"
#include "platform/platform.h"
#include "play/main_loop.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/random_source.h"

void loadGame() {
    platform::openScreen();
    platform::printLine("Loading game...");
    seedRandomFromClock();
    loadWorld();
    drawFrame();
}

void runGame() {
    loadGame();
    runMainLoop();
    releaseImages();
}
