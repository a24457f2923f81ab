#include "render/objects.h"

bool ActorInDrawRange(const Actor*) { return true; }

void DrawObjects() {}
