// The frame loop: twelve frames a second of keys, moves, tile rules, drawing and enemies.
#pragma once

// Runs until Esc is held at the start of a frame, or while a death screen waits for its click.
void runMainLoop();
