#pragma once

void AnimateWaterObjects();
void UpdateWater();
