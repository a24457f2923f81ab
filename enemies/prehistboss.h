// The prehistoric boss's arena: the fixed camera, the fireballs it lobs at a far hand, the charge
// at a near one, the snow-covered ball that alone can hurt it, its smoke and its explosive death.
#pragma once
#include <cstdint>

struct NmeRecord;

// The level's script: enemy 0 is the boss; without it the arena waits.
void PrehistBossScript();
void PrehistBossTick(NmeRecord* boss);
// The ball's touch this tick: a fast snow-covered ball hurts the boss; any touch knocks the snow
// off and puts the ball back over the hand. True when the boss took a hit.
bool PrehistBallTouch(NmeRecord* boss);
