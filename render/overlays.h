// The overlay pass's marks on the world, drawn from the snapshot on the render thread: the
// actors' blob shadows, the decals and the bolts.
#pragma once

void DrawActorShadows();
void DrawDecals();
void DrawBolts();
