#include "world/worldfx.h"

Vec3 gCameraUp = {0.0f, 1.0f, 0.0f};

void CameraShakeUpdate() {}
