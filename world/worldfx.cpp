#include "world/worldfx.h"

Vec3 gCameraUp = {0.0f, 1.0f, 0.0f};

void CameraShakeUpdate() {}
void SpawnPuff(const Vec3*, const Vec3*, float) {}
