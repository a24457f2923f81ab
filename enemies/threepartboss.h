// The three-part boss: a big swimming creature (enemy 0) with a crab (enemy 1) and a bubble
// spitter (enemy 2) riding it; it throws them off at its last hits, the crab fights on until it
// is killed on its back, and the spitter then leaps and stomps.
#pragma once
#include <cstdint>

struct NmeRecord;

void NmeType35Think(NmeRecord* enemy);
void NmeType36Think(NmeRecord* enemy);
void NmeType37Think(NmeRecord* enemy);

// The spitter's next shot by the bubbles in flight: big ones (types 11 and 25) and small ones
// (types 12 and 28); 11 a big bubble, 12 a small one, -1 none.
int16_t SpitterBubbleType(int32_t big, int32_t small);

// The fight's fixed roles: enemies 0, 1 and 2 of types 35, 36 and 37 with their parts. Each bit
// of the result says one role is filled (1, 2, 4); a role left empty is logged once a level.
uint32_t ThreePartRoles();
void CheckThreePartRoles();
// The boss level's routine: the roles are read again on the level's first tick.
void ThreePartBossLevel();
