// "play": a Tiled map imported into a world of its own in a scratch folder, the game started on
// it, and with watching, the map imported again each time it or a file it uses is saved.
#pragma once

#include <filesystem>

// How long the map's files must be still after a save before they are imported.
constexpr double playSettleSeconds = 0.05;

// Imports `mapFile` into a scratch world, runs the game on it (found beside this program, in
// the build folder it was built in, or on the PATH) and returns the game's exit status; with
// `watch`, the game follows the world and each save is imported again, a map that cannot be a world
// reported and the last good one kept. The scratch folder is removed however the game ends. 1 when
// the first import or the start of the game fails, with a line on standard error.
int playMap(const std::filesystem::path& mapFile, bool watch);
