// The level scripts: the level clock and the specials of each level, run every in-level tick.
#pragma once
#include <cstdint>

extern int16_t gLevelClockMode;     // seconds of start countdown before the level time counts
extern int16_t gLevelClockStopped;  // 1 while the clock is held this tick

void UpdateLevelSpecials();

// Declared ahead of its owner.
extern int16_t gLevelTimeLeft;  // clock seconds left; -1 the level has no clock
extern int16_t gLevelTimeOut;   // ticks left between "TIME UP" and the transition; 0 none
