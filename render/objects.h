// The world pass: every object of the snapshot drawn node by node in the opaque, transparent
// and overlay passes, with the sprites, shadows, decals and bolts between them.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "swrender/swdraw.h"

struct ActorRenderRecord;
struct ModelNode;
struct Mesh;

// Per-frame mesh counters, from flip to flip; the frame end clears them.
extern uint32_t gObjectsDrawn;
extern uint32_t gMeshDrawCalls;
extern uint8_t gOverlayPass;
extern uint64_t gObjectPassTicks;  // counter ticks the last world pass took

bool ActorInDrawRange(const Actor* actor);

void DrawObjects();
void DrawObject(ActorRenderRecord* record);
void DrawModelNode(ModelNode* node, float time);

// Game thread: texture-coordinate animations of water meshes.
void ScrollModelUVs(Actor* actor, float du, float dv);
void RippleModelUVs(ModelNode* node);
// Render thread, before drawing: the changes the game asked for since the last pass.
void ApplyModelUVRequests();
// The world is being rebuilt: pending changes point at meshes about to go.
void DropModelUVRequests();
