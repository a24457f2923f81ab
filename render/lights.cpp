#include "render/lights.h"

uint32_t gFogColour = 0;
void UpdateLights() {}
