#pragma once
#include "world/actor.h"

void NmeUpdateAll();
// True when the actor is an enemy whose record holds its animation.
bool NmeAnimationHeld(const Actor* actor);
