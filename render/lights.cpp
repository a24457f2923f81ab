#include "render/lights.h"

LightList gLights;  // empty until its init links the head to itself
uint32_t gFogColour = 0;
uint8_t gFogEnable = 0;
void UpdateLights() {}
