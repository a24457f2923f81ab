// The view words, defined once.
#include "core/view.h"

// Holds the starting camera state; field of view and target begin equal, so nothing eases yet.
Actor gCameraEye;
float gCameraYaw = 0.0f;
Vec3 gCameraUp = {0.0f, 1.0f, 0.0f};
int16_t gFieldOfView = 45;
int16_t gFieldOfViewTarget = 45;
float gScreenDepth = -660.0f;
float gCameraZoomFactors[3] = {0.8f, 1.2f, 1.6f};
const float gCameraZoomBase[3] = {0.8f, 1.2f, 1.6f};
