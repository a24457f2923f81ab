#pragma once
#include "world/actor.h"

void NmeUpdateAll();
// True when the actor is an enemy whose record holds its animation.
bool NmeAnimationHeld(const Actor* actor);
// The cheat that keeps the camera on the ball.
void FocusBall();
