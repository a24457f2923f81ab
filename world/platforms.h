// Platforms: every level object that moves, turns, grows, crumbles, explodes or stands for an
// exit, with its optional motion components, the platform list and its per-tick driver.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/actor.h"

constexpr int kPathPoints = 20;

// Platform flags.
constexpr uint32_t kPlatExplode = 0x2;
constexpr uint32_t kPlatHidden = 0x4;  // neither drawn nor solid
constexpr uint32_t kPlatUnsafe = 0x8;
constexpr uint32_t kPlatTurnstile = 0x10;
constexpr uint32_t kPlatPingPong = 0x20;
constexpr uint32_t kPlatSpinWithParent = 0x40;
constexpr uint32_t kPlatNoModel = 0x80;
constexpr uint32_t kPlatBreakable = 0x100;
constexpr uint32_t kPlatConveyor = 0x200;
constexpr uint32_t kPlatLookAtHand = 0x400;
constexpr uint32_t kPlatLookAtBall = 0x800;
constexpr uint32_t kPlatLookAtPoint = 0x1000;
constexpr uint32_t kPlatGoForwards = 0x2000;
constexpr uint32_t kPlatDeadly = 0x4000;
// Riders turn in the platform's own frame, as on a GOFORWARDS platform; no record sets it.
constexpr uint32_t kPlatTurnRidersInFrame = 0x8000;
constexpr uint32_t kPlatSelfRight = 0x10000;
constexpr uint32_t kPlatStatic = 0x20000;
constexpr uint32_t kPlatBowlingBreaks = 0x40000;
constexpr uint32_t kPlatQuietBreak = 0x80000;

// Platform actor flags.
constexpr uint32_t kPlatActorGravity = 0x1;
constexpr uint32_t kPlatActorTilt = 0x4000;
constexpr uint32_t kPlatActorFloats = 0x200000;

// Stop flags of paths, spins and orbits.
constexpr int16_t kStopAtFirst = 1;
constexpr int16_t kStopAtNext = 2;
constexpr int16_t kStopped = 0x800;

// A component's looping sound with the volume, pitch and sample it starts with (sample 0 silent).
struct Platform;

struct PlatLoopSound {
    LoopSfx handle;
    int32_t volume;
    uint16_t pitch;
    uint16_t sample;
};

struct PlatOneShot {
    uint32_t volume;
    uint16_t pitch;
    uint16_t sample;
};

struct Path_Point {
    Vec3 position;  // relative to the parent when there is one
    uint16_t wait;       // ticks, or a wait code
    PlatOneShot sound;  // played on arrival
};

struct Plat_Path {
    Path_Point* points[kPathPoints];
    int16_t wait;  // ticks left at the current point, 0 moving, negative a code
    int8_t direction;
    uint8_t count;
    uint8_t current;
    uint8_t lastReached;
    float acceleration;
};

struct Plat_Spin {
    float speed;
    uint8_t axes[3];
    int16_t notches;
    uint16_t pause;
    uint8_t stops;
    uint8_t stopIndex;
    int16_t countdown;  // negative: codes (a short run, or waiting for the path)
    uint32_t limitFlags;  // 1 upper, 2 lower limit from the limit field
    float flipAngle;
    float swingDivisor;
    float turnRate;
    uint32_t pushAge;
    float span;
    float limit;
    float maxAngularVelocity;
    float baseAngle;
    float rollFactor;
    Vec3 angles;
    Vec3 prevAngles;
    Vec3 angularVelocity;
    Vec3 targetAngles;
    int8_t seek[3];
    float damping;
    float inertia;
    PlatLoopSound sound;  // while it turns
    PlatOneShot stop;     // at a stop, a flip or a limit
};

struct Plat_Orbit {
    float speed;
    uint8_t axes[3];
    int16_t pause;
    int16_t countdown;
    uint8_t stops;
    uint8_t stopIndex;
    float flipAngle;
    float startAngle;
    Vec3 centre;  // relative to the parent when there is one
    float angle;
    PlatLoopSound sound;  // while it turns
    PlatOneShot stop;     // at a stop, a flip or a limit
};

// A looping scale between two sizes.
struct Plat_Str {
    Vec3 minimum;
    Vec3 maximum;
    int16_t steps;  // 0 disables
    int16_t state;  // 1 growing, -1 shrinking, above 1 or below -1 resting
    int16_t pause;
};

struct Plat_Crumb {
    int16_t counter;  // 0 intact
    int16_t delay;
    int16_t fallTime;
    float fallFactor;
    Vec3 home;
    PlatLoopSound sound;
};

struct Plat_Conf {
    Vec3 minimum;  // relative to the parent when there is one
    Vec3 size;     // a negative axis is not confined
};

// Couplings that drive other platforms from this one's spin or path velocity.
struct Plat_MvSpn {
    Vec3 direction;
    uint16_t word;
    float spinToVelocityFactor;
    int16_t spinToVelocityTag;
    float spinToSpinFactor;
    int16_t spinToSpinTag;
    float velocityToSpinFactor;
    int16_t velocityToSpinTag;
    Vec3 weights;
    Vec3 ownDirection;
};

struct Plat_Push {
    uint8_t axes[3];
    float factor;
};

struct Plat_Dest {
    int32_t fragments;
    uint32_t word;
    ObjectModel* model;
    PlatOneShot sound;  // of the break
};

// A fan's or a magnet's cone; the force zones act on it.
struct Plat_Fan {
    int16_t mode;  // a magnet with a non-zero mode makes its platform magnetic; 1 on
    Vec3 axis;     // turns with the platform's spin
    float strength;
    float cone;
    float blend;
    float apexOffset;
};

// A teleport pad's target; the actor movement step sends what touches it.
struct Plat_Tele {
    Platform* target;  // null: the destination is a point
    int16_t shrinkTicks;
    int16_t growTicks;
    Vec3 destination;
    uint8_t enabled;
    int16_t flags;
};

// Components owned by the catapult, restart points and blur trails.
struct Plat_Cat;
struct Plat_Rest;
struct Blur;

struct Platform {
    Platform* next;
    Platform* prev;
    Vec3 halfExtents;
    uint32_t flags;
    uint32_t exitCode;  // non-zero: an exit post requesting that transition
    float pathSpeed;
    Platform* parent;
    Plat_Dest* destruction;
    Plat_Orbit* orbit;
    Plat_Spin* spin;
    Plat_Str* scaleAnim;
    Plat_MvSpn* coupling;
    Plat_Path* path;
    Plat_Crumb* crumble;
    Plat_Push* push;
    Plat_Conf* confine;
    Plat_Fan* fan;  // a fan or a magnet
    Plat_Tele* teleport;
    Plat_Cat* catapult;
    Plat_Rest* restart;
    Blur* blur;
    Vec3 conveyorDirection;
    float conveyorSpeed;
    int16_t tag;
    uint16_t lastRefreshTick;  // low bits of the tick the triangles were last brought up to date
    float polyYOffset;          // the raise the triangles were built with
    Vec3 polyScale;             // the scale they were last refreshed at
    uint8_t polysTurned;        // they were last refreshed turned
    float bounceBoost;
    uint8_t bounceAxes[3];
    int16_t pathStopFlags;
    int16_t spinStopFlags;
    int16_t orbitStopFlags;
    Actor actor;     // type 59; prevPosition is where following the parent left it
    Vec3 tickStart;  // the position at the start of the tick
    uint8_t refreshEveryTick;
    PlatLoopSound sound;  // while it moves
};

struct PlatformList {
    Platform head;  // the anchor: its next and prev only
    int32_t count;
};
extern PlatformList gPlatformList;

void InitPlatformList();
void AddPlatform(Platform* p);
void RemovePlatform(Platform* p);
int FreePlatform(Platform* p, bool recursive);
void UpdatePlatforms();
void UpdatePlatform(Platform* p);
// The first platform with the tag (sign-extended), or null; FindPlatform(0) finds the first untagged.
Platform* FindPlatform(int32_t tag);
// The next platform after start (a platform, or &gPlatformList.head to begin) with the tag.
Platform* FindNextPlatform(Platform* start, int32_t tag);
// The platform after this one in the platform list (the first for null), null past the last.
Platform* NextPlatform(Platform* after);
// Brings the platform's world collision triangles up to its position, turn and scale (callers
// ask PlatformPolysStale first); static platforms keep theirs as built.
void RefreshPlatformPolys(Platform* platform);
// True until the triangles were brought up to date this tick.
bool PlatformPolysStale(const Platform* platform);
// Every corner turned, scaled and raised by yOffset before the move, every plane prepared afresh.
void TransformPlatformPolys(Platform* p, float yOffset);
// Writes the surface kind into every collision triangle of the platform.
void SetPlatformSurface(Platform* p, uint8_t value);
struct CollisionTriangle;
// True when the triangle is one of the platform's collision triangles.
bool PlatformOwnsTriangle(const Platform* platform, const CollisionTriangle* triangle);
// The platform's fan or magnet, or null.
Plat_Fan* PlatformFan(Platform* platform);
// How far the platform's spin turned its angles in its latest step (pitch, yaw, roll); zero without a spin.
Vec3 PlatformSpinChange(Platform* platform);
// The platform's embedded actor (its position and rotation).
Actor* PlatformActor(Platform* platform);
void SetPlatformPosition(Platform* p, const Vec3* position, uint32_t option);
void AddPathPoint(Platform* p, float x, float y, float z, int16_t wait);
// The platform's collision triangles (raised by yOffset in its own frame), half extents and
// radius (grown, never shrunk) and its shared inner edges ignored.
void BuildPlatformCollision(Platform* p, float yOffset);
// The number of the platform in list order, from 1, as the level's warnings give it.
int32_t PlatformNumber(const Platform* p);

// Motion components, run by UpdatePlatform in this order.
void PlatCrumble(Platform* p);
void PlatScale(Platform* p);
void PlatFollowParent(Platform* p, Vec3* target);
void PlatPath(Platform* p, const Vec3* target);
void PlatSpin(Platform* p);
void PlatOrbit(Platform* p);
void PlatMove(Platform* p);
void PlatLookAt(Platform* p);
// Every spin axis and stop of a new or cleared spin; damping 1.0.
Plat_Spin* NewPlatformSpin(Platform* p);

// Hooks installed by the floors above: the exit post's step, the floor probe under a falling
// platform (the drop below the point or -1), water for floating ones, a restart sequence running.
extern void (*gPlatformExitHook)(Platform* p);
extern float (*gPlatformFloorProbe)(const Vec3* point);
// The force zones' step of a platform's fan or magnet.
extern void (*gPlatformForceZoneHook)(Platform* p);
extern void (*gPlatformInRegionsHook)(Platform* p);
extern bool (*gRestartRunningHook)();
// A restart post's step, last in a platform's tick.
extern void (*gPlatformRestartHook)(Platform* p);
// Holders of platform pointers above this floor drop a freed platform through these.
constexpr int kPlatformForgetHooks = 8;
extern void (*gPlatformForgetHooks[kPlatformForgetHooks])(const Platform* p);
void AddPlatformForgetHook(void (*hook)(const Platform* p));

struct RenderHandover;
// Game thread: the positions and rotations drawing gave platforms tied to model nodes.
void ApplyPlatformNodes(const RenderHandover* handover);

// The rope bridges of the level: their plank tags and stiffness, read by the rope step.
constexpr int kRopes = 10;
constexpr int kRopePlanks = 128;
struct RopeEntry {
    int32_t firstTag;
    int32_t lastTag;
    float stiffness;
    uint32_t flags;  // 1: every plank has the same limit
};
extern RopeEntry gRopeTable[kRopes];
// Each plank pulls its neighbours toward its own angles, so a push spreads along the rope.
void UpdateRopes();
