#pragma once
#include "core/actor.h"

void UpdateActor(Actor* actor);
// The rotation of three angles (pitch, yaw, roll): from the identity, turned about y, then z,
// then x; a zero angle is skipped.
void EulerToQuat(Quat* out, const float angles[3]);
// Turns pitch (0), yaw (1) or roll (2) toward its target angle by at most the turn rate.
void TurnActorAngle(Actor* actor, int32_t axis);
