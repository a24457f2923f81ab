// What the sound code takes from the rest of the game.
#pragma once
#include <cstdint>

// The game's one random sequence.
uint32_t Random(uint32_t n);
