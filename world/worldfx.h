// World effects: puffs and the camera shake.
#pragma once
#include "core/types.h"

// One puff of a random colour.
void SpawnPuff(const Vec3* position, const Vec3* velocity, float scale);

void CameraShakeUpdate();
