// Drawing one frame: the view around the player, the player, the enemies in view and the
// black strip, built on page 1 and copied whole onto page 0.
#pragma once

#include <cstdint>

#include "world/view.h"
#include "world/world.h"

Image tileImageFor(const TileCode& code);  // the empty handle for codes without a picture
int groundDigitFor(int32_t x, int32_t y);  // the digit 0 to 7 most of the eight neighbours hold
// The frame, drawing and copying again only the screen cells whose pictures changed since the
// last frame, and the whole frame whenever anything else drew on a page or changed a picture.
void drawFrame();
// Every cell drawn and page 1 copied whole, as drawFrame does when it cannot reuse the last
// frame: the reference that the tests hold drawFrame to.
void drawWholeFrame();
