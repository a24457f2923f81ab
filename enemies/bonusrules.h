// The bonus levels' own rules, the scripted ride between the two space bosses, and the switch of
// the player's control between the hand and the ball.
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr int32_t kCarnivalTargetCount = 30;  // every target of the gallery down
constexpr int32_t kGalleryShotsInFlight = 8;  // projectiles in all before the cannon refuses

extern int32_t gCarnivalTargets;  // the targets shown as knocked down
extern int32_t gCarnivalShots;    // the shots fired
extern int32_t gCarnivalEndCountdown;
extern int32_t gCarnivalFireDelay;
extern float gCannonJitter;
extern Vec3 gGalleryEyeOffset;
extern int32_t gDrownTicks;         // the river's ticks under water
extern int32_t gBetweenBossesTicks;  // ticks since the hand sat in the cannon

// The player steers the ball (the hand hidden), or the hand again.
void FocusBall();
void FocusHand();

void AtlantisBonusRules();
void CarnivalGalleryRules();
void PrehistBonusRules();
void FearBonusRules();
void BetweenBossesScript();
