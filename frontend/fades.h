#pragma once
#include <cstdint>

extern uint8_t gTintColour[3];

// One step of both fades on the live values: the game thread settling a fade.
void StepFade();
// The step itself: the cover level by a sixth of the way (a third when hurried), the star's
// level by fixed steps.
void StepFadeLevels(int16_t* level, int16_t target, int16_t* level2, int16_t target2, bool hurry);
// The fade colour; the fade plane's corner colours follow it once the plane has its model.
void SetTint(uint8_t r, uint8_t g, uint8_t b);
