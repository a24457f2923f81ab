// Cameos: the camera sequences a level plays.
#pragma once
#include <cstdint>

bool AnyCameos();
void UpdateCameos();

// Declared ahead of its owner.
// Starts the n-th camera sequence of the level's list (0 the first).
void TriggerCameo(int32_t n);
