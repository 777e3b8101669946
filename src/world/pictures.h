// The game's pictures: one per enemy kind, ten tiles and the player, all 32 x 32, read from BMP
// files at start and released once at the end.
#pragma once

void loadKindImage(int kind);
void loadTileImages();  // prints " - Loading tiles..." first
void loadPlayerImage();
void releaseImages();
