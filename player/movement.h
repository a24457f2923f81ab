// Moving actors: the per-tick physics step with its gravity, damping, speed caps, rest hold and
// rolling; turning toward target angles; the steering pushes; squash and wobble; and the motion
// and surface tables that drive them.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/components.h"
#include "render/pose.h"

struct CollisionTriangle;

constexpr int kActBehRows = 59;
constexpr int kBallRows = 7;
// Motion rows by object kind: 0-6 the ball kinds, 7-58 the enemy types.
extern ActBeh gActBehTable[kActBehRows];

// Surface table columns.
enum SurfaceColumn { kSurfGlide, kSurfBounce, kSurfRestDiv, kSurfGripDiv, kSurfSlide, kSurfShatter, kSurfSlope };
extern const float gSurfaceTable[14][7];
// The row of a triangle's surface kind (row 0 for a kind past the table).
const float* SurfaceRow(const CollisionTriangle* tri);

// Mends rows whose caps or divisors would be zero, logging each; run once at start.
void CheckActBehTable();

// The ball's motion: the rubber row, its flags and its collision sphere, at every level start.
void InitBallPhysics(float modelScale);

// The enemy code hands back an enemy whose dying has finished (the frog form undone); the
// index is checked against the count first. Installed by the enemy code.
extern void (*gEnemyDyingDone)(Actor* actor, int32_t enemyIndex);
extern int32_t (*gEnemyCount)();

void UpdateActor(Actor* actor);
void IntegrateActor(Actor* actor);
// Collision and gravity; 1 when the actor lies on a sliding surface.
int32_t ApplyGravityAndCollide(Actor* actor);
// Turns pitch (0), yaw (1) or roll (2) toward its target angle by at most the turn rate.
void TurnActorAngle(Actor* actor, int32_t axis);
void AccelerateActor(Actor* actor, float accel, float max);
void ThrustActor(Actor* actor, float amount, float max);
void ClampActorSpeed(Actor* actor, float max);
void ClampActorHorizSpeed(Actor* actor, float max);
void PushActorAlongQuat(Actor* actor, float amount, float max, const Quat* q, uint32_t clamp3D);
void PushActorAlongSurface(Actor* actor, const Vec3* normal, float amount, float max, float yaw, uint32_t clamp3D);
void PushActorAlongYawOf(const Actor* other, Actor* actor, float amount, float max);
bool ActorFacesActor(const Actor* actor, const Actor* other, float maxAngle);
bool ActorFacesPoint(const Actor* actor, const Vec3* point, float maxAngle);
void ClampHorizSpeed(Actor* actor, float max, float limit);
void RandomizeSpinAxis(Actor* actor);
void RollObject(Actor* actor, float vx, float vz);
void RollLooseObject(Actor* actor);
// The contact with the most upward normal (the first of equals), its slot in index; null for none.
void HighestContact(const Actor* actor, CollisionTriangle** tri, int32_t* index);
void SquashActor(Actor* actor, const Vec3* direction, float amount, float max);
