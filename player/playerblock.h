// The player block: the hand's control record kept between ticks, and the hand globals beside it.
// Game thread only; drawing never reads it.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/actor.h"
#include "core/types.h"

struct Platform;
struct CollisionTriangle;
struct Effect;
struct Decal;
struct Sprite;
struct Projectile;

// Cleared whole by InitHand when a level start asks for a clear.
struct PlayerBlock {
    int16_t actionDelay;   // ticks until a throw or slap lets go; the ride's jump delay
    int16_t spellBlock;    // ticks during which no spell may be cast
    uint32_t bounceArmed;  // 1 while a bounce of the ball is wanted
    int16_t lastTickState;
    int16_t ticksInState;  // 0 on entry
    int8_t gait;           // -1 standing, 0 creeping, 1 walking, 2 running, 3 rolling the ball
    int8_t lastGait;
    uint16_t rideState;  // 0 free, 3 held by an enemy or a shot, 4 on the large creature, 5 robot form
    uint32_t lastOnGround;
    int16_t dyingTicks;  // knock-out countdown; a life is lost at 0
    int16_t idleTicks;
    int8_t bounceCount;  // bounces on the ball in a row; the frog's hop counter
    uint8_t letGoTicks;
    int16_t platformJumps;  // jumps in a row from a bouncy platform (0..4)
    int16_t fallTicks;
    uint32_t airJumpUsed;
    Actor probeA;  // behaviour only: the hang-back floor test
    Actor probeB;  // behaviour and one sphere of radius 10: the ledge and release tests
    Actor spellActor;
    Actor fastActor;
    Actor bladesActor;
    float ledgeDrop;  // -1 none
    Vec3 wantedDir;   // the steering's velocity change this tick
    int16_t pushTicks;
    Platform* catapult;
    Platform* carrierPlatform;
    Vec3 safePoint;  // relative to safePlatform
    Platform* safePlatform;
    Platform* ledgePlatform;
    CollisionTriangle* savedContacts[4];
    CollisionTriangle* ledgeTriangle;
    CollisionTriangle* stickyFloor;
    int32_t stickyFloorTicks;
    int32_t stickyAirTicks;
    Actor* ridden;
    Vec3 rideOffset;
    int16_t rideSphere;
    int16_t haltTicks;
    int16_t pickUpBlock;
    Platform* gRestartPlatform;  // the platform whose restart point is the active one
    float rotorLift;
    int32_t growStep;  // 0..10 of the grow wobble, 0 off
    uint32_t growShrinking;
    Effect* aimGhost;
    int16_t aimGhostDelay;
    Vec3 lastAngles;
    int32_t sameGroundTicks;
    int16_t steepSlide;
    int16_t touchedBall;
    int16_t hitEffectTicks[3];
    int16_t changedForm;  // 1 in the frog form
    Vec3 shockCentre;
    int16_t shockTicks;
    int16_t spellArg;
    Decal* currentFootprint;
    uint8_t jetFlags;  // bit 0: in a projectile's jet this tick
    int32_t sneezeTicks;
    uint32_t hintMode;  // 0 the bubble is about the ball, 1 about the gems
    Sprite* bubble[2];
    uint16_t gentleSlide;
    uint16_t wetTicks;
    LoopSfx fallSound;
    LoopSfx rotorSound;
};

extern PlayerBlock gPlayerBlock;
extern Projectile* gHandTongue;
extern int32_t gLedgeEdge;  // 0..2, the grabbed edge of ledgeTriangle
extern Vec3 gGripPoint;
extern Vec3 gSummonTarget;
extern Vec3 gSummonPoint;
extern float gHandGroundDrag;  // 0.6; 0.92 in the slippery level
extern Quat gHandTargetQuat;
extern uint32_t gTongueCaught;
extern uint8_t gCameraFallFlag;  // 1 while the hand falls fast: the camera looks down after it
