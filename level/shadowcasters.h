// The blob shadows of the casters kept on this floor and the one below: the shots, the
// collectibles and the hint figures, measured and published through the shadow code's hooks.
#pragma once

// Points the shadow code's hooks at the walks of the shots, the gems and the hint figures.
void InstallShadowCasters();
