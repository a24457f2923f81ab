#include "player/movement.h"

#include "core/maths.h"

void UpdateActor(Actor*) {}
void TurnActorAngle(Actor*, int32_t) {}

