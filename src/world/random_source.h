// The game's one source of chance: seeded once from the clock, drawn from by the enemies.
#pragma once

// Seeds the generator with the clock's whole seconds and throws the first output away.
void seedRandomFromClock();
// The next number in [0, 1), in steps of 1/32768.
double drawRandom();
