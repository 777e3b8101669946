// Drawing one frame: the view around the player, the player, the enemies in view and the
// black strip, built on page 1 and copied onto page 0 where it changed.
#pragma once

#include "world/cell_pictures.h"
#include "world/view.h"
#include "world/world.h"

// The frame, drawing and copying again only the screen cells whose pictures changed since the
// last frame, and every cell whenever anything else drew on a page or changed a picture.
void drawFrame();
