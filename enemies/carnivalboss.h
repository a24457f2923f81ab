// The carnival boss's arena: the carousel, the spring the ball launches from the target
// platforms, the boxing glove, the thrown klospie, the camera and the boss's three strengths.
#pragma once
#include <cstdint>

#include "core/actor.h"

// The arena's two props: the klospie the boss throws, and the spring (later the glove).
extern Actor gKlospieProp;
extern Actor gCarnivalSpring;

// The boss's walking speed, its acceleration and its walk's pace for strength 1 to 3; other
// strengths leave them as they are.
void SetBossPace(Actor* boss, int32_t strength);
// The level's script: enemy 0 is the boss; without it the arena waits.
void CarnivalBossScript();
// One tick of the arena with that boss (its first stats byte is its strength).
void CarnivalBossTick(Actor* boss);
