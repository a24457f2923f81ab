#include "frontend/fades.h"

void StepFade() {}
int32_t gFadeLevel = 0;
int32_t gFade2Level = 0;
