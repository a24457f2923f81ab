// The render thread's xorshift sequence and its seed. Runs on the render thread.
#include "core/render_random.h"

namespace {
uint32_t gRenderSeed = kRenderRandomSeed;
}

void RenderSeedRandom(uint32_t seed) { gRenderSeed = seed ? seed : kRenderRandomSeed; }

uint32_t RenderRandom(uint32_t n) {
    uint32_t x = gRenderSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    gRenderSeed = x;
    return n ? x % n : 0;
}
