#include "frontend/fades.h"

void StepFade() {}
