// Puffs and the camera shake's tick; both do nothing yet.
#include "world/worldfx.h"


void CameraShakeUpdate() {}
void SpawnPuff(const Vec3*, const Vec3*, float) {}
