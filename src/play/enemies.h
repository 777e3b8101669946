// The enemies near the player: each steps, turns or stands at random, and kills on contact.
#pragma once

// Called once per frame, after the frame is drawn. False when a death it caused ended with Esc:
// the enemies after it do not move, and the game is ending.
bool updateEnemies();
