// Moving actors: the per-tick physics step and turning toward a target angle.
#pragma once
#include "core/actor.h"
#include "render/pose.h"  // EulerToQuat, for the actors turned here

void UpdateActor(Actor* actor);
// Turns pitch (0), yaw (1) or roll (2) toward its target angle by at most the turn rate.
void TurnActorAngle(Actor* actor, int32_t axis);
