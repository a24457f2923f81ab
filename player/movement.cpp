// The actors' physics step and turning; both do nothing yet.
#include "player/movement.h"

void UpdateActor(Actor*) {}
void TurnActorAngle(Actor*, int32_t) {}
