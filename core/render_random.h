// The render thread's own random numbers, so that the game's one sequence never depends on
// how many frames were drawn.
#pragma once
#include <cstdint>

constexpr uint32_t kRenderRandomSeed = 398623;

void RenderSeedRandom(uint32_t seed);
// An integer in [0, n); 0 for n 0.
uint32_t RenderRandom(uint32_t n);
