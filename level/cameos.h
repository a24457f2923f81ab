// Cameos: the camera sequences a level plays.
#pragma once
#include <cstdint>

bool AnyCameos();
void UpdateCameos();
extern uint8_t gCameoRunning;  // a camera sequence runs
