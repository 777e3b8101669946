// The program: the command line read first, then the game's run in its window.
#include <iostream>

#include "game/command_line.h"
#include "game/startup.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    int status = startFromCommandLine(argc, argv, std::cout, std::cerr);
    if (status >= 0) {
        return status;
    }
    return platform::runInWindow(argv[0], runGame);
}
