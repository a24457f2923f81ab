// Short per-tick scripts of single levels: the pirates' arena and bonus, and the wayroom's trophies.
#pragma once

void PiratesBossScript();
void PiratesBonusScript();
// Shows the world's achievements by swapping shown and hidden platforms; worlds 1-6 only.
void WayroomScript();
