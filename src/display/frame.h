// Drawing one frame: the view around the player, the player, the enemies in view and the
// black strip, built on page 1 and copied whole onto page 0.
#pragma once

#include "world/cell_pictures.h"
#include "world/view.h"
#include "world/world.h"

// The frame, drawing and copying again only the screen cells whose pictures changed since the
// last frame, and the whole frame whenever anything else drew on a page or changed a picture.
void drawFrame();
// Every cell drawn and page 1 copied whole, as drawFrame does when it cannot reuse the last
// frame: the reference that the tests hold drawFrame to.
void drawWholeFrame();
