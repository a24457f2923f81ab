#pragma once
#include <cstdint>

extern uint32_t gFogColour;
void UpdateLights();
