#pragma once
#include "world/actor.h"

bool ActorInDrawRange(const Actor* actor);
