// Death: "You died!" over the last frame, a click on "Okay", and back to the start point.
#pragma once

// Returns once the player has clicked "Okay" and stands on the start point, drawn there.
void playerDies();
