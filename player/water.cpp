// The water objects' animation and the water's tick, which does nothing yet but run the weather.
#include "player/water.h"

#include "world/worldfx.h"

void AnimateWaterObjects() {}
void UpdateWater() { WeatherUpdate(); }
