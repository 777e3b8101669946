// Death: "You died!" over the last frame, a click on "Okay", and back to the start point.
#pragma once

// Returns true once the player has clicked "Okay" and stands on the start point, drawn there;
// false, at once, when Esc is held while the screen waits: the game is ending, and the caller
// returns without another step.
bool playerDies();
