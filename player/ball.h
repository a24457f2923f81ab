// The ball: its kinds, holding and dropping it, cracks, bursting and shattering, the links between
// the hand and the ball each tick, and the player's steering.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/types.h"

// Kinds.
enum BallKindId : int8_t { kBallRubber, kBallBowling, kBallPower, kBallBearing, kBallBeach, kBallSnow, kBallCrystal };
// States.
constexpr int8_t kBallFree = 0, kBallCarried = 1, kBallPopped = 2, kBallSwallowed = 5;

extern int8_t gBallKind;
extern int8_t gBallPrevKind;  // the kind before the last change
extern int8_t gBallState;
extern Actor* gBallCarrier;       // what carries the ball in the carried state
extern Vec3 gBallCarrierOffset;   // the ball's offset from it
extern int16_t gBallCarrierSphere;  // -1: the offset turns with the carrier's yaw; else its sphere
extern float gBallCarrierYaw;     // the carrier's yaw when it took the ball
extern uint8_t gBallCrackLimit;   // 4, 3 or 2 by the slot's difficulty
extern uint8_t gBallDamageFlash;  // ticks of the hiss after a crack or a burst
extern int32_t gBallLossCountdown;  // ticks until a burst ball costs a life
extern int16_t gBallHolderRelease;  // ticks until the ball forgets its holder
extern int16_t gBallEnemyHold;
extern float gBallSnow;           // 0 none, else the snow layer's thickness
extern int8_t gBallUpgradeCharge;  // above 0 charged, below 0 recovering
extern float gBallLift, gBallLiftTarget;  // height above the hand while held up
extern float gBallGrip, gBallGripTarget;  // the hand's easing toward its grip point
extern uint32_t gBallContactBits;  // contact bits of this tick, cleared by the ball's tick
constexpr uint32_t kBallSlammedByHand = 0x8;  // the hand touched the ball in a slam dive

// Ends an enemy's hold of the ball or of the hand; the enemy code installs them.
extern void (*gNmeReleaseBall)();
extern void (*gNmeReleaseHand)();

void InitBall();
// True while the hand holds the ball.
bool HandHoldingBall();
void DamageBall();
// The ball bursts; hard kinds shatter instead.
void PopBall();
void ShatterBall();
// Whoever holds the ball lets it go; the ball cannot be taken again for that many ticks.
void ReleaseBall(uint32_t ticks);
// The ball is free again; it forgets its holder after that many ticks.
void ResetBallState(uint16_t releaseTicks);
// The hand lets go of the ball.
void DropBall();
bool HandLandsOnBall();
void UpdateHandOnBall();
// The hand's grip point behind the ball and the trailing point; true when the ball stands still
// or rolls within a radian of the hand's facing.
bool BallGripPoints(Vec3* grip, Vec3* trailing);
void SnapHandToGrip();
void HoldBallOverhead();
void TurnBallWithHand();
// 1 while the hand works with the ball (holding, throwing, bouncing): the camera follows the ball.
bool CameraShouldFollowBall();
float BallDribbleSpeed();
float BallCarrySpeed();
void UpdatePlayerLinks();
void PlayerCameraControl();
void UpdateBallEffects();

// Level words the ball and the hand share with the level file.
extern int16_t gBallMode;           // 0 in play, 2 a level without a ball
extern uint8_t gBallReturnsToHand;  // a restart gives the ball back to the hand
extern int32_t gBallBoomerReturn;   // the boomerang's return counter
// The ball's collision radius, its first sphere's; withoutSphere while it has no collision record.
float BallRadius(float withoutSphere = 9.0f);
// The cheats' calls: the ball's sphere radius and flags of its kind.
float BallKindRadius();
void RestoreBallKindFlags();
