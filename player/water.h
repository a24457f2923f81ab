// Water: the animated water objects, once a game frame, and the water's tick.
#pragma once

void AnimateWaterObjects();
void UpdateWater();
