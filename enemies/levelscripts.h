// The level scripts: the level clock and the specials of each level, run every in-level tick.
#pragma once
#include <cstdint>

extern int16_t gLevelClockMode;     // seconds of start countdown before the level time counts
extern int16_t gLevelClockStopped;  // 1 while the clock is held this tick

void UpdateLevelSpecials();

// Declared ahead of its owner.
extern uint32_t gRobotShield;  // 1 while the robot's shield is up
