// The program: the game's run in its window. The command line is not looked at.
#include "game/startup.h"
#include "platform/window.h"

int main(int, char** argv) { return platform::runInWindow(argv[0], runGame); }
