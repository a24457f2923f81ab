// The in-level developer step: the pause menu, the cheat arrows, the ball focus cheat and the
// free camera's look-at point.
#pragma once

void UpdateDevControls();
