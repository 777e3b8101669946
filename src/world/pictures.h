// The game's pictures: one per enemy kind, ten tiles and the player, all 32 x 32, read from BMP
// files at start and released once at the end.
#pragma once

#include <string>

// The names of the picture files in a data folder.
std::string kindPictureName(int kind);   // "0.bmp" to "10.bmp"
std::string tilePictureName(int digit);  // "t0.bmp" to "t9.bmp"
inline const char* const playerPictureName = "guy.bmp";

void loadKindImage(int kind);
void loadTileImages();  // prints " - Loading tiles..." first
void fillTileImages();  // the same without the line
void loadPlayerImage();
void releaseImages();
// The path of the first picture file since the last call that is in the data folder but could
// not be read into its picture; empty when there was none.
std::string takeRefusedPicture();
