// The Tiled project file that export writes beside a map: it holds the command that plays the
// map being edited, so that one key in Tiled starts the game and every save shows in it.
#pragma once

#include <filesystem>
#include <string>

// "world.tmx" has "world.tiled-project".
std::filesystem::path projectFileFor(const std::filesystem::path& mapFile);

// Writes the project file, or adds the command to one that is there (keeping everything else in
// it, and replacing only a command of the same name); a file there that is not a project is left
// as it is. False, with the reason, when the file cannot be written.
bool writeProjectFile(const std::filesystem::path& mapFile, std::string& error);
