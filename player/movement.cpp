#include "player/movement.h"

void UpdateActor(Actor*) {}
