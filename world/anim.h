#pragma once
#include <cstdint>
#include "world/actor.h"

void StepAnim(Actor* actor);
// The finished word of an animation state (animation N ended: N + 1); 0 without one.
uint32_t AnimFinishedWord(const AnimState* anim);
