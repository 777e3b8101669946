// The program's run from start to end, without the window library.
#pragma once

// Opens the screen, prints the loading lines, seeds chance, loads the data and draws the first
// frame. False, with no frame drawn, when the player held Esc during loading.
bool loadGame();
// loadGame, the frame loop until Esc, then the pictures released.
void runGame();
