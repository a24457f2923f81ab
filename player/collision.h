// Actors against the world and against each other: the floor probe, the placing of an actor's
// collision spheres, the sphere-triangle contacts with their bounce, slide and edge rules, and
// sphere-sphere contacts between actors.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "world/collisiontri.h"

struct ActCol;
struct Platform;

// CollideSpherePoly result bits.
constexpr uint32_t kCollideAbort = 1;     // the actor died, burst or teleported
constexpr uint32_t kCollideFull = 2;      // four contacts collected
constexpr uint32_t kCollideRinging = 4;   // a ringing surface was struck

// Actor types the collision rules know.
constexpr int16_t kActorHand = 1;
constexpr int16_t kActorBall = 2;
constexpr int16_t kActorSpent = 4;
constexpr int16_t kActorSwallower = 28;

// Actor flag bits of movement and collision.
constexpr uint32_t kActGravity = 0x1;
constexpr uint32_t kActHitsActors = 0x8;
constexpr uint32_t kActHitsWorld = 0x10;
constexpr uint32_t kActRolls = 0x20;
constexpr uint32_t kActHalfGravity = 0x40;
constexpr uint32_t kActDiesOnContact = 0x80;
constexpr uint32_t kActMagnetic = 0x400;
constexpr uint32_t kActBlown = 0x800;
constexpr uint32_t kActInForceZone = 0x1000;
constexpr uint32_t kActQuatSpin = 0x4000;
constexpr uint32_t kActSticky = 0x8000;
constexpr uint32_t kActFloats = 0x200000;
constexpr uint32_t kActDeadlyKills = 0x400000;
constexpr uint32_t kActNoLimit = 0x1000000;
constexpr uint32_t kActNoSquash = 0x2000000;
constexpr uint32_t kActCameraIgnores = 0x20000000;

// Sphere flag bits.
constexpr uint16_t kSphereIgnoresHand = 0x1;
constexpr uint16_t kSphereIgnoresBall = 0x2;
constexpr uint16_t kSphereNoWorld = 0x4;
constexpr uint16_t kSphereSoft = 0x8;
constexpr uint16_t kSphereCentred = 0x20;
constexpr uint16_t kSphereStops = 0x40;

// The world centres and offsets of the spheres of the actor placed last.
extern Vec3 gSphereCentres[8];
extern Vec3 gSphereOffsets[8];

// The drop from p to the nearest floor below (its triangle and platform out), or -1 for none.
// A hint whose first contact is a flat floor at or below p answers without searching.
float FindFloor(const Vec3* p, CollisionTriangle** floor, Platform** platform, const ActCol* hint);
void PlaceActorSpheres(Actor* actor);
// Keeps the actor inside the sphere: pushed back in, keeping only the inward part of its motion.
void PushOutOfSphere(Actor* actor, const Vec3* centre, float radius);

void CollideActor(Actor* actor);
uint32_t CollideSpherePoly(Actor* actor, CollisionTriangle* tri, Platform* platform);
void CollideActors(Actor* actor);

// The enemies' reaction to the ball's touch; installed by the enemy code.
extern void (*gEnemyBallContact)(Actor* enemy);
// The slam dive's touch on an enemy, or only its mark on an enemy carrying the ball; true when the
// enemy died of it.
extern bool (*gEnemySlamDive)(Actor* enemy, bool carrier);
// A path's wait code: it waits until a ball-type actor strikes the platform.
constexpr int16_t kPathWaitsForBall = -3;
// The pieces a ball-type actor bursts into where it strikes such a platform in the cockpit level;
// the enemies install it.
extern void (*gBallFragmentsHook)(Actor* actor);
// Set when the hand and the ball touched this tick.
extern uint8_t gHandBallTouch;
