#pragma once
#include <cstdint>

#include "world/actor.h"

// Per-frame mesh counters, from flip to flip; the frame end clears them.
extern uint32_t gObjectsDrawn;
extern uint32_t gMeshDrawCalls;

bool ActorInDrawRange(const Actor* actor);

// The world pass: every object of the snapshot in its passes.
void DrawObjects();
