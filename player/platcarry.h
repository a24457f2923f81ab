// Riding platforms and teleport pads: what stands on a platform moves and turns with it,
// conveyors and whirlpools push it, and a pad shrinks an actor away and grows it back elsewhere.
#pragma once
#include <cstdint>

#include "core/actor.h"

struct Platform;

// Teleport pad flags: who may use it and how it sends them.
constexpr int16_t kTeleBall = 0x1;
constexpr int16_t kTeleHand = 0x2;
constexpr int16_t kTeleOthers = 0x4;     // actors other than the hand, the ball and spent objects
constexpr int16_t kTeleHeldBall = 0x8;   // the ball while the hand holds it: both go
constexpr int16_t kTeleStill = 0x10;     // arrives without its velocity
constexpr int16_t kTeleOnTarget = 0x20;  // arrives standing on the target platform
constexpr int16_t kTeleSwap = 0x40;      // the hand and the ball change places

// The push a conveyor (or a whirlpool's pull) gives at the point; replace 1 stores it in out,
// 0 adds it.
void PlatformVelocityAt(Vec3* out, const Platform* platform, const Vec3* point, uint32_t replace);
// Merges a push into a velocity without adding what the velocity already has of it.
void AddPushVelocity(Vec3* velocity, const Vec3* push);
// Takes a push out of a velocity again.
void RemovePushVelocity(Vec3* velocity, const Vec3* push);
// Moves a rider with the platform under it (now, or the one it just left): conveyors, the
// platform's and its parents' move, and its turn. velocity may be null.
void CarryOnPlatform(Vec3* position, Vec3* platformPoint, Vec3* velocity, Vec3* angles, Vec3* targetAngles, Quat* rotation,
                     uint8_t yawTurnMode, uint32_t actorFlags, Platform* now, Platform* before);
// 1 when touching the platform starts a teleport of the actor.
int32_t TouchTeleportPad(Actor* actor, Platform* platform);
// A tick of the actor's teleport; 1 while it shrinks, when it neither moves nor collides.
int32_t StepTeleport(Actor* actor);
