// The hand: its states, holding and dropping the ball, and the lock on the player's controls.
#pragma once
#include <cstdint>
#include "core/types.h"
#include "core/actor.h"
#include "world/actors.h"
#include "player/ball.h"
#include "player/playerblock.h"

extern int16_t gHandTransitionsFrozen;  // while set the hand enters no new state
extern uint16_t gHandStateHold;  // transitions are searched only at 0
extern int8_t gBallLossTimer;
constexpr int16_t HS_HOLD_BALL = 3;
constexpr int16_t HS_VICTORY = 43;
void SetHandState(int32_t state);
// Holds the player's controls for at least that many ticks in a level.
void LockPlayerControl(int32_t ticks);
// Hurts the hand: kind 0 touched, 1 a deadly platform, 3 crushed; damage -1 takes all its energy.
void HurtHand(int32_t kind, int32_t damage);
// While not 0 the hand cannot be hurt or targeted.
extern int16_t gHandInvulnerable;
// Knocking the hand out.
void KnockOutHand(int32_t kind);
void UpdateHand();
// Before the hand and the ball move: clears the tick's touch flags and bits, keeps the ball's
// velocity in kept and the hand's position for the enemies.
void BeginHandBallMove(Vec3* kept);
// After they moved: the kept velocity becomes the ball's previous velocity.
void EndHandBallMove(const Vec3* kept);
// Clears the "hand is in a projectile's jet" bit before the projectiles run.
void ClearHandJetFlag();
// After the hand's tick: clears hand flag 0x1000 and keeps its angles as the last angles.
void EndHandTick();
struct RenderSnapshot;
struct RenderHandover;
// Game thread: which records are the hand and the ball, into the stage; and the cut-scene
// levels' hiding of both that drawing handed back.
void PublishHandAndBall(RenderSnapshot* stage);
void ApplyHiddenHandAndBall(const RenderHandover* handover);

// Declared ahead of its owner.
extern int16_t gHandTransformTicks;  // the hand's changed form lasts this long
constexpr int16_t HS_RELEASE_BALL = 9;  // lets go of the ball or jumps away from it
