#pragma once
#include "world/actor.h"

bool ActorInDrawRange(const Actor* actor);

// The world pass: every object of the snapshot in its passes.
void DrawObjects();
