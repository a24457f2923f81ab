/*
 * Lets other code reach two globals and a parameterless reset call.
 */
#pragma once
#include <cstdint>
#include "world/actor.h"

extern uint8_t gLevel;
extern Actor gFadePlane;
void ResetWorld();
