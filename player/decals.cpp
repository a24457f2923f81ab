#include "player/decals.h"

DecalList gDecalList;  // empty until its init links the head to itself

void UpdateDecals() {}

void DrawDecals() {}
