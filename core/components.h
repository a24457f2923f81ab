// The optional components of an Actor that other modules read as records: collision, shadow
// and per-actor state. Each owner adds its fields here as it grows.
#pragma once
#include <cstdint>

#include "core/types.h"

struct CollisionTriangle;
struct Platform;
struct Plat_Tele;
struct ModelNode;

constexpr int kColSpheres = 8;

// An actor's motion record, usually pointing at a row of the per-kind table.
struct ActBeh {
    float mass;  // 0 takes no part in actor collisions; 999999 is never moved apart
    float accel;
    float speedCap;
    float runSpeed;
    float restSpeed;
    float grip;
    float airDamp;
    float spinDamp;
    float bounce;  // negative: no bounce at all
    uint8_t turnMode[3];  // pitch, yaw, roll: 0 none, 1 half the difference, 2 all of it
    uint8_t turnPad;
    float maxTurn;
    float waterLineDiv;  // 2.5 when made
    float squashMax;
    float squashGain;
    float wobbleStop;
    float wobblePeriod;
    float wobbleDecay;
    uint32_t kindFlags;
    float radius;
    float sphereStep;
};

// One collision sphere; drawing writes a node's world position into a sphere bound to it.
struct ColSphere {
    Vec3 centre;  // relative to the actor; a world position when flag 0x10 is set
    Vec3 prevCentre;
    float radius;
    float targetRadius;
    uint8_t carryPlatformTag;  // a platform carried to the sphere's position
    uint8_t turnPlatformTag;   // a platform turned with the node
    uint16_t flags;
};

constexpr uint16_t kSphereWorldPosition = 0x10;

constexpr int kMaxContacts = 4;

// Contact flags of a tick.
constexpr uint8_t kContactFace = 1;
constexpr uint8_t kContactEdgeAbove = 2;
constexpr uint8_t kContactEdgeSide = 4;
constexpr uint8_t kContactActor = 8;

struct ActCol {
    CollisionTriangle* contactTriangle[kMaxContacts];
    Vec3 contactPoint[kMaxContacts];
    int32_t contactSphere[kMaxContacts];
    uint8_t contactResting[kMaxContacts];  // 1: an upward face that did not bounce
    int16_t contactAge[kMaxContacts];      // ticks the triangle has been touched (the first: ticks in the air)
    float contactDist[kMaxContacts];       // the camera eye's distances from the planes it met
    ColSphere spheres[kColSpheres];
    Platform* platformNow;     // the floor platform
    Platform* platformBefore;  // the floor platform of the last tick
    Platform* touchedNow;
    Platform* touchedBefore;
    uint8_t onGround;
    uint8_t onGroundBefore;
    uint8_t contactFlags;
    uint8_t sphereCount;  // 1 at creation
};

struct ShadowCorner {
    int32_t x, z;
    int16_t u, v;
    uint8_t colour[4];
};

// The blob shadow.
struct Act_Shad {
    float drop;  // height above the floor; -1 no floor below, no shadow
    CollisionTriangle* floor;
    float size;
    uint8_t alpha;
    uint8_t targetAlpha;
    uint8_t alphaStep;
    ShadowCorner quad[4];
    uint8_t sphere;  // 1-based sphere whose centre the shadow follows; 0 the actor's position
    Vec3 floorNormal;  // the floor's normal when measured, so drawing never reads the triangle
};

// Per-actor state: health, the enemy it belongs to, water, teleport and squash.
struct Act_Stats {
    int8_t health;
    int8_t attack;
    int8_t enemyIndex;  // -1 not an enemy
    uint8_t waterState;
    uint8_t surfaced;
    uint8_t keepSpeed;
    uint8_t unsafeGround;
    int16_t teleportCountdown;  // counts up to tick numbers: wider than a byte
    int16_t handState;
    int16_t prevHandState;
    Plat_Tele* teleport;  // the pad being used, null when none
    float squashAcross;  // the scale pair, 1.0 each at rest
    float squashAlong;
    float squashAmount;  // 0 no deformation
    int16_t wobbleCounter;
    Quat squashAxis;
    // One node of the actor's model drawn raised above its keys, which stay the bank's.
    const ModelNode* liftNode;
    float liftHeight;
};
