// Reading the three text files of the data folder into the world state, once, at start.
#pragma once

// Prints " - Loading map...", reads the start point and the map rows, then the enemy positions.
void loadMap();
// Prints " - Loading enemies...", reads the kinds and has each kind's picture loaded.
void loadEnemyKinds();
// Everything the game reads at start, in start-up's order: the map and the enemies, the kinds
// with their pictures, the tiles and the player. The screen must be open for the pictures.
void loadWorld();
// What loadWorld reads, in its order, into a world emptied first, without the loading lines:
// the world read again while the game runs.
void readWorldAgain();
