// Least behaviour of the ball, hand, score and projectile calls the enemies make before their
// owners build them.
#include "core/progress.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/actors.h"
#include "world/gems.h"

// Keeps the ball's carry state and gives bare versions of the ball, hand, score and projectile
// calls. Resetting the ball detaches it and stops it, and jumping off a ride is the same as
// halting the hand. The calls that make projectiles return null, so their callers must test the
// result.
int8_t gBallKind = 0;
int8_t gBallState = 0;
Actor* gBallCarrier = nullptr;
Vec3 gBallCarryOffset = {0.0f, 0.0f, 0.0f};
int16_t gBallCarrySphere = -1;
int16_t gBallReleaseValue = 0;
Vec3 gBallCarriedAngles = {0.0f, 0.0f, 0.0f};
int32_t gBallRegrabTicks = 0;
uint32_t gBallOverride = 0;

void ResetBallState(uint16_t value) {
    gBallState = 0;
    gBallCarrier = nullptr;
    gBall.holder = nullptr;
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    gBallCarryOffset = {0.0f, 0.0f, 0.0f};
    // The value is narrowed to a signed 16-bit field: 65535 is stored as -1.
    gBallReleaseValue = (int16_t)value;
}

void DamageBall() {}

int32_t gHandHurtTicks = 0;

void HaltHand(uint16_t) {
    gHand.holder = nullptr;
    // The ride is dropped together with the holder, so no half-attached hand is left.
    gPlayerBlock.ridden = nullptr;
    gPlayerBlock.rideState = 0;
    gHand.velocity = {0.0f, 0.0f, 0.0f};
}

void JumpOffRide() { HaltHand(0); }

void AddScore(uint32_t points) { gPlayerStats.score += (int32_t)points; }

Projectile* FireProjectiles(Actor*, int16_t, int16_t) { return nullptr; }
Projectile* NewProjectile(int16_t) { return nullptr; }
int32_t MoveProjectile(Projectile*, Actor*, int16_t) { return 0; }
Projectile* LinkProjectile(Projectile* p) { return p; }
