// The view every floor reads: the camera eye and its yaw, the up vector, the field of view and
// the focal length. The camera writes them; drawing, sound and the snapshot read them.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/types.h"

extern Actor gCameraEye;
extern float gCameraYaw;  // radians, 0 to 2 pi
// (0, 1, 0) unless the shake or the underwater wobble rolls it.
extern Vec3 gCameraUp;
// The field of view eases toward its target each tick; the screen depth is the focal length
// the drawing projects with.
extern int16_t gFieldOfView;
extern int16_t gFieldOfViewTarget;
extern float gScreenDepth;
extern float gCameraZoomFactors[3];
extern const float gCameraZoomBase[3];
