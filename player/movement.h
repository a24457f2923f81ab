// Moving actors: the per-tick physics step and turning toward a target angle.
#pragma once
#include "core/actor.h"
#include "render/pose.h"  // EulerToQuat, for the actors turned here

void UpdateActor(Actor* actor);
// Recomputes the speed and, unless the actor's speed is unclamped, scales the velocity down to max.
void ClampActorSpeed(Actor* actor, float max);
// Turns pitch (0), yaw (1) or roll (2) toward its target angle by at most the turn rate.
void TurnActorAngle(Actor* actor, int32_t axis);
