// The water objects' animation, the water's tick, splashes and wakes; none does anything yet.
#include "player/water.h"

void AnimateWaterObjects() {}
void UpdateWater() {}
void WaterEntrySplash(float, Actor*, const Vec3*, int32_t) {}
void SpawnRipple(const Vec3*, const Vec3*, float, float, const Vec3*) {}
