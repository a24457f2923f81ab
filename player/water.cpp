#include "player/water.h"

void AnimateWaterObjects() {}
void UpdateWater() {}
