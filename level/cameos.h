// Cameos: the camera sequences a level plays.
#pragma once
#include <cstdint>

bool AnyCameos();
void UpdateCameos();
