// The water objects' animation, the water's tick (which runs the weather), splashes and wakes;
// the rest does nothing yet.
#include "player/water.h"

#include "world/worldfx.h"

void AnimateWaterObjects() {}
void UpdateWater() { WeatherUpdate(); }
void WaterEntrySplash(float, Actor*, const Vec3*, int32_t) {}
void SpawnRipple(const Vec3*, const Vec3*, float, float, const Vec3*) {}
