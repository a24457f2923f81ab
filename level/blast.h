// The work of a blast on the floors above the world: enemies killed, the hand and the ball thrown.
#pragma once
#include "core/actor.h"
#include "core/types.h"

void BlastWorld(const Vec3* point, float hitRadius, float pushRadius, const Actor* spared, float speedLimit,
                float pushFactor);
