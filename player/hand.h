// The hand: its 45 states and their transition table, the per-tick update, damage and lives,
// set-up and forms, and the lock on the player's controls.
#pragma once
#include <cstdint>
#include "core/types.h"
#include "core/actor.h"
#include "core/components.h"
#include "world/actors.h"
#include "player/ball.h"
#include "player/playerblock.h"

struct CollisionTriangle;
struct Platform;
struct Projectile;
struct Sprite;
struct SpriteAnim;

// The hand's states.
enum : int16_t {
    HS_IDLE, HS_WALK, HS_JUMP, HS_HOLD_BALL, HS_THROW, HS_SLAP_WINDUP, HS_SLAP, HS_SKID, HS_DUCK,
    HS_RELEASE_BALL, HS_STAND_UP, HS_THROW_WINDUP, HS_UNUSED_12, HS_SKID_FALL, HS_BOUNCE,
    HS_CATCH_BOUNCE, HS_SLAP_BOUNCE, HS_LAND, HS_SLAM_DIVE, HS_SLAM_LAND, HS_ON_BALL, HS_CRAWL,
    HS_CARTWHEEL, HS_LEDGE_CLIMB_BACK, HS_LEDGE_HANG_BACK, HS_LEDGE_GRAB, HS_LEDGE_CLIMB,
    HS_LEDGE_DROP, HS_HURT, HS_PUSH, HS_LOB, HS_SLAP_LOOSE, HS_CAST_SPELL, HS_ROTOR,
    HS_SUMMON_BALL, HS_SLIDE, HS_RIDE, HS_FROG, HS_FROG_A, HS_FROG_B, HS_GRAB_CREATURE, HS_POSE,
    HS_BALL_LOST, HS_VICTORY, HS_FROG_Z,
    kHandStates
};

extern int16_t gHandTransitionsFrozen;  // while set the hand enters no new state
// 0 none; 1..999 ticks; 1000 + N while animation N plays; 2000 until on the ground; above 2000
// counts down to 2000.
extern int16_t gHandStateHold;
extern int8_t gBallLossTimer;  // ticks until a lost ball costs a life; 0 none
extern float gModelScale;      // the hand's size: 0.05, half of it in the small level
extern int16_t gHandMovesUnlocked;
extern int32_t gDamageRadius;
// While not 0 the hand cannot be hurt or targeted.
extern int16_t gHandInvulnerable;
extern int16_t gBallFallTicks;   // ticks the free ball has fallen fast without touching anything
extern int16_t gHandLastSample;  // the last sample the hand played at itself, -1 none

// The transition table's byte: row = current state, column = next state.
int8_t HandStateAllowed(int16_t from, int16_t to);
// The entry condition of a state; some have side effects (a sound, a yaw, a counter).
int32_t HandStateCondition(int16_t next);
// Enters the first allowed state (lowest number) whose condition holds, unless frozen.
void SearchHandStates();
int32_t FindLedgeEdge(Actor* probe, CollisionTriangle* t);
bool CanSlapBall();
bool CanSummonBall();

void SetHandState(int16_t state);
// The hand's state; 0 while it has no stats record.
inline int16_t HandState() { return gHand.stats ? gHand.stats->handState : 0; }
void UpdateHandState();
void UpdateHand();
void TriggerPlatformsUnderHand();
void UpdatePowerUpFigures();
void CheckHandSlide(CollisionTriangle* floor);
int32_t OnBouncyPlatform();
// The hold's tick: animation holds end with their animation, ground holds on landing.
void CountDownHandHold();

// Holds the player's controls for at least that many ticks in a level.
void LockPlayerControl(int16_t ticks);
void HaltHand(int16_t ticks);
// Hurts the hand: kind 0 knocked back along its facing, 1 away from its safe point, 2 a fall;
// damage 0 counts as 1, a negative damage takes all its energy.
void HurtHand(int16_t kind, int16_t damage);
void KnockOutHand(int16_t kind);
void LoseLife();
void JumpOffRide();
void JumpBackOffBall();
void ResetHandToIdle();

void InitHand(int32_t clear);
void SetHandRadius(float* field, float r);
void UpdateHandTransform();
void RevertHandForm();
void ResetHeldSpell();

void HandFootstepSounds();
void MakeFootprint();
void UpdateSlamShock();
void InitThoughtBubble(const SpriteAnim* def);
void RemoveThoughtBubble();
struct TextureRecord;
extern TextureRecord* gBlastRingTexture;  // the slam crater's picture
void PlaySpellSound();

// Calls up to the floors above, installed at start-up; a null hook does nothing.
struct HandHooks {
    void (*releaseHand)();  // the creature that carries the hand lets go
    void (*creatureResumes)(Actor* creature);  // a creature the hand jumped off goes back to its own ways
    Projectile* (*fireProjectiles)(Actor* shooter, int16_t type, int16_t burst);
    void (*killEnemyActor)(Actor* enemy);
    void (*ballContact)(Actor* enemy);  // an enemy struck as by the ball (a slam's shock); it checks it lives
    void (*gameOver)();     // the lives ran out
    void (*energyPop)();    // the energy on the screen pops
    void (*livesDebris)();  // a life icon flies off the screen
    void (*startRestart)(Platform* restart);  // the restart sequence at the active restart point
    void (*standingRule)();  // first in the hand's tick: a level's rule on what the hand stands on
};
extern HandHooks gHandHooks;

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

