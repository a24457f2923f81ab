#pragma once
#include "core/types.h"

// One puff of a random colour.
void SpawnPuff(const Vec3* position, const Vec3* velocity, float scale);
// The camera's up vector: (0, 1, 0) unless the shake or the underwater wobble rolls it.
extern Vec3 gCameraUp;

void CameraShakeUpdate();
