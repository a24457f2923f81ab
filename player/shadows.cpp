#include "player/shadows.h"

void UpdateShadowHeights() {}
