#include "render/objects.h"

uint32_t gObjectsDrawn = 0;
uint32_t gMeshDrawCalls = 0;

bool ActorInDrawRange(const Actor*) { return true; }

void DrawObjects() {}
