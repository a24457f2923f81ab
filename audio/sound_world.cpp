#include "audio/sound_world.h"

// Stands in until the core maths provide the shared sequence; theirs replaces this one.
__attribute__((weak)) uint32_t Random(uint32_t n) {
    static uint32_t seed = 398623;
    if (n == 0) return 0;
    seed ^= seed << 1;
    if (!(seed & 0x80000000u)) seed += 1;
    else if (seed == 0x80000000u) seed = 0;
    return seed % n;
}
