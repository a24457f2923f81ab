#pragma once

void AgeBolts();
// Render thread, in the overlay pass.
void DrawBolts();
