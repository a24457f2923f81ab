// Projectiles: shots and thrown objects, their thirty kinds, the list of live ones, firing,
// the per-tick update with homing, and what a hit does.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "render/sprites.h"
#include "core/actor.h"

// A shot or thrown object: an actor with a type, a target, an age, two trail sprites and a loop.
struct Projectile {
    Projectile* next;  // null once freed
    Projectile* prev;
    Actor body;  // its countdown is the life left (0 or less: no limit)
    Sprite trail[2];
    int16_t age;     // negative: a missile meant to miss
    int16_t amount;  // the power-up duration a shot of the hand carries
    uint8_t targetBits;
    uint8_t type;  // 0..29
    int8_t carriedKind;  // power-up kind delivered on a hit; 15 none
    int8_t colourRow;    // row of gShotColours for the first trail sprite; 15 none
    void* target;  // an Actor, or for the tracer a plain position
    LoopSfx loop;
};

struct ObjectModel;

constexpr int kProjectileTypes = 30;
constexpr int8_t kNoShotKind = 15;
constexpr int8_t kNoProjectileEffect = 24;

// Target bits.
constexpr uint8_t kAimBall = 0x01;
constexpr uint8_t kAimHand = 0x02;
constexpr uint8_t kAimEnemy = 0x04;
constexpr uint8_t kAimEveryTick = 0x08;
constexpr uint8_t kAimSmokesHand = 0x10;

// Fire flags: how a burst leaves the shooter.
constexpr uint8_t kFireByQuat = 0x01;
constexpr uint8_t kFireByYaw = 0x02;
constexpr uint8_t kFireScatter = 0x04;
constexpr uint8_t kFireAddVelocity = 0x08;
constexpr uint8_t kFireTurnGrows = 0x10;
constexpr uint8_t kFireHoming3D = 0x20;
constexpr uint8_t kFireFromSphere = 0x40;

// Projectile actor flags.
constexpr uint32_t kShotHurtsHand = 0x20000;
constexpr uint32_t kShotDamagesBall = 0x40000;
constexpr uint32_t kShotBurstsBall = 0x100000;
constexpr uint32_t kShotBallTouched = 0x4000000;
constexpr uint32_t kShotHandTouched = 0x40000000;

// One trail sprite of a sprite shot: its animation and colour.
struct ProjectilePart {
    const SpriteAnim* anim;
    uint8_t r, g, b;
};

// A shot kind: its model (found at every level load for a shot without parts) or its parts,
// its bursts, motion, life, target rule and two callbacks.
struct ProjectileType {
    const char* modelName;  // empty for a sprite shot
    int16_t partCount;      // 0: a model shot
    ObjectModel* model;
    ProjectilePart part[2];
    Vec3 launchVelocity[4];  // in the shooter's frame
    Vec3 muzzle[4];          // from a sphere: x the sphere number, z the offset along the facing
    float accel;
    float turnRate;
    int8_t trailEffect;
    int8_t deathEffect;
    int8_t shotCount;
    float mass;
    uint16_t life;
    int16_t homingDelay;  // no hit while age <= it; homing while age >= its negative
    uint8_t targetBits;
    uint32_t actorFlags;
    float speed;
    float drag;
    float radius;
    uint8_t fireFlags;
    void (*onDeath)(Actor* actor);
    int32_t (*onTick)(Projectile* p);  // non-zero ends the shot this tick
};
extern ProjectileType gProjectileTypes[kProjectileTypes];

// Two colours by power-up kind (row 15 none): the first trail sprite's, and every trail effect's.
struct ShotColour {
    uint8_t r, g, b, a;
};
extern const ShotColour gShotColours[16][2];

// Circular list whose head is a sentinel of the same shape.
extern Projectile gProjectileList;
extern int32_t gProjectileCount;
extern int32_t gProjectileCountA;  // kinds 11 and 25
extern int32_t gProjectileCountB;  // kinds 12 and 28

struct RenderSnapshot;
// Game thread: the listed projectiles that have a model, after the effects.
void PublishProjectiles(RenderSnapshot* stage);

// Empties the list; the world reset runs it.
void InitProjectiles();
// A shot of that kind from its row, not yet linked; the caller places it, then moves and links it.
Projectile* NewProjectile(int16_t type);
Projectile* LinkProjectile(Projectile* p);
// Unlinks and frees a linked shot, and lets go of every reference to it; an unlinked one is left.
void FreeProjectile(Projectile* p);
// Every live shot, as the level goes.
void FreeAllProjectiles();
// A holder of a shot (a sequence keeping the one it fired) learns here that it is gone.
void AddProjectileForgetHook(void (*hook)(const Projectile* p));
// The shots an enemy fires in one burst, and the shot it keeps for the next: fire mode 2 all of
// them, 1 each in turn, any other the same one every time.
void EnemyBurstShots(int32_t fireMode, int16_t* shotIndex, int32_t shotCount, int32_t* first, int32_t* last);
// One burst from the shooter; the last shot made.
Projectile* FireProjectiles(Actor* shooter, int16_t type, int16_t flash);
// The per-kind set-up once position and velocity are known; no shooter: identity and small scale.
void MoveProjectile(Projectile* p, Actor* shooter, int16_t shotIndex);
void AimProjectile(Projectile* p);
// New, placed, moved with no shooter and linked: sparks, smoke and fragments.
Projectile* LaunchProjectile(int16_t type, const Vec3* position, const Vec3* velocity);
// The hand is held inside a bubble this tick.
bool HandInsideBubble();

void UpdateProjectiles();

void ProjectileHit(Projectile* p, Actor* target);
// The hand's hit-effect counters (stunned, dying, frog spell).
void ApplyHitEffect(int16_t kind);
void EndHitEffect(int16_t kind);
// Every shot aimed at the hand or the ball (every shot in the level that asks it), on a restart.
void RemovePlayerProjectiles();
void SpawnImpactEffect(int16_t kind, const Vec3* position, const Vec3* velocity);
// The muzzle flash.
void SpawnImpactBurst(const Vec3* position);
// Two sparks and a crack where something shatters.
void SpawnFragments(Actor* actor);

// The added hit-effect time of a stun or frog hit.
constexpr int16_t kHitEffectStep = 600;
