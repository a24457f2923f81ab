#pragma once

void UpdateShadowHeights();
// Render thread, in the overlay pass: the blob shadows of the snapshot's actors.
void DrawActorShadows();
