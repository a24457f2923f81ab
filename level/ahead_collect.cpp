// Stand-ins for the hand's, the ball's and the enemies' calls that the collectibles and the
// restart make, with the least they do, until their own code is in.
#include "core/gamestate.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/damage.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/actors.h"

int32_t gBallKind = 0;
int32_t gBallState = 0;
float gBallSnow = 0.0f;
int32_t gBallOverride = 0;
int16_t gBallRecall = 0;
Actor gBallPowerUpIcon;
void InitBall() {}
void ReleaseBall(uint32_t) { gBall.holder = nullptr; }
void SetBallKind(int32_t kind) { gBallKind = kind; }
void PrepareBallTextureBlend(int32_t) {}
void SpawnDebrisRing(Actor*, ObjectModel*, int32_t, float) {}

float gModelScale = 0.05f;
void InitHand(int32_t) {}
void ResetHandToIdle() { SetHandState(HS_IDLE); }
void SetHandRadius(float* field, float r) {
    if (gLevel != kLevelSpaceBoss2) *field = r * gModelScale / 0.05f;
}

void FocusHand() {}
void NmeRespawnAll() {}
void NmeReleaseBall() {}
void EndHitEffect(int16_t) {}
void RemovePlayerProjectiles() {}
void AddDamagePoint(DamagePoint*) {}
