#include "player/movement.h"

void UpdateActor(Actor*) {}
void TurnActorAngle(Actor*, int32_t) {}
