#include "world/worldfx.h"

void CameraShakeUpdate() {}
