// The water objects' animation and the water's tick; both do nothing yet.
#include "player/water.h"

void AnimateWaterObjects() {}
void UpdateWater() {}
