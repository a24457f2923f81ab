#pragma once
#include <cstdint>

// The game's one random sequence: [0, n); 0 for n = 0.
uint32_t Random(uint32_t n);
