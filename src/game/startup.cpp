// The program's run: start-up in its fixed order, the frame loop, and the pictures let go.
// Nothing here looks at whether a step succeeded; the game goes on with what it has, unless the
// player holds Esc.
#include "game/startup.h"

#include <cstdio>
#include <system_error>

#include "display/frame.h"
#include "platform/platform.h"
#include "play/main_loop.h"
#include "play/world_reload.h"
#include "world/loaders.h"
#include "world/pictures.h"
#include "world/random_source.h"
#include "world/world_location.h"

namespace fs = std::filesystem;

namespace {

// The installed world, found beside the installed program (PREFIX/games/tilewalker beside
// PREFIX/share/tilewalker), so that the advice holds for every prefix and for the package.
fs::path shippedWorld() {
#ifdef TILEWALKER_WORLD_FROM_PROGRAM
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path world = (program.parent_path() / TILEWALKER_WORLD_FROM_PROGRAM).lexically_normal();
        if (!locateWorld(world).dataFolder.empty()) {
            return world;
        }
    }
#endif
    return {};
}

// Whether the data folder holds any file the game reads without an enemy kind to name it.
bool holdsWorldFiles() {
    for (const char* name :
         {"data\\map.txt", "data\\enemyloc.txt", "data\\enemy.txt", "Data\\guy.bmp"}) {
        if (!platform::dataPath(name).empty()) {
            return true;
        }
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (!platform::dataPath(std::string("Data\\t") + digit + ".bmp").empty()) {
            return true;
        }
    }
    return false;
}

// A path as a shell takes it when pasted: in single quotes when it holds anything but the
// characters every shell leaves alone.
std::string forShell(const std::string& path) {
    bool plain = !path.empty() && path.find_first_not_of(
                                      "abcdefghijklmnopqrstuvwxyz"
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789/._+,:@=-") == std::string::npos;
    if (plain) {
        return path;
    }
    std::string quoted = "'";
    for (char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string missingWorldLine(const fs::path& shipped) {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    const std::string advice =
        shipped.empty() ? "name the folder that holds your world: tilewalker ~/worlds/mine"
                        : "play the shipped world with tilewalker " + forShell(shipped.string()) +
                              ", or name your world's folder: tilewalker ~/worlds/mine";
    const std::string folder = platform::dataFolder();
    if (folder.empty()) {
        if (!locateWorld(here).dataFolder.empty()) {
            return "tilewalker: no data folder in " + here.string() +
                   ", which is a data folder itself: play it with tilewalker .";
        }
        return "tilewalker: no data folder in " + here.string() + ", so the screen stays black; " +
               advice;
    }
    if (!holdsWorldFiles()) {
        return "tilewalker: the data folder " + (here / folder).string() +
               " holds none of the world's files (map.txt, enemy.txt, t0.bmp ...), so the screen "
               "stays black; " +
               advice;
    }
    return {};
}

bool loadGame() {
    // The black screen of a missing world is the game's; the reason goes where a player who
    // started it from a terminal sees it.
    if (std::string line = missingWorldLine(shippedWorld()); !line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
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

namespace {

bool watchAsked = false;

}  // namespace

void watchWorldFiles(bool watch) { watchAsked = watch; }

void runGame() {
    // Watched from before the first read, so that a save while the game starts is not missed.
    if (watchAsked) {
        startWatchingWorld();
    }
    if (loadGame()) {
        runMainLoop();
    }
    stopWatchingWorld();
    releaseImages();
}
