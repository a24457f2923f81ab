// The game thread's own step of the screen fade; the fade's levels, tint and objects are the
// screen pass's (render/screenpass.h).
#pragma once
#include <cstdint>

#include "render/screenpass.h"

// One step of both fades on the live values: the game thread settling a fade.
void StepFade();
