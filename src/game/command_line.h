// The program's command line, read before the game starts: which world to play, or the help,
// the version or an error instead. The game itself never sees the arguments.
#pragma once

#include <ostream>

// The status for a command line that cannot be followed; the window half ends the program with
// 1 when no window can be opened, and the game's own end is 0.
constexpr int exitBadCommandLine = 2;

// Reads the arguments. For `tilewalker [WORLD]` it makes WORLD's folder (the one that holds
// the data folder, or the data folder's parent) the working directory and returns -1: play.
// Otherwise it writes the help or the version to `out`, or one error line to `err`, and
// returns the status to end with at once.
int startFromCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
