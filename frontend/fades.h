#pragma once
#include <cstdint>

extern uint8_t gTintColour[3];

// One step of both fades: once per drawn frame, or on the game thread to settle a fade.
void StepFade();
// The fade colour; the fade plane's corner colours follow it once the plane has its model.
void SetTint(uint8_t r, uint8_t g, uint8_t b);
