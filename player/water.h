// Water: the animated water objects, once a game frame, and the water's tick.
#pragma once

#include <cstdint>

#include "core/actor.h"

void AnimateWaterObjects();
void UpdateWater();
// The splash of an actor crossing a surface at surfaceY (normal may be null).
void WaterEntrySplash(float surfaceY, Actor* actor, const Vec3* normal, int32_t splash);
// The wake of something moving at a surface.
void SpawnRipple(const Vec3* position, const Vec3* velocity, float surfaceY, float speed, const Vec3* normal);
