// Following the world's files while the game runs, for a world maker who asked for it: once a
// change has settled, the world is read again whole, or the one in play is kept.
#pragma once

// Asks the system to tell of changes to the data folder from now on; false, with a line on
// standard error, when it cannot (the game then plays on without watching).
bool startWatchingWorld();
void stopWatchingWorld();

// Called at a frame's start and while the death screen waits; costs one read that never waits.
// When the files have been still for the settling time since a change, reads the world again:
// true when a new world is in place, with the player on their cell, or on the new start point
// when the new map has no cell there. A world that is half written or cannot be read is not
// played: the old one stays, with one line on standard error, until the next change.
bool reloadWorldWhenSettled();

// How long the files must be still after a change before they are read.
constexpr double settleSeconds = 0.1;
