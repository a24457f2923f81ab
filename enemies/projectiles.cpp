// The projectile list, making and freeing shots, firing bursts, each kind's launch set-up and
// aim, the per-tick update with its contacts, trails and homing, and what a hit does.
#include "enemies/projectiles.h"

#include <cmath>
#include <cstring>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/snapshot.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "render/texbank.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/worldfx.h"

// A circular list whose head is a marker and not a shot, so linking and unlinking need no end
// cases. A shot is made by NewProjectile, dressed by MoveProjectile, perhaps given a target by
// AimProjectile, and joins the list last through LinkProjectile. UpdateProjectiles then moves it
// each tick until FreeProjectile takes it out. A null next marks a shot as not linked, and both
// LinkProjectile and FreeProjectile rely on that.
Projectile gProjectileList;  // empty until InitProjectiles links the head to itself
int32_t gProjectileCount = 0;
// Live shots of types 11 and 25; the next counter holds types 12 and 28. LinkProjectile and
// FreeProjectile keep both in step with the list.
int32_t gProjectileCountA = 0;
int32_t gProjectileCountB = 0;

// The first colour of a row tints the first trail sprite of a shot from the hand, picked by
// colourRow; the second tints the trail effect, picked by carriedKind. kNoShotKind has to be a
// valid row, because it is the fallback.
const ShotColour gShotColours[16][2] = {
    {{255, 0, 200, 255}, {255, 200, 220, 255}},   {{0, 0, 0, 255}, {255, 200, 220, 255}},
    {{40, 255, 40, 255}, {255, 200, 220, 255}},   {{255, 100, 100, 255}, {255, 255, 255, 255}},
    {{255, 0, 0, 255}, {255, 255, 255, 255}},     {{255, 255, 0, 255}, {255, 255, 255, 255}},
    {{0, 255, 255, 255}, {255, 255, 255, 255}},   {{32, 32, 32, 255}, {64, 64, 128, 255}},
    {{255, 0, 200, 255}, {255, 128, 0, 255}},     {{128, 128, 128, 255}, {255, 255, 200, 255}},
    {{255, 200, 0, 255}, {255, 220, 128, 255}},   {{0, 0, 255, 255}, {0, 0, 255, 255}},
    {{50, 255, 50, 255}, {160, 255, 255, 255}},   {{230, 0, 0, 255}, {255, 32, 32, 255}},
    {{255, 255, 0, 255}, {255, 255, 100, 255}},   {{255, 255, 255, 255}, {255, 255, 255, 255}},
};

namespace {

// What a shot leaves of the pool for everything else play makes.
constexpr int32_t kShotReserveBlocks = 64;
// 64 << 10 is 65536 bytes. NewProjectile refuses a shot if either this reserve or the block
// reserve can't be met.
constexpr uint32_t kShotReserveBytes = 64u << 10;

constexpr int kForgetHooks = 8;
// Filled from the front, so the first null slot marks the end of the hooks in use.
void (*gForgetHooks[kForgetHooks])(const Projectile* p);

constexpr Quat kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec3 kStill = {0.0f, 0.0f, 0.0f};
// What a shot set up without a shooter takes in place of the shooter's scale.
constexpr float kNoShooterScale = 0.05f;
constexpr int16_t kHandStateBallLost = 42;
// Squared so that it compares directly with VecDistSq: a reach of 150 units is 22500.
constexpr float kTracerReachSq = 150.0f * 150.0f;

// The head's next is null until InitProjectiles runs; the walks below test this first, so calling
// them earlier does nothing.
bool Linked() { return gProjectileList.next != nullptr; }

// Used both when linking and when freeing, so a shot's type must not change while it is in the
// list or the counter drifts.
bool CountsA(int type) { return type == 11 || type == 25; }
bool CountsB(int type) { return type == 12 || type == 28; }

void WalkProjectileLoops(LoopSfxVisit visit, void* context) {
    if (!Linked()) return;
    for (Projectile* p = gProjectileList.next; p != &gProjectileList; p = p->next) visit(&p->loop, context);
}

// NewProjectile gives its shots enemyIndex -1, so a shot struck by another shot is not taken for
// an enemy.
bool IsEnemyActor(const Actor* a) { return a && a->stats && a->stats->enemyIndex != -1; }

void SetScale(Actor* a, Vec3 s, float k) { a->scale = VecScale(s, k); }

Quat YawQuat(float yaw) {
    const AxisAngle r = {0.0f, 1.0f, 0.0f, yaw};
    Quat q;
    AxisAngleToQuat(&q, &r);
    return q;
}

// The rolling rocks and balls of fire: unturned, gripping, with a small shadow.
void SetUpRoller(Actor* a, float bounce) {
    if (a->beh) {
        a->beh->bounce = bounce;
        a->beh->grip = 0.99f;
    }
    a->rotation = kIdentity;
    a->scale = {0.43f, 0.43f, 0.43f};
    if (a->shad) a->shad->size = 14.0f;
}

void SetSpin(Actor* a, float x, float y, float z, float rate) { a->spin = {x, y, z, rate}; }

// The world centre of one of the shooter's spheres; its position when it has no such sphere.
Vec3 SphereCentre(const Actor* s, int sphere) {
    // A negative or too large index falls back to the shooter's position, as does a shooter
    // without collision.
    if (!s->col || sphere < 0 || sphere >= s->col->sphereCount || sphere >= kColSpheres) return s->position;
    const ColSphere& c = s->col->spheres[sphere];
    // A sphere flagged as world-positioned already holds its world centre and a centred one sits
    // on the actor; otherwise the offset is turned by the actor's rotation and added to its
    // position.
    if (c.flags & kSphereWorldPosition) return c.centre;
    if (c.flags & kSphereCentred) return s->position;
    Vec3 w;
    VecRotateByQuat(&w, &c.centre, &s->rotation);
    return VecAdd(w, s->position);
}

// The hand-relative direction of a shot, flat and unit length.
Vec3 FlatFromHand(const Vec3& from, bool toHand) {
    // With toHand the direction runs from the point to the hand, otherwise from the hand outwards;
    // y is dropped either way.
    Vec3 d = toHand ? Vec3{gHand.position.x - from.x, 0.0f, gHand.position.z - from.z}
                    : Vec3{from.x - gHand.position.x, 0.0f, from.z - gHand.position.z};
    VecNormalizeXZ(&d);
    return d;
}

void SizeTrails(Projectile* p, uint16_t start, uint16_t end) {
    for (Sprite& s : p->trail) {
        s.anim.sizeStart = start;
        s.anim.sizeEnd = end;
    }
}

// The death callback and effect come first because both read the body that FreeProjectile gives
// back. This is the ending for shots whose countdown runs out; ProjectileHit runs the callback
// without the effect.
void Die(Projectile* p) {
    const ProjectileType& R = gProjectileTypes[p->type];
    if (R.onDeath) R.onDeath(&p->body);
    if (R.deathEffect != kNoProjectileEffect) EffectSpawn(R.deathEffect, &p->body.position, &kStill, nullptr, nullptr);
    FreeProjectile(p);
}

// Every reference the game keeps to a shot is let go with it.
void ForgetProjectile(Projectile* p) {
    Actor* a = &p->body;
    // A hand riding the shot is released and its flags changed back, or it would go on following
    // freed memory.
    if (gPlayerBlock.ridden == a) {
        gPlayerBlock.ridden = nullptr;
        gPlayerBlock.rideState = 0;
        // Let go of inside a shot, the hand stands on the world again.
        gHand.flags = (gHand.flags & ~(uint32_t)kActQuatSpin) | kActHitsWorld;
    }
    if (gHand.holder == a) gHand.holder = nullptr;
    if (gBall.holder == a) gBall.holder = nullptr;
    // The camera's pointers go back to the hand instead of null, so the camera still has something
    // to follow.
    if (gCameraFollowPoint == &a->position) gCameraFollowPoint = &gHand.position;
    if (gCamera.followVelocity == &a->velocity) gCamera.followVelocity = &gHand.velocity;
    if (gCamera.savedFollow == &a->position) gCamera.savedFollow = &gHand.position;
    if (gCamera.savedFollowVelocity == &a->velocity) gCamera.savedFollowVelocity = &gHand.velocity;
    if (gHandTongue == p) gHandTongue = nullptr;
    // Hooks run while the shot's memory is still valid, so they may compare or read it but must
    // drop any pointer to it.
    for (auto hook : gForgetHooks)
        if (hook) hook(p);
}

// Steers the shot toward its target, or hits it: true when the shot is gone.
bool HomeOnTarget(Projectile* p) {
    Actor* a = &p->body;
    const ProjectileType& R = gProjectileTypes[p->type];
    // The target is an untyped pointer: type 29 stores a Vec3 there, every other type an Actor.
    // Setting and reading it must agree on this, as in AimProjectile.
    const bool tracer = p->type == 29;  // its target is a plain position
    const Vec3 at = tracer ? *static_cast<const Vec3*>(p->target) : static_cast<Actor*>(p->target)->position;
    const float targetRadius = tracer ? 0.0f : static_cast<Actor*>(p->target)->radius;
    Vec3 d = VecSub(at, a->position);
    if (p->type == 26 || p->type == 27) d.y += 150.0f;
    const float reach = targetRadius + a->radius;
    // This distance test serves shots that don't collide with actors in the physics. Radii 10 and
    // 5 give a reach of 15, compared as 225, and it counts only once the age has passed
    // homingDelay.
    if (!tracer && !(a->flags & kActHitsActors) && p->age > R.homingDelay && VecDot(d, d) <= reach * reach) {
        ProjectileHit(p, static_cast<Actor*>(p->target));
        return true;
    }
    if (p->age < -R.homingDelay) return false;
    // Three-dimensional homing adds a push of accel towards the target each tick and skips the
    // turning below; a zero accel leaves the velocity as it was.
    if (R.fireFlags & kFireHoming3D) {
        Vec3 n = d;
        VecNormalize(&n);
        a->velocity.x += n.x * R.accel;
        a->velocity.y += n.y * R.accel;
        a->velocity.z += n.z * R.accel;
        return false;
    }
    // With kFireTurnGrows the limit rises with age: a turnRate of 0.01 allows 0.1 radians at age
    // 10.
    const float turn = (R.fireFlags & kFireTurnGrows) ? (float)p->age * R.turnRate : R.turnRate;
    Vec3& v = a->velocity;
    const float s = VecLengthXZ(v);
    const float want = WrapAngle((float)atan2((double)d.x, (double)d.z));
    float have = want;
    // A shot with no horizontal speed has no heading, so it keeps the wanted one and the division
    // by zero is avoided.
    if (s != 0.0f) {
        v.x /= s;
        v.z /= s;
        have = WrapAngle((float)atan2((double)v.x, (double)v.z));
    }
    const float e = (float)AngleDiff(have, want);
    // The turn is capped but never overshoots: with a limit of 0.1, an error of 0.3 closes by 0.1
    // and an error of 0.05 closes completely.
    if (e > 0.0f) have = WrapAngle(have - fminf(e, turn));
    else if (e < 0.0f) have = WrapAngle(have + fminf(-e, turn));
    v.x = sinf(have);
    v.z = cosf(have);
    // A row without acceleration steers only; it has no rise to brake.
    float rise = 0.0f;
    if (R.accel != 0.0f) {
        // b is the height still covered while braking by accel each tick: at rise 2 and accel 0.5
        // it is 2.5 * 2 / 1 = 5, the sum 2 + 1.5 + 1 + 0.5. The shot climbs while b falls short of
        // the target's height and brakes otherwise.
        const float b = (R.accel + fabsf(v.y)) * v.y / (2.0f * R.accel);
        rise = b < d.y ? R.accel : -R.accel;
    }
    if (p->age >= 0) {
        v.y += rise;
        // x and z hold a unit direction here, so this restores the old speed plus accel: 6 with
        // accel 0.5 becomes 6.5.
        v.x *= R.accel + s;
        v.z *= R.accel + s;
    }
    return false;
}

void UpdateProjectile(Projectile* p) {
    Actor* a = &p->body;
    const ProjectileType& R = gProjectileTypes[p->type];
    if (p->loop.baseVolume || p->loop.buffer) UpdateLoopSfx(&p->loop);
    // A true result sets the countdown to 1, which the countdown step below takes to 0, so the
    // shot dies on this same tick.
    if (R.onTick && R.onTick(p)) a->countdown = 1;
    // The water state restarts at 0 each tick, then every volume that contains the shot's position
    // reports its contact.
    if (a->flags & kActFloats) {
        if (a->stats) a->stats->waterState = 0;
        if (gWaterList.head.next)
            for (WaterVolume* w = gWaterList.head.next; w != &gWaterList.head; w = w->next) {
                const Box box = {w->boxMin.x, w->boxMin.y, w->boxMin.z, w->boxSize.x, w->boxSize.y, w->boxSize.z};
                if (PointInBox(&box, &a->position)) ActorWaterContact(a, w, 1);
            }
    }
    // Only a positive countdown runs, so a kind with a life of 0 has no time limit.
    if (a->countdown > 0 && --a->countdown == 0) {
        Die(p);
        return;
    }
    // With neither a model nor a trail texture there is nothing to show; the shot ends with its
    // callback but without the death effect.
    if (!a->model && !p->trail[0].texture) {
        if (R.onDeath) R.onDeath(a);
        FreeProjectile(p);
        return;
    }
    Actor* holder = a->holder;
    a->flags &= ~(kShotBallTouched | kShotHandTouched);
    UpdateActor(a);
    // The holder starts as the shooter, and a different one after UpdateActor is the actor the
    // shot struck. ProjectileHit usually frees the shot, so nothing may use p after it.
    if (a->holder != holder && a->holder) {
        ProjectileHit(p, a->holder);
        return;
    }
    // Shots that collide with actors report hits through the holder above; the others are measured
    // here against the hand and the ball, except on this one level.
    if (gLevel != kLevelSpaceBoss2 && !(a->flags & kActHitsActors)) {
        if (a->flags & kShotHurtsHand) {
            const float r = a->radius + gHand.radius;
            if (VecDistSq(&gHand.position, &a->position) <= r * r) {
                if (p->targetBits & kAimSmokesHand) gPlayerBlock.sneezeTicks = 40;
                HurtHand(0, 1);
                // Leaves the shot alive for the rest of this tick; the next update counts it down
                // to 0 and gives it the full death with its effect.
                if (p->type == 26) a->countdown = 1;
            }
        }
        if (a->flags & (kShotBurstsBall | kShotDamagesBall)) {
            const float r = a->radius + gBall.radius;
            if (VecDistSq(&gBall.position, &a->position) <= r * r) {
                if (a->flags & kShotBurstsBall) PopBall();
                else DamageBall();
            }
        }
    }
    // Trail sprites keep their own copy of the position, so they are moved after the body, two at
    // most.
    for (int k = 0; k < R.partCount && k < 2; k++) memcpy(p->trail[k].position, &a->position, sizeof p->trail[k].position);
    // A body whose life state dropped to 0 during the update goes quietly, without callback or
    // effect.
    if (a->lifeState == 0) {
        FreeProjectile(p);
        return;
    }
    // Raised before aiming and homing, so a shot that started at age 0 is first steered at age 1.
    p->age++;
    if (R.trailEffect != kNoProjectileEffect) {
        if (Effect* e = EffectSpawn(R.trailEffect, &a->prevPosition, &kStill, nullptr, nullptr)) {
            // A carried kind outside the table's 16 rows falls back to the plain row before it is
            // used as an index.
            const int row = p->carriedKind >= 0 && p->carriedKind < 16 ? p->carriedKind : kNoShotKind;
            e->sprite.r = gShotColours[row][1].r;
            e->sprite.g = gShotColours[row][1].g;
            e->sprite.b = gShotColours[row][1].b;
            if (p->type == 26) {
                Sprite& s = e->sprite;
                s.width = (uint16_t)(s.width * 5);
                s.height = (uint16_t)(s.height * 5);
                s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * 5);
                s.anim.sizeEnd = (uint16_t)(s.anim.sizeEnd * 5);
            }
        }
    }
    // Choosing afresh before homing lets the shot drop an enemy that has died since the last tick;
    // without this bit the launch target stays.
    if (p->targetBits & kAimEveryTick) AimProjectile(p);
    if (p->type == 2) {
        const Vec3 out = {4.0f, 0.0f, 0.0f};
        Vec3 v;
        VecRotateY(&v, &out, (float)Random(7));
        SpawnImpactEffect(10, &a->prevPosition, &v);
    }
    // Kept last because homing can hit the target and free the shot; nothing may touch p
    // afterwards.
    if (p->target) HomeOnTarget(p);
}

}  // namespace

// This only empties the links and frees nothing, so any live shots must go through
// FreeAllProjectiles first.
void InitProjectiles() {
    gProjectileList.next = gProjectileList.prev = &gProjectileList;
    gProjectileCount = 0;
    RegisterLoopSfxOwners(WalkProjectileLoops);
}

void AddProjectileForgetHook(void (*hook)(const Projectile* p)) {
    // Adding the same hook twice has no effect, so callers may register again on each level.
    for (auto& h : gForgetHooks) {
        if (h == hook) return;
        if (!h) {
            h = hook;
            return;
        }
    }
    DebugPrintf("AddProjectileForgetHook: no room for another holder of shots\n");
}

Projectile* NewProjectile(int16_t type) {
    // The type indexes gProjectileTypes, so an unknown one is refused before the table is read.
    if (type < 0 || type >= kProjectileTypes) {
        DebugPrintf("NewProjectile: no projectile of type %d\n", type);
        return nullptr;
    }
    // A level's vents fire for as long as it runs: a shot is not made when it would leave the
    // pool too little for the rest of play, said once until shots fit again.
    static bool poolFullSaid = false;
    if (JallocSpareBlocks() < kShotReserveBlocks || !JallocCouldHold(kShotReserveBytes)) {
        if (!poolFullSaid) DebugPrintf("NewProjectile: the memory pool has no room for another shot\n");
        poolFullSaid = true;
        return nullptr;
    }
    poolFullSaid = false;
    const ProjectileType& R = gProjectileTypes[type];
    uint8_t components = kCompBeh | kCompStats;
    // Only kinds that hit the world or actors get collision, which is why later code tests col
    // before using it.
    if (R.actorFlags & (kActHitsWorld | kActHitsActors)) components |= kCompCol;
    if (R.actorFlags & 0x100) components |= kCompShad;
    auto* p = static_cast<Projectile*>(Jalloc((int32_t)sizeof(Projectile), 1, "Bullet"));
    if (!p) return nullptr;
    Actor* a = &p->body;
    ActorAddComponents(a, components);
    a->rotation = kIdentity;
    if (a->shad) {
        // The shadow starts invisible and fades towards 255 in steps of 40, about seven of them.
        a->shad->size = R.radius * 0.7f;
        a->shad->alpha = 0;
        a->shad->targetAlpha = 255;
        a->shad->alphaStep = 40;
    }
    p->age = 0;
    p->type = (uint8_t)type;
    // A shot nobody loaded carries nothing and keeps the plain colours.
    p->carriedKind = kNoShotKind;
    p->colourRow = kNoShotKind;
    a->countdown = (int16_t)R.life;
    a->type = kActorSpent;
    a->flags = R.actorFlags;
    p->targetBits = R.targetBits;
    if (a->beh) {
        a->beh->mass = R.mass;
        a->beh->speedCap = R.speed;
        a->beh->airDamp = R.drag;
        a->beh->bounce = 1.0f;
    }
    if (a->col) {
        a->radius = R.radius;
        a->col->spheres[0].radius = a->col->spheres[0].targetRadius = R.radius;
    }
    a->groundDrag = R.drag;
    if (a->stats) a->stats->enemyIndex = -1;
    a->lifeState = 1;
    return p;
}

Projectile* LinkProjectile(Projectile* p) {
    // Null and already linked shots pass straight through, so a caller can link the result of a
    // failed creation or link twice without harm to the list or counts.
    if (!p || p->next) return p;
    if (!Linked()) InitProjectiles();
    p->next = gProjectileList.next;
    p->prev = &gProjectileList;
    gProjectileList.next->prev = p;
    gProjectileList.next = p;
    gProjectileCount++;
    if (CountsA(p->type)) gProjectileCountA++;
    if (CountsB(p->type)) gProjectileCountB++;
    return p;
}

void FreeProjectile(Projectile* p) {
    // A shot that was never linked is left alone here; unlinking needs both neighbours.
    if (!p || !p->next) return;
    gProjectileCount--;
    if (CountsA(p->type)) gProjectileCountA--;
    if (CountsB(p->type)) gProjectileCountB--;
    p->prev->next = p->next;
    p->next->prev = p->prev;
    // The sprites, sound loop and outside references all point into the shot, so they are released
    // before its components and memory.
    const int parts = gProjectileTypes[p->type].partCount;
    for (int k = 0; k < parts && k < 2; k++) RemoveSprite(&p->trail[k]);
    StopLoopSfx(&p->loop);
    ForgetProjectile(p);
    FreeActorComponents(&p->body, kFreeAllComponents);
    p->next = nullptr;
    Jfree(&p);
}

void FreeAllProjectiles() {
    if (!Linked()) return;
    while (gProjectileList.next != &gProjectileList) FreeProjectile(gProjectileList.next);
}

// Picks which of a kind's shots to fire. Mode 2 fires all, so a count of 3 gives 0 to 2; other
// modes fire the single shot at the index. A count below 1 still gives the range 0 to 0 and leaves
// the index alone.
void EnemyBurstShots(int32_t fireMode, int16_t* shotIndex, int32_t shotCount, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    if (shotCount < 1) return;
    if (fireMode == 2) {
        *last = shotCount - 1;
        return;
    }
    // Another kind may have left the index past this kind's shots.
    int16_t shot = *shotIndex;
    if (shot < 0 || shot >= shotCount) shot = 0;
    *first = *last = shot;
    // Mode 1 steps on and wraps: with 3 shots, index 2 fires shot 2 and stores 0. Other modes
    // repeat the same shot.
    if (fireMode == 1) shot = (int16_t)(shot + 1 >= shotCount ? 0 : shot + 1);
    *shotIndex = shot;
}

Projectile* FireProjectiles(Actor* S, int16_t type, int16_t flash) {
    if (!S || type < 0 || type >= kProjectileTypes) {
        DebugPrintf("FireProjectiles: no shooter or no projectile of type %d\n", type);
        return nullptr;
    }
    const ProjectileType& R = gProjectileTypes[type];
    // Held between 1 and 4 because it bounds the index into launchVelocity and muzzle.
    const int count = R.shotCount < 1 ? 1 : R.shotCount > 4 ? 4 : R.shotCount;
    int32_t first = 0, last = 0;
    // Enemies keep a shot index between calls, read and written back here. For other shooters type
    // 1 fires its whole burst and the rest fire shot 0.
    if (IsEnemyActor(S)) {
        const int32_t e = S->stats->enemyIndex;
        int16_t shot = NmeShotIndex(e);
        EnemyBurstShots(NmeFireMode(e), &shot, count, &first, &last);
        NmeSetShotIndex(e, shot);
    } else if (type == 1) {
        last = count - 1;
    }
    const bool fromHand = S == &gHand;
    Projectile* made = nullptr;
    for (int i = first; i <= last; i++) {
        Projectile* p = NewProjectile(type);
        // When no more shots can be made the burst stops short; the return value is the last one
        // made, or null if there was none.
        if (!p) break;
        Actor* a = &p->body;
        // UpdateProjectile recognises a hit by a change of holder, so starting with the shooter
        // keeps it from being struck by its own shot.
        a->holder = S;
        if (fromHand) {
            // The spell being cast rides on the shot, coloured by the spell cast last.
            p->carriedKind = (int8_t)gPlayerStats.castSpell;
            p->colourRow = (int8_t)gPlayerStats.lastSpell;
            // The spell is used up by the first shot; later shots of the same burst carry nothing.
            gPlayerStats.castSpell = kNoShotKind;
            p->amount = gPlayerBlock.spellArg;
        }
        Vec3 v = R.launchVelocity[i];
        if (R.fireFlags & kFireByYaw) VecRotateY(&v, &R.launchVelocity[i], S->angles.y);
        else if (R.fireFlags & kFireByQuat) VecRotateByQuat(&v, &R.launchVelocity[i], &S->rotation);
        if (R.fireFlags & kFireScatter) {
            // Random(11) less 5, divided by 20, moves each axis by at most 0.25.
            v.x += (float)((int32_t)Random(11) - 5) / 20.0f;
            v.y += (float)((int32_t)Random(11) - 5) / 20.0f;
            v.z += (float)((int32_t)Random(11) - 5) / 20.0f;
        }
        Vec3 at;
        // For these kinds muzzle.x is a sphere number rather than a distance, and muzzle.z is the
        // offset along the shooter's facing.
        if (R.fireFlags & kFireFromSphere) {
            const Vec3 along = {0.0f, 0.0f, R.muzzle[i].z};
            Vec3 w;
            VecRotateByQuat(&w, &along, &S->rotation);
            const Vec3 c = SphereCentre(S, (int)R.muzzle[i].x);
            at = VecAdd(c, w);
        } else {
            Vec3 m = R.muzzle[i];
            if (fromHand && gHand.stats && gHand.stats->handState == kHandStateBallLost) m = {0.0f, 2.0f, 8.0f};
            Vec3 w;
            VecRotateByQuat(&w, &m, &S->rotation);
            // Muzzle offsets are written for a shooter of scale 0.05, so one of scale 0.1 has them
            // doubled.
            const float k = S->scale.x / 0.05f;
            at = {S->position.x + w.x * k, S->position.y + w.y * k, S->position.z + w.z * k};
        }
        // The shot starts one tick's travel out of the muzzle, taken before the shooter's own
        // velocity is added.
        at = VecAdd(at, v);
        if (R.fireFlags & kFireAddVelocity) v = VecAdd(v, S->velocity);
        a->position = a->prevPosition = at;
        a->velocity = v;
        // Position and velocity must be set by now because some kinds read or turn them. Aiming
        // follows because type 26 decides here, through its age, whether it gets a target.
        MoveProjectile(p, S, (int16_t)i);
        AimProjectile(p);
        // Tinted after MoveProjectile, which writes the table's colours into the same sprite.
        if (fromHand && p->colourRow >= 0 && p->colourRow < kNoShotKind) {
            p->trail[0].r = gShotColours[p->colourRow][0].r;
            p->trail[0].g = gShotColours[p->colourRow][0].g;
            p->trail[0].b = gShotColours[p->colourRow][0].b;
        }
        if (flash && i == first) SpawnImpactBurst(&a->position);
        made = LinkProjectile(p);
    }
    return made;
}

Projectile* LaunchProjectile(int16_t type, const Vec3* position, const Vec3* velocity) {
    Projectile* p = NewProjectile(type);
    if (!p) return nullptr;
    p->body.position = p->body.prevPosition = *position;
    // A null velocity means the shot starts at rest. No target is chosen here; a kind with
    // kAimEveryTick finds one in its first update.
    p->body.velocity = velocity ? *velocity : kStill;
    MoveProjectile(p, nullptr, 0);
    return LinkProjectile(p);
}

void MoveProjectile(Projectile* p, Actor* S, int16_t shotIndex) {
    if (!p || p->type >= kProjectileTypes) return;
    const ProjectileType& R = gProjectileTypes[p->type];
    Actor* a = &p->body;
    ActBeh* b = a->beh;
    // Kinds with trail parts are drawn as sprites and return early, so the model set-up and flags
    // below never reach them.
    if (R.partCount > 0) {
        if ((a->flags & kActFloats) && b) b->waterLineDiv = 1.5f;
        const uint16_t life = a->countdown > 0 ? (uint16_t)a->countdown : 0;
        for (int k = 0; k < R.partCount && k < 2; k++) {
            Sprite* s = &p->trail[k];
            StartSpriteAnim(s, R.part[k].anim, life);
            const TextureSet* set = R.part[k].anim ? R.part[k].anim->frameSet : nullptr;
            const TextureRecord* t = s->texture ? s->texture : set && set->count && set->frames ? set->frames[0] : nullptr;
            // Half the texture size, negated, centres the sprite on its position: a width of 64
            // gives -32. Without a texture the offset is 0.
            s->offsetX = t ? (int8_t)-(int32_t)(t->width / 2) : 0;
            s->offsetY = t ? (int8_t)-(int32_t)(t->height / 2) : 0;
            memcpy(s->position, &a->position, sizeof s->position);
            s->r = R.part[k].r;
            s->g = R.part[k].g;
            s->b = R.part[k].b;
            AddSprite(s, k == 0 ? nullptr : &p->trail[0]);
        }
        return;
    }
    a->model = R.model;
    // Vents and sequences fire with no shooter: the kinds that copy one stand unturned and small.
    const Quat sq = S ? S->rotation : kIdentity;
    const Vec3 ss = S ? S->scale : Vec3{kNoShooterScale, kNoShooterScale, kNoShooterScale};
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    switch (p->type) {
    case 10:
    case 16:
        a->rotation = sq;
        if (p->type == 10 && b) b->bounce = 0.0f;
        a->scale = ss;
        break;
    case 11:
    case 12: {
        const bool big = p->type == 11;
        if (big && a->stats) a->stats->health = 3;
        if (b) {
            b->bounce = 1.0f;
            b->squashMax = big ? 0.3f : 0.4f;
            b->squashGain = 3.0f;
            b->wobbleStop = 0.01f;
            b->wobblePeriod = -40.0f;
            b->wobbleDecay = big ? 0.95f : 1.0f;
            b->sphereStep = big ? 0.5f : 0.2f;
            b->spinDamp = 1.0f;
        }
        SetScale(a, ss, 0.3f);
        a->rotation = kIdentity;
        const float squashMax = b ? b->squashMax : 0.0f;
        if (big) {
            SquashActor(a, &up, 0.1f, squashMax);
        } else {
            // x is at least 1, so the vector can't have zero length when it is normalised.
            Vec3 dir = {(float)(Random(5) + 1), (float)((int32_t)Random(11) - 5), 0.0f};
            dir.z = (float)((int32_t)Random(11) - 5);
            VecNormalize(&dir);
            SquashActor(a, &dir, 0.07f, squashMax);
        }
        // The collision sphere starts at an eighth or a sixth of its target radius: for a target
        // of 24 that is 3 or 4.
        if (a->col) a->col->spheres[0].radius = a->col->spheres[0].targetRadius / (big ? 8.0f : 6.0f);
        if (a->shad) {
            a->shad->alpha = 0;
            a->shad->targetAlpha = 180;
        }
        SetSpin(a, 1.0f, 0.0f, 0.0f, 0.1f);
        // With the hand already its holder, touching the hand is no change of holder, so
        // UpdateProjectile doesn't report it as a hit.
        if (big) a->holder = &gHand;
        break;
    }
    case 14:
        a->rotation = sq;
        if (b) b->bounce = 0.0f;
        a->scale = ss;
        if (shotIndex == 0) {
            // The second claw is the first one mirrored.
            const AxisAngle half = {0.0f, 0.0f, 1.0f, (float)kPi};
            Quat z;
            AxisAngleToQuat(&z, &half);
            QuatMultiply(&a->rotation, &sq, &z);
        }
        break;
    case 15:
        ActorAddComponents(a, kCompAnim);
        if (a->anim) PlayAnim(a, 0, 1, 0, 0.0f);
        a->rotation = sq;
        if (b) b->bounce = 0.7f;
        SetScale(a, ss, 4.0f);
        break;
    case 18:
    case 19:
        // The loop follows the body's position by pointer, so it must be stopped before the shot
        // is freed, as FreeProjectile does.
        if (p->type == 18) StartLoopSfx(&p->loop, 103, 120, &a->position, 80);
        else StartLoopSfx(&p->loop, 74, 120, &a->position, 60);
        SetUpRoller(a, -1.0f);
        break;
    case 20:
        a->rotation = kIdentity;
        if (a->shad) a->shad->size = 20.0f;
        break;
    case 22:
    case 25: {
        if (p->type == 25) PlaySfxAt(27, &a->position, 80, (int16_t)(Random(24) + 116));
        const float r = a->col ? a->col->spheres[0].radius : a->radius;
        // The scale matches the model to the collision radius: 9 gives 0.05 and 18 gives 0.1.
        const float k = r * 0.05f / 9.0f;
        a->scale = {k, k, k};
        RandomizeSpinAxis(a);
        const AxisAngle turned = {a->spin.x, a->spin.y, a->spin.z, 2.0f};
        AxisAngleToQuat(&a->rotation, &turned);
        a->spin.angle = 1.0f;
        a->type = kActorBall;
        // The whole behaviour row is replaced, including the mass, speed cap and damping from the
        // projectile table, so the lines after it put back what each kind needs.
        if (b) {
            *b = gActBehTable[0];
            if (p->type == 22) a->groundDrag = b->airDamp;
            else b->speedCap = b->runSpeed = 1000.0f;
        }
        break;
    }
    case 23:
        SetUpRoller(a, 0.0f);
        break;
    case 24:
        a->scale = {0.05f, 0.05f, 0.05f};
        RandomizeSpinAxis(a);
        a->rotation = kIdentity;
        a->spin.angle = 2.0f;
        if (b) b->spinDamp = gActBehTable[0].spinDamp;
        break;
    case 26: {
        StartLoopSfx(&p->loop, 36, 70, &a->position, 100);
        SetScale(a, ss, 4.0f);
        Vec3 d = {gHand.position.x - a->position.x, 0.0f, gHand.position.z - a->position.z};
        const Actor* boss = NmeActor(0);
        const int32_t strength = boss && boss->stats ? boss->stats->health : 0;
        // The chance of a deliberate miss grows with the boss's strength: at 5 the limit is 12 of
        // 24, about half, while at 1, or with no boss, it is 0 or less and every shot is aimed.
        if ((int32_t)Random(24) < 3 * strength - 3) {
            a->velocity.y = -2.0f;
            d.x += d.x > 0.0f ? 400.0f : -400.0f;
            // Any age other than 0 tells AimProjectile to give this shot no target, so it flies on
            // past the hand.
            p->age = -1;
        }
        VecNormalizeXZ(&d);
        const float yaw = WrapAngle((float)atan2((double)d.x, (double)d.z));
        a->rotation = YawQuat(yaw);
        const Vec3 v = a->velocity;
        // Yaw plus half a turn sends a launch velocity along -z towards the chosen point.
        VecRotateY(&a->velocity, &v, WrapAngle(yaw + (float)kPi));
        a->radius = 46.0f;
        SetSpin(a, d.x, 0.0f, d.z, 0.2f);
        if (b) b->spinDamp = 1.0f;
        for (int k = 0; k < 3; k++) {
            Vec3 sv = a->velocity;
            sv.x += (float)((int32_t)Random(21) - 10);
            sv.y += (float)((int32_t)Random(21) - 10);
            // These launches run MoveProjectile again for type 4 and link the sparks at once,
            // before the missile itself is linked.
            Projectile* spark = LaunchProjectile(4, &a->position, &sv);
            if (!spark) continue;
            const uint16_t start = (uint16_t)(Random(256) + 312);
            SizeTrails(spark, start, (uint16_t)(Random(56) + 356));
            // The sparks are for show: without this flag the contact test in UpdateProjectile
            // ignores the hand.
            spark->body.flags &= ~kShotHurtsHand;
        }
        break;
    }
    case 27: {
        SetScale(a, ss, 6.0f);
        const Vec3 d = FlatFromHand(a->position, false);
        a->rotation = YawQuat(WrapAngle((float)atan2((double)d.x, (double)d.z)));
        if (b) b->spinDamp = 1.0f;
        SetSpin(a, d.x, 0.0f, d.z, 1.0f);
        break;
    }
    case 28: {
        a->velocity.y += (float)Random(24) / 3.0f;
        if (a->stats) a->stats->health = 2;
        // Starting ages in steps of 3 keep shots made together from all sharing one age.
        p->age = (int16_t)(Random(8) * 3);
        const Vec3 d = FlatFromHand(a->position, false);
        a->rotation = YawQuat(WrapAngle((float)atan2((double)d.x, (double)d.z) + kHalfPiF));
        ActorAddComponents(a, kCompAnim);
        if (b) b->bounce = 0.7f;
        SetScale(a, ss, 4.0f);
        if (a->anim) a->anim->frame = 1.0f;
        break;
    }
    default:
        break;
    }
    a->flags |= kActQuatSpin | 0x10000;
}

void AimProjectile(Projectile* p) {
    if (!p) return;
    const uint8_t bits = p->targetBits;
    // The bits are tried in the order ball, hand, enemy, and the first one set decides; with none
    // set the target is left as it was.
    if (bits & kAimBall) {
        p->target = &gBall;
        return;
    }
    if (bits & kAimHand) {
        // A missile meant to miss seeks nothing.
        p->target = p->type == 26 && p->age != 0 ? nullptr : &gHand;
        return;
    }
    if (!(bits & kAimEnemy)) return;
    const bool tracer = p->type == 29;
    float best = 1e9f;
    Actor* nearest = nullptr;
    for (int32_t i = 0; i < gNmeCount; i++) {
        Actor* e = NmeActor(i);
        // Enemies in life state 0 or 2 are passed over, and so are those with effect 0 or 2 still
        // running.
        if (!e || e->lifeState == 0 || e->lifeState == 2) continue;
        if (NmeEffectTicks(i, 0) != 0 || NmeEffectTicks(i, 2) != 0) continue;
        if (tracer ? e->radius > 10.0f : NmeType(i) >= 44) continue;
        // Nearness is measured from the hand, not from the shot, so every shot in flight seeks the
        // same enemy.
        const float d = VecDistSq(&e->position, &gHand.position);
        if (d < best) {
            best = d;
            nearest = e;
        }
    }
    if (!tracer) {
        p->target = nearest;
        return;
    }
    // The target points at the enemy's own position, not a copy, so homing follows it as it moves.
    p->target = nearest && best <= kTracerReachSq ? &nearest->position : nullptr;
    struct Search {
        float best;
        void* target;
    } search = {best, p->target};
    // The gem search starts from the nearest enemy's distance, so a gem must be closer to win:
    // enemy at 130 and gem at 120 picks the gem.
    ForEachPresentGem(
        [](Gem*, const Vec3* position, uint8_t, void* context) {
            auto* s = static_cast<Search*>(context);
            const float d = VecDistSq(position, &gHand.position);
            if (d < s->best) {
                s->best = d;
                s->target = const_cast<Vec3*>(position);
            }
        },
        &search);
    // The reach is tested last on whichever was nearest; if that lies beyond 150 units the tracer
    // has no target.
    p->target = search.best > kTracerReachSq ? nullptr : search.target;
}

// New shots join at the head, behind this walk, so a shot fired during the pass is first updated
// on the next one.
void UpdateProjectiles() {
    if (!Linked()) return;
    for (Projectile* p = gProjectileList.next; p != &gProjectileList;) {
        // A shot may be freed while it is handled; its successor is read first.
        Projectile* next = p->next;
        UpdateProjectile(p);
        p = next;
    }
}

void ProjectileHit(Projectile* p, Actor* T) {
    // A null next means the shot has left the list, so it can't hit anything more.
    if (!p || !T || !p->next) return;
    Actor* a = &p->body;
    const ProjectileType& R = gProjectileTypes[p->type];
    if (T == &gHand && (a->flags & kShotHurtsHand)) {
        if (p->type == 26) {
            a->countdown = 1;
            CameraShakeStart(10, 50, 25, 1, 2);
        } else if (p->type == 27 && gRobotShield) {
            // The shield turns the bolt back; it does no harm and flies on.
            PlaySfxAt(88, &a->position, 70, 250);
            a->velocity = {-a->velocity.x, -a->velocity.y, -a->velocity.z};
            // Without a target the returned bolt won't home on the hand again, and the early
            // return keeps it from being freed.
            p->target = nullptr;
            return;
        } else if (p->type == 27) {
            a->countdown = 1;
            a->velocity = kStill;
            CameraShakeStart(10, 50, 25, 1, 2);
        }
        HurtHand(0, 1);
    } else if (T == &gBall) {
        if (a->flags & kShotBurstsBall) PopBall();
        else if (a->flags & kShotDamagesBall) DamageBall();
    }
    if (R.onDeath) R.onDeath(a);
    // A holder met through the physics need not carry stats: only one that does is an enemy.
    const bool enemy = IsEnemyActor(T);
    const int kind = p->carriedKind;
    // Kinds 0 to 2 act on whoever was struck, enemy or hand; kinds 3 to 14 grant a power-up
    // whatever was struck, except when it is the ball while gBallAway is set.
    if (kind == 0 || kind == 2) {
        if (enemy) ApplyEnemyHitEffect(T, (int16_t)kind, kHitEffectStep);
        else if (T == &gHand) ApplyHitEffect((int16_t)kind);
    } else if (kind == 1) {
        if (enemy) ApplyEnemyHitEffect(T, 1, 50);
        else if (T == &gHand) ApplyHitEffect(1);
    } else if (kind >= 3 && kind <= 14) {
        if (!(T == &gBall && gBallAway)) ApplyPowerUp(kind, p->amount);
    }
    // Type 11 outlives its hits; for any other type the caller must treat p as gone.
    if (p->type != 11) FreeProjectile(p);
}

void ApplyHitEffect(int16_t kind) {
    if (kind < 0 || kind > 2) {
        DebugPrintf("ApplyHitEffect: no hit effect of kind %d\n", kind);
        return;
    }
    int16_t& ticks = gPlayerBlock.hitEffectTicks[kind];
    // Repeated hits add up but stop at INT16_MAX, since wrapping would turn a long effect into a
    // negative count.
    ticks = (int16_t)(ticks > INT16_MAX - kHitEffectStep ? INT16_MAX : ticks + kHitEffectStep);
    if (kind != 2) return;
    // Only kind 2 gets this far: it makes the hand drop the ball and then cuts its power-ups
    // short.
    if (gBall.holder == &gHand) {
        SetHandState(9);
        gPlayerBlock.pickUpBlock = 0;
        gBall.holder = nullptr;
    }
    for (int i = 0; i < 15; i++) {
        if (i >= 7 && i <= 12) continue;  // the ball's kinds stay
        int32_t& timer = gPlayerStats.powerUpTimers[i];
        // A timer at 40 or less is already about to end and is left alone, so none is lengthened;
        // longer ones drop to 40, except number 4, which ends at once.
        if (timer <= 40) continue;
        if (i == 4) EndPowerUp(4);
        else timer = 40;
    }
}

// Only kind 2 has anything to undo, and only while the hand's form is changed.
void EndHitEffect(int16_t kind) {
    // The hand's changed form sits where a fourth counter would.
    if (kind == 2 && gPlayerBlock.changedForm != 0) RevertHandForm();
}

void RemovePlayerProjectiles() {
    if (!Linked()) return;
    for (Projectile* p = gProjectileList.next; p != &gProjectileList;) {
        Projectile* next = p->next;
        // On the prehistoric boss level every shot goes, whatever its target; elsewhere only those
        // seeking the hand or ball.
        if (p->target == &gHand || p->target == &gBall || gLevel == kLevelPrehistBoss) FreeProjectile(p);
        p = next;
    }
}

void SpawnImpactEffect(int16_t kind, const Vec3* position, const Vec3* velocity) {
    Effect* e = EffectSpawn(kind, position, velocity, nullptr, nullptr);
    if (!e) return;
    e->actor.flags |= 0x1;
    e->actor.position.y -= 5.0f;
    // Both life fields are set together so the shortened animation starts with its full life ahead
    // of it.
    e->sprite.totalLife = e->sprite.lifeLeft = 15;
}

void SpawnImpactBurst(const Vec3* position) {
    Effect* glow = EffectSpawn(9, position, &kStill, nullptr, nullptr);
    if (glow) {
        glow->sprite.r = 0;
        glow->sprite.g = 160;
        glow->sprite.b = 255;
    }
    // The sparkle is attached to the glow's sprite when there is one; either spawn may fail, so
    // the loop checks each.
    Effect* sparkle = EffectSpawn(11, position, &kStill, glow ? &glow->sprite : nullptr, nullptr);
    for (Effect* e : {glow, sparkle}) {
        if (!e) continue;
        Sprite& s = e->sprite;
        s.width = (uint16_t)(s.width * 4);
        s.height = (uint16_t)(s.height * 4);
        // The burst starts four times larger and ends at half the usual size, so sizes of 100 and
        // 100 become 400 and 50.
        s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * 4);
        s.anim.sizeEnd = (uint16_t)(int32_t)((float)s.anim.sizeEnd * 0.5f);
        s.anim.mode = 5;
        e->actor.countdown = 12;
        s.totalLife = s.lifeLeft = 6;
    }
}

void SpawnFragments(Actor* actor) {
    if (!actor) return;
    // The position is copied first, so the sound and both sparks share one point.
    const Vec3 at = actor->position;
    PlaySfxAt(106, &at, 100, 128);
    for (int k = 0; k < 2; k++) {
        Vec3 v;
        v.x = (float)((int32_t)Random(7) - 3);
        v.y = (float)((int32_t)Random(7) - 3);
        v.z = (float)((int32_t)Random(7) - 3);
        Projectile* spark = LaunchProjectile(4, &at, &v);
        if (!spark) continue;
        const uint16_t start = (uint16_t)(Random(256) + 196);
        SizeTrails(spark, start, (uint16_t)(Random(56) + 220));
        // As with the missile's sparks, these fragments can't hurt the hand.
        spark->body.flags &= ~kShotHurtsHand;
    }
}

// Only shots with a model are staged here; sprite shots were handed to the sprite list by
// AddSprite when they were set up.
void PublishProjectiles(RenderSnapshot* stage) {
    if (!Linked()) return;
    for (Projectile* p = gProjectileList.next; p != &gProjectileList; p = p->next)
        if (p->body.model) StageActor(stage, &p->body);
}
