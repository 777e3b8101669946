// The enemies near the player: each steps, turns or stands at random, and kills on contact.
#pragma once

// Called once per frame, after the frame is drawn.
void updateEnemies();
