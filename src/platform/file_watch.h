// Watching the working directory's data folder for a world maker who edits it while the game
// runs: the system tells of each change, and asking costs one read that never waits.
#pragma once

#include <string>

namespace platform {

enum class DataChange {
    none,
    files,   // a file of the folder written, made, removed or renamed
    folder,  // last of all, a folder renamed into the data folder's place: it came whole
};

// Starts watching the data folder and the working directory that holds it; false, with the
// reason in `why`, when the system cannot watch (or this build does not know how).
bool watchDataFolder(std::string& why);
// What changed since the last call; none when nothing did. Whatever folder the data folder's
// name leads to after a change of the working directory is watched from then on.
DataChange takeDataChanges();
void stopWatchingData();
bool watchingData();

// The data folder is looked for again, and its files looked up afresh, from the next name on:
// after a change, the names may lead elsewhere.
void forgetDataFolder();
// While held, a data file that is there but cannot be read gets no line on standard error; the
// first such note is kept for takeHeldDataNote() instead, which empties it.
void holdDataNotes(bool held);
std::string takeHeldDataNote();

}  // namespace platform
