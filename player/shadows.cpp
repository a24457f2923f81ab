// Shadow heights (game thread) and shadow drawing (render thread); both do nothing yet.
#include "player/shadows.h"

void UpdateShadowHeights() {}
