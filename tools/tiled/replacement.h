// Putting a newly written file or folder in the place of an old one whole: it is built beside
// its target under a scratch name and then swapped in, so that a failed or killed run leaves the
// old one or the new one, never a part of either, and never follows a link to delete anything.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Where a test stops or fails a replacement: called with the name of each step just before it
// is taken ("write map.txt", "exchange data", "remove the old data" ...); false makes the step
// fail as a full disk would. Null for none.
void setReplacementSeam(std::function<bool(const std::string& step)> seam);
// Off, a replacement takes the way of systems without an atomic exchange, as tests need it to.
void allowExchange(bool allowed);

// A name beside `target` for building its replacement in, which no other run uses:
// ".tilewalker-tiled-<process id>-<n>-new-<target's name>".
std::filesystem::path scratchBeside(const std::filesystem::path& target);
// The same name for `target`, but inside `folder` (for a map that waits in its pictures folder).
std::filesystem::path scratchBeside(const std::filesystem::path& target,
                                    const std::filesystem::path& folder);
// Whether a name is one of those scratch names.
bool isScratchName(const std::string& name);

// A killed run leaves its scratch beside the target; the next run in the same folder takes away
// what a run that has ended built there, puts back an old file or folder that the way without
// an exchange had moved aside before the new one was in place, and moves a map that waits in a
// pictures folder already in place (see exportMap) to its own name.
void cleanStaleScratch(const std::filesystem::path& folder);

// Writes a new file (never an existing one, never through a link) and flushes it to the disk.
bool writeNewFile(const std::filesystem::path& path, const std::string& bytes, std::string& error);
// Makes the new folder `path`, to build a replacement in.
bool makeNewFolder(const std::filesystem::path& path, std::string& error);

// Puts `built` (a file or a folder) in the place of `target`, which may be missing, a file, a
// folder or a link (replaced itself, not what it leads to), and takes the old one away. On
// Linux one atomic exchange; elsewhere the old one is moved aside under a scratch name first,
// a moment after which cleanStaleScratch puts it back. On failure `built` is taken away and
// `target` is as it was. `then`, when given, runs once the new one is in place and before the
// old one goes; when it fails, the old one is put back.
bool putInPlace(const std::filesystem::path& built, const std::filesystem::path& target,
                std::string& error, const std::function<bool()>& then = {});
// Renames a file over `target` (a rename that replaces a file or a link whole).
bool renameFileInPlace(const std::filesystem::path& file, const std::filesystem::path& target,
                       std::string& error);
// Takes away a scratch file or folder of this run (not following links inside it).
void removeScratch(const std::filesystem::path& scratch);
