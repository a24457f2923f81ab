// The record of every placed 3D object, and its five optional components.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/types.h"

struct ObjectModel;
struct ActBeh;
struct ActCol;
struct AnimState;
struct Act_Shad;
struct Act_Stats;
struct CollisionTriangle;

// One pair of intrusive list links; a null next link means "not on that list".
struct ActorLink {
    ActorLink* next;
    ActorLink* prev;
};

// Actor types of level objects; other owners use their own values.
constexpr int16_t kActorPlatform = 59;
constexpr int16_t kActorScenery = 60;
constexpr int16_t kActorPowerUp = 61;
constexpr int16_t kActorWater = 62;
constexpr int16_t kActorAnimScenery = 63;

// Component flag values.
constexpr uint8_t kCompBeh = 1;
constexpr uint8_t kCompCol = 2;
constexpr uint8_t kCompAnim = 4;
constexpr uint8_t kCompShad = 8;
constexpr uint8_t kCompStats = 16;
constexpr uint8_t kCompAll = 255;

struct Actor {
    ActorLink activeLink;   // the active-actor list
    ActorLink collideLink;  // the collision-object list
    ActorLink drawLink;     // the depth-sorted draw list
    float cameraDistSq;
    int16_t type;
    int8_t lifeState;
    int16_t countdown;  // also a kill request: 1 ends the actor on its owner's next tick
    uint16_t alpha;     // percent, 100 opaque
    uint32_t flags;
    Actor* holder;
    float radius;
    Vec3 position;
    Vec3 prevPosition;
    Vec3 platformPoint;  // where it stood on a conveyor after the conveyor's turn
    Vec3 velocity;
    Vec3 prevVelocity;
    float groundDrag;
    float speed;
    Vec3 angles;  // pitch, yaw, roll
    Vec3 targetAngles;
    Vec3 angularVelocity;
    Quat rotation;
    AxisAngle spin;  // axis, then the angle per tick
    Vec3 scale;
    ObjectModel* model;
    Act_Shad* shad;
    ActBeh* beh;
    Act_Stats* stats;
    ActCol* col;
    AnimState* anim;
    CollisionTriangle* planes;  // scenery collision triangles ("Obj_Planes")
    uint8_t surface;            // the surface kind the level file gives its triangles
    uint8_t collisionRefresh;   // the level file's collision byte: scenery sparkles every that many ticks
};

inline Actor* ActorOfActiveLink(ActorLink* l) { return reinterpret_cast<Actor*>(reinterpret_cast<char*>(l) - offsetof(Actor, activeLink)); }
inline Actor* ActorOfCollideLink(ActorLink* l) { return reinterpret_cast<Actor*>(reinterpret_cast<char*>(l) - offsetof(Actor, collideLink)); }
inline Actor* ActorOfDrawLink(ActorLink* l) { return reinterpret_cast<Actor*>(reinterpret_cast<char*>(l) - offsetof(Actor, drawLink)); }
