/*
 * Returns 0 for every argument and keeps no state.
 */
#include "core/random.h"

uint32_t Random(uint32_t) { return 0; }
