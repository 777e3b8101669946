// The pictures a Tiled map of a world shows: one image for the tileset of the map codes and one
// for the figures (the player and the enemy kinds), each a grid of 32 x 32 tiles.
#pragma once

#include <string>
#include <vector>

#include "world/view.h"
#include "world_text.h"

constexpr int tileSize = cellPixels;  // a tile shows one cell of the map
constexpr int atlasColumns = 16;

struct Atlas {
    int columns = atlasColumns;
    int rows = 0;
    std::vector<platform::Pixel> pixels;  // (columns * 32) x (rows * 32), top row first

    int width() const { return columns * tileSize; }
    int height() const { return rows * tileSize; }
};

// Tile i of the codes tileset shows codes[i]: digits their picture, every other code its
// character in the game's font on a colour that says whether it blocks or kills.
Atlas codesAtlas(const LoadedWorld& world, const std::vector<unsigned char>& codes);
// Tile 0 the player, tile 1 + k kind k, and last a marker for enemies of a kind that names none.
Atlas figuresAtlas(const LoadedWorld& world);

// A 24-bit BMP file of the atlas; the key colour stays as it is, for Tiled's transparent colour.
std::string bmpFile(const Atlas& atlas);
