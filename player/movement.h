#pragma once
#include "world/actor.h"

void UpdateActor(Actor* actor);
