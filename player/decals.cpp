// The decal list; the decals' tick and their drawing (render thread, overlay pass) do nothing yet.
#include "player/decals.h"

DecalList gDecalList;  // empty until its init links the head to itself

void UpdateDecals() {}

void DrawDecals() {}
