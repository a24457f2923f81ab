#pragma once
#include <cstdint>

// One step of the full-screen fades, once per drawn frame.
void StepFade();

// Fade levels 0..300 of the two full-screen fades.
extern int32_t gFadeLevel;
extern int32_t gFade2Level;
