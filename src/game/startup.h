// The program's run from start to end, without the window library.
#pragma once

#include <filesystem>
#include <string>

// Opens the screen, prints the loading lines, seeds chance, loads the data and draws the first
// frame. False, with no frame drawn, when the player held Esc during loading.
bool loadGame();
// loadGame, the frame loop until Esc, then the pictures released; with the world's files
// watched during the loop when asked for.
void runGame();
void watchWorldFiles(bool watch);

// When the working directory holds no world to show (no data folder, or one with none of the
// world's files), the line for standard error that says so and what to do from there; empty
// otherwise. `shippedWorld` is the installed world's folder, or empty when there is none.
std::string missingWorldLine(const std::filesystem::path& shippedWorld);
