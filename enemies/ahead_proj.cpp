// Stand-ins for what the shots call before their owners are in: the hand's halt and form, the
// ball's damage and debris, power-ups, score and Gems, the enemies' rows and hits, and the
// robot's shield. Each does the least its owner promises.
#include <cstdint>

#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/gems.h"

void HaltHand(uint16_t) {}
void RevertHandForm() {}

void DamageBall() {}
int32_t gBallRegrabTicks = 0;
void SpawnDebrisRing(Actor*, ObjectModel*, int32_t, float) {}

void ApplyPowerUp(int32_t, int32_t) {}
void AddScore(uint32_t) {}
void ExtraLife() {}
void CollectGem(const Vec3*, int32_t, int32_t) {}
void ForEachPresentGem(void (*)(Gem*, const Vec3*, uint8_t, void*), void*) {}
void TakeGem(Gem*) {}

int32_t NmeType(int32_t) { return 0; }
int16_t NmeEffectTicks(int32_t, int32_t) { return 0; }
void ApplyEnemyHitEffect(Actor*, int16_t, int16_t) {}
int32_t NmeFireMode(int32_t) { return 0; }
int16_t NmeShotIndex(int32_t) { return 0; }
void NmeSetShotIndex(int32_t, int16_t) {}

uint32_t gRobotShield = 0;
