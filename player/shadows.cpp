#include "player/shadows.h"

void UpdateShadowHeights() {}

void DrawActorShadows() {}
