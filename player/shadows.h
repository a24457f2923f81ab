// Blob shadows under the actors: their heights over the floor, and their drawing.
#pragma once

void UpdateShadowHeights();
// Render thread, in the overlay pass: the blob shadows of the snapshot's actors.
void DrawActorShadows();
