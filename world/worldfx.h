#pragma once
#include "core/types.h"

// The camera's up vector: (0, 1, 0) unless the shake or the underwater wobble rolls it.
extern Vec3 gCameraUp;

void CameraShakeUpdate();
