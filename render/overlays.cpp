// The shadows, decals and bolts of the overlay pass (render thread). Not drawn yet: the
// snapshot already carries the shadows' and decals' records.
#include "render/overlays.h"

void DrawActorShadows() {}
void DrawDecals() {}
void DrawBolts() {}
