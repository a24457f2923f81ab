// The thirty shot kinds: their sprite animations, bursts, motion and targets, and the callbacks
// each runs when it ends and on every tick.
#include <cmath>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "render/screenpass.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/worldfx.h"

namespace {

// Rows of the effect texture sets the trail sprites animate over.
constexpr int kSetSmk = 1, kSetPhoton = 7, kSetSfair = 8, kSetFardus = 9, kSetEgg = 16, kSetTear = 17, kSetFireA = 20,
              kSetFireB = 21, kSetBalls = 25, kSetTraj = 37;

// Stores the address of the texture set, not its contents, so the constants built from it do not
// depend on what the set holds at start-up. The last two fields start at zero.
constexpr SpriteAnim Anim(int set, uint8_t first, uint8_t mode, uint8_t a0, uint8_t a1, uint16_t s0, uint16_t s1,
                          uint8_t flags) {
    return SpriteAnim{&gEffectTextureSets[set], first, mode, a0, a1, s0, s1, flags, 0, 0};
}

}  // namespace

const SpriteAnim gShotPhoton = Anim(kSetPhoton, 0, 4, 255, 255, 56, 16, 0);
const SpriteAnim gShotGlowA = Anim(kSetSfair, 0, 3, 255, 160, 192, 192, 1);
const SpriteAnim gShotGlowB = Anim(kSetFardus, 0, 3, 255, 200, 160, 160, 1);
const SpriteAnim gShotSmokeA = Anim(kSetSmk, 16, 2, 200, 32, 128, 128, 1);
const SpriteAnim gShotEgg = Anim(kSetEgg, 0, 4, 255, 255, 48, 48, 0);
const SpriteAnim gShotTear = Anim(kSetTear, 0, 5, 160, 160, 16, 48, 1);
const SpriteAnim gShotSmokeB = Anim(kSetSmk, 64, 2, 190, 100, 128, 128, 1);
const SpriteAnim gShotFireA = Anim(kSetFireA, 0, 5, 140, 20, 25, 120, 1);
const SpriteAnim gShotFireB = Anim(kSetFireB, 32, 2, 200, 30, 40, 80, 1);
const SpriteAnim gShotBalls = Anim(kSetBalls, 0, 0, 255, 255, 64, 64, 0);
const SpriteAnim gShotTraj = Anim(kSetTraj, 0, 5, 255, 0, 32, 32, 1);

namespace {

constexpr Vec3 kStill = {0.0f, 0.0f, 0.0f};
constexpr Vec3 kUp = {0.0f, 1.0f, 0.0f};

// The ball's kind is the row of the motion table its record points at.
int32_t BallKindNow() {
    // Pointer subtraction gives the row: a record three places past the table's start is kind 3. A
    // ball with no record, or one whose record lies outside the first kBallRows rows, reads as
    // kind 0.
    const ptrdiff_t k = gBall.beh ? gBall.beh - gActBehTable : 0;
    return k >= 0 && k < kBallRows ? (int32_t)k : 0;
}

// A bubble grows with its collision sphere until it reaches its full scale.
void GrowBubble(Projectile* p, float full) {
    Actor* a = &p->body;
    // Nothing is left to do once the scale equals the full one, and a zero target radius would
    // divide by zero below. Otherwise the scale follows the sphere: with full at 0.75 and the
    // sphere at half its target radius, the bubble is drawn at 0.375.
    if (a->scale.x == full || !a->col || a->col->spheres[0].targetRadius == 0.0f) return;
    const ColSphere& s = a->col->spheres[0];
    const float k = s.radius * full / s.targetRadius;
    a->scale = {k, k, k};
    if (a->shad) a->shad->size = s.radius * 0.85f;
}

// True just on the tick of touching down, since it wants contact now and none the tick before. A
// shot that keeps rolling is not landing.
bool Landed(const Actor* a) { return a->col && a->col->onGround && !a->col->onGroundBefore; }

// Rolling shots: louder while they touch the ground, fading in the air.
void RollingLoopVolume(Projectile* p) {
    // Stepped once per tick: 40 up to a ceiling of 120 on the ground, 10 down to a floor of 0 in
    // the air. A loop at 100 jumps to 120 on contact, and from there needs 12 airborne ticks to
    // fall silent.
    int32_t v = p->loop.baseVolume;
    if (p->body.col && p->body.col->onGround) v = v + 40 > 120 ? 120 : v + 40;
    else v = v - 10 < 1 ? 0 : v - 10;
    p->loop.baseVolume = v;
}

// Judged by the previous velocity, because the contact may already have changed the current one. A
// fall at 7 lets the shot roll on, one at 8 or more ends it, and landings up to age 20 are
// forgiven so that a shot survives its own launch.
bool HardLanding(const Projectile* p) { return p->age >= 21 && Landed(&p->body) && p->body.prevVelocity.y <= -8.0f; }

// The velocity turned a little at random about y, its flat part sped up by the row's accel.
void Drift(Projectile* p) {
    // The rotation writes into the velocity it reads, so it works from a copy. The turn is about a
    // tenth of a radian at most either way. The speed-up compounds from tick to tick: a row accel
    // of 0.2 multiplies the flat speed by 1.2 each time, while y is left to the caller's bobbing.
    Actor* a = &p->body;
    const Vec3 v = a->velocity;
    VecRotateY(&a->velocity, &v, (float)((int32_t)Random(21) - 10) / 100.0f);
    const float k = gProjectileTypes[p->type].accel + 1.0f;
    a->velocity.x *= k;
    a->velocity.z *= k;
}

}  // namespace

// Reads the bit that BigBubbleTick sets once a bubble has taken the hand in. It belongs to the
// player, not to a bubble, so it does not tell which bubble holds the hand.
bool HandInsideBubble() { return (gPlayerBlock.jetFlags & 1) != 0; }

namespace {

// ---- death callbacks ----

void BoltDeath(Actor* a) {
    const Vec3 at = a->position;
    PlaySfxAt(62, &at, 100, 160);
    for (int k = 0; k < 5; k++) {
        // Five arms, 40 long, are turned by separate random angles up to about a full circle, so
        // they may bunch together. The colour channels start at 160, which keeps the bolts pale.
        const Vec3 arm = {0.0f, 40.0f, 0.0f};
        Vec3 v;
        VecRotateAxis(&v, &arm, (float)Random(64) / 10.0f, 2);
        const Vec3 end = VecAdd(at, v);
        const uint8_t r = (uint8_t)(Random(96) + 160), g = (uint8_t)(Random(96) + 160), b = (uint8_t)(Random(96) + 160);
        AddBolt(&at, &end, r, g, b, 8, 2, 22, 6.0f, 1.0f);
    }
}

void SmokePuffDeath(Actor* a) { EffectSmokeRingScaled(&a->position, 3, 0.0f, 5.0f); }

void CannonBlastDeath(Actor* a) {
    PlaySfxAt(106, &a->position, 100, 128);
    EffectSmokeRing(&a->position, 5, 1.0f);
    // Compares squared distances, so 1600 means the hand is hurt within 40 of the blast.
    if (VecDistSq(&gHand.position, &a->position) < 1600.0f) HurtHand(2, 1);
}

void ToothShatterDeath(Actor* a) { SpawnDebrisRing(a, gStandardModels[kModelFrag], 5, 1.0f); }

void SparkFizzleDeath(Actor* a) {
    PlaySfxAt(22, &a->position, 100, 128);
    PlaySfxAt(31, &a->position, 50, 128);
}

void StarRingDeath(Actor* a) {
    EffectRingOfKind(&a->position, 5, 19);
    PlaySfxAt(31, &a->position, 100, 128);
}

void RockShatterDeath(Actor* a) { SpawnDebrisRing(a, gStandardModels[kModelBoulderBit], 10, 1.8f); }

void SnowballDeath(Actor* a) {
    // A hand riding this snowball has to be let go before the shot is gone. SnowballTick pointed
    // the camera's follow point and velocity into this actor, and both must go back to the hand or
    // they would be left pointing at a freed shot.
    if (gPlayerBlock.ridden == a) {
        HaltHand(1);
        gHand.flags &= ~(uint32_t)kActQuatSpin;
        gCameraFollowPoint = &gHand.position;
        gCamera.followVelocity = &gHand.velocity;
        HurtHand(2, 1);
    }
    SpawnDebrisRing(a, gStandardModels[kModelSnowBit], 10, 1.8f);
    PlaySfxAt(136, &a->position, 255, 40);
}

void SplashDeath(Actor* a) {
    // About half of the drops end without splash or sound, which thins out the effects when many
    // land together.
    if (Random(10) >= 5) return;
    if (gLevel == kLevelAtlantisBoss && Random(10) < 5) PlaySfxAt(2, &a->position, 80, 150);
    EffectSplashRing(&a->position, 1, 2.0f);
}

void GlowBurstDeath(Actor* a) {
    // The burst appears at the previous position, from before the shot's last move. The sprite's
    // present size and both ends of its size animation are tripled together, so that the animation
    // works from the larger size as well.
    Effect* e = EffectSpawn(11, &a->prevPosition, &kStill, nullptr, nullptr);
    if (!e) return;
    Sprite& s = e->sprite;
    s.width = (uint16_t)(s.width * 3);
    s.height = (uint16_t)(s.height * 3);
    s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * 3);
    s.anim.sizeEnd = (uint16_t)(s.anim.sizeEnd * 3);
    s.anim.mode = 2;
    e->actor.countdown = 0;
}

void SpiderBombDeath(Actor* a) { SpawnFragments(a); }

void StingBlastDeath(Actor* a) {
    const Vec3 at = a->position;
    for (int k = 0; k < 6; k++) {
        // Sparks leave with the same sideways speed of 4 and rise of 10. Only the heading is
        // random, so they form a loose cone.
        const Vec3 out = {4.0f, 10.0f, 0.0f};
        Vec3 v;
        VecRotateY(&v, &out, (float)Random(63) / 10.0f);
        if (Effect* e = EffectSpawn(2, &at, &v, nullptr, nullptr)) {
            e->sprite.r = 255;
            e->sprite.g = 100;
            e->sprite.b = 0;
        }
    }
    SetFade(255, 200, 50, 200);
    PlaySfxAt(106, &at, 255, 128);
    Blast(&at, 50.0f, 100.0f, a->holder, 25.0f, 0.2f);
    CameraShakeAt(&at, 14, 500.0f, 250.0f, 1, 3);
    EffectSpawn(14, &at, &kStill, nullptr, nullptr);
    EffectSpawn(15, &at, &kStill, nullptr, nullptr);
}

// ---- per-tick callbacks ----

int32_t NoTick(Projectile*) { return 0; }

int32_t MissileTick(Projectile* p) {
    // A missile that has a target is left alone here. One without a target gains the row's accel
    // along its present heading: at a flat speed of 10 and an accel of 0.6 the factor is 1.06 and
    // the new speed 10.6. At zero speed there is no heading to extend, and the division would
    // fail.
    if (p->target) return 0;
    Vec3& v = p->body.velocity;
    const float s = VecLengthXZ(v);
    if (s == 0.0f) return 0;
    const float k = (gProjectileTypes[p->type].accel + s) / s;
    v.x *= k;
    v.z *= k;
    return 0;
}

int32_t DropletTick(Projectile* p) {
    Actor* a = &p->body;
    // Below height 0 in this level the drop ends through its life count, while touching water ends
    // it through the return value. A null head link means the water list was not set up, so the
    // circular walk must not start.
    if (gLevel == kLevelAtlantisBoss && a->position.y < 0.0f) a->countdown = 1;
    if (!gWaterList.head.next) return 0;
    for (WaterVolume* w = gWaterList.head.next; w != &gWaterList.head; w = w->next)
        if (ActorWaterContact(a, w, 0)) return 1;
    return 0;
}

int32_t SmallBubbleTick(Projectile* p) {
    Actor* a = &p->body;
    // The upward half of the wave is made a fifth stronger than the downward half, so the bubble
    // bobs but gains height over a full wave.
    float w = SinWave(12.0f, 0.0f, (int32_t)gFrameCount) / 20.0f;
    if (w > 0.0f) w *= 1.2f;
    a->velocity.y += w;
    Drift(p);
    GrowBubble(p, 0.2778f);
    return 0;
}

int32_t BoulderTick(Projectile* p) {
    RollingLoopVolume(p);
    return HardLanding(p) ? 1 : 0;
}

int32_t FireballTick(Projectile* p) {
    Actor* a = &p->body;
    // Leaves a spark of kind 6 on every second frame. The enlarged start size goes into that
    // spark's own copy of the animation, so other shots of kind 6 keep theirs.
    if ((gFrameCount & 1) == 0) {
        const Vec3 v = {(float)((int32_t)Random(10) - 5), -1.0f, 0.0f};
        if (Projectile* spark = LaunchProjectile(6, &a->position, &v)) {
            for (Sprite& s : spark->trail) s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * 7);
        }
    }
    // A landing makes a sound at whatever age, but ends the fireball only from age 21, so an early
    // bounce after launch does not shatter it.
    if (Landed(a)) {
        PlaySfxAt(198, &a->position, 100, 128);
        if (p->age >= 21) return 1;
    }
    return 0;
}

int32_t BallShotTick(Projectile* p) {
    Actor* a = &p->body;
    // Looks for missiles (26) and spider bombs (28) within touching distance. The first one found
    // takes the hit and the ball shot ends, so one shot never damages two targets.
    for (Projectile* q = gProjectileList.next; q && q != &gProjectileList; q = q->next) {
        if (q->type != 26 && q->type != 28) continue;
        const float reach = a->radius + q->body.radius;
        if (VecDistSq(&a->position, &q->body.position) > reach * reach) continue;
        Act_Stats* s = q->body.stats;
        // Health is tested before it is lowered, so a target with health 1 survives the first hit
        // at 0 and is destroyed by the second. A target without stats goes at the first hit.
        if (!s || s->health == 0) {
            AddScore(500);
            // Ends the target through its life count instead of freeing it here, which would alter
            // the list during this walk.
            q->body.countdown = 1;
        } else {
            s->health--;
            q->body.velocity.x += a->velocity.x * 0.9f;
            q->body.velocity.z += a->velocity.z * 0.9f;
            PlaySfxAt(119, &a->position, 100, 128);
        }
        return 1;
    }
    return 0;
}

int32_t GemBallTick(Projectile* p) {
    if (p->body.position.y < -80.0f) return 1;
    // The callback captures nothing, so the shot's actor travels through the context pointer. The
    // ball does not end on a gem: it can take several in one tick and goes on until it falls below
    // -80 or its life runs out.
    ForEachPresentGem(
        [](Gem* gem, const Vec3* at, uint8_t kind, void* context) {
            const Actor* a = static_cast<const Actor*>(context);
            if (VecDist(at, &a->position) > a->radius + 10.0f) return;
            // Copied out first, so that the effects and sounds do not depend on the gem's own
            // position while it is being collected.
            const Vec3 point = *at;
            if (kind == 2) {
                ExtraLife();
                AddScore(500);
                EffectSpawn(5, &point, &kStill, nullptr, nullptr);
                EffectSpawn(27, &point, &kStill, nullptr, nullptr);
            } else {
                CollectGem(&point, 128, 140);
                AddScore(10);
                EffectSpawn(5, &point, &kStill, nullptr, nullptr);
                EffectSpawn(23, &point, &kStill, nullptr, nullptr);
            }
            TakeGem(gem);
        },
        &p->body);
    return 0;
}

int32_t StingTick(Projectile* p) {
    Actor* a = &p->body;
    // kActNoLimit doubles as the mark that the sting has already stuck, so it stays stuck even if
    // ground contact is lost afterwards.
    const bool stuck = (a->flags & kActNoLimit) || (a->col && a->col->onGround);
    if (!stuck) {
        const Vec3 v = VecScale(a->velocity, 0.7f);
        EffectSpawn(1, &a->position, &v, nullptr, nullptr);
        return 0;
    }
    a->velocity = kStill;
    // The first stuck tick picks a random spin axis and leaves 20 ticks of life, after which
    // StingBlastDeath sets off the blast. Later ticks take the other branch and reverse the spin
    // angle, so the sting quivers in place instead of turning round.
    if (!(a->flags & kActNoLimit)) {
        if (a->beh) a->beh->spinDamp = 1.06f;
        a->flags |= kActNoLimit;
        a->countdown = 20;
        Vec3 axis;
        axis.x = (float)((int32_t)Random(21) - 10);
        axis.y = (float)((int32_t)Random(21) - 10);
        axis.z = (float)((int32_t)Random(21) - 10);
        VecNormalize(&axis);
        a->spin = {axis.x, axis.y, axis.z, 0.2f};
    } else {
        a->spin.angle = -a->spin.angle;
    }
    // The sparks come from a point 9 along the sting's own z axis, turned by its rotation, not
    // from its centre.
    const Vec3 tip = {0.0f, 0.0f, 9.0f};
    Vec3 w;
    VecRotateByQuat(&w, &tip, &a->rotation);
    const Vec3 at = VecAdd(a->position, w);
    Vec3 v;
    v.x = (float)((int32_t)Random(5) - 2);
    v.y = 6.0f;
    v.z = (float)((int32_t)Random(5) - 2);
    EffectSpawn(0, &at, &v, nullptr, nullptr);
    return 0;
}

int32_t SnowballTick(Projectile* p) {
    Actor* a = &p->body;
    RollingLoopVolume(p);
    bool handTouched = (a->flags & kShotHandTouched) != 0;
    const bool holdsHand = gPlayerBlock.ridden == a;
    // A loose ball is swallowed at once. A held ball is swallowed about half the time; otherwise
    // the hand drops it and counts as touched itself, so the code below can catch the hand in the
    // same tick.
    if (!holdsHand && (a->flags & kShotBallTouched)) {
        if (gBall.holder != &gHand || Random(100) > 49) {
            // The power-up is skipped under this cheat bit, for ball kind 6, or while its timer is
            // still running. The ball's sphere grows regardless, by 3 up to 18, so a target radius
            // of 16 becomes 18 and not 19.
            if (!(gCheatMask & 1u << 7) && BallKindNow() != 6) {
                if (gPlayerStats.powerUpTimers[11] == 0) ApplyPowerUp(11, 1);
            }
            if (gBall.col) {
                float& r = gBall.col->spheres[0].targetRadius;
                r = r + 3.0f > 18.0f ? 18.0f : r + 3.0f;
            }
            gBall.velocity = gBall.prevVelocity = kStill;
            return 1;
        }
        handTouched = true;
        DropBall();
    }
    // Catches only a hand that is riding nothing and has no holder. If picking up is blocked, the
    // snowball just breaks. Otherwise the hand becomes its rider and the camera follows pointers
    // into this actor, which SnowballDeath has to undo.
    if (!gPlayerBlock.ridden && !gHand.holder && handTouched) {
        if (gPlayerBlock.pickUpBlock) return 1;
        gPlayerBlock.rideOffset = {0.0f, 0.0f, 13.0f};
        gHand.holder = a;
        gPlayerBlock.rideState = 3;
        gPlayerBlock.pickUpBlock = 0;
        gPlayerBlock.rideSphere = -1;
        gPlayerBlock.ridden = a;
        if (gHand.anim) PlayAnim(&gHand, 44, 0, 0, 0.0f);
        gCameraFollowPoint = &a->position;
        gCamera.followVelocity = &a->velocity;
    }
    // Runs on the tick of the catch and on every later tick of the ride, restoring the state and
    // animation if something else changed them. The hand copies the snowball's rotation and stops
    // colliding with the world itself, since the snowball carries it.
    if (gPlayerBlock.ridden == a) {
        if (gHand.stats) gHand.stats->handState = 41;
        if (gHand.anim && gHand.anim->current != 44) PlayAnim(&gHand, 44, 0, 0, 0.0f);
        gHand.rotation = a->rotation;
        gHand.flags = (gHand.flags | kActQuatSpin) & ~(uint32_t)kActHitsWorld;
    }
    return HardLanding(p) ? 1 : 0;
}

int32_t SpiderBombTick(Projectile* p) {
    Actor* a = &p->body;
    if (Landed(a)) {
        // The bounce is as loud as the fall was fast: a fall at 5 gives volume 40, and from 12.5
        // up it stays at 100.
        const float loud = fabsf(a->prevVelocity.y) * 8.0f;
        PlaySfxAt(190, &a->position, (int16_t)(loud > 100.0f ? 100 : (int32_t)loud), (int16_t)(Random(60) + 50));
    }
    // While no animation plays, the bomb is turned each tick by its bearing from the hand plus a
    // quarter turn. With the row's delay of -50, the animation and loop start at age 51, just
    // after homing is allowed at 50.
    if (a->anim && a->anim->current == -1) {
        Vec3 d = {a->position.x - gHand.position.x, 0.0f, a->position.z - gHand.position.z};
        VecNormalizeXZ(&d);
        const AxisAngle r = {0.0f, 1.0f, 0.0f, WrapAngle((float)atan2((double)d.x, (double)d.z) + kHalfPiF)};
        AxisAngleToQuat(&a->rotation, &r);
        if (p->age > -gProjectileTypes[p->type].homingDelay) {
            PlayAnim(a, 0, 1, 0, 0.0f);
            StartLoopSfx(&p->loop, 43, 20, &a->position, 240);
        }
    }
    if (a->anim && a->anim->current != -1) {
        StepAnim(a);
        // Animation, pitch and volume follow the flat speed. At speed 10 the animation runs at
        // 2.5, the pitch is 132 and the volume 60; pitch stops at 191 and volume at 100.
        const float s = VecLengthXZ(a->velocity);
        a->anim->speed = s / 4.0f;
        p->loop.pitch = (uint16_t)((s * 10.0f > 159.0f ? 159 : (int32_t)(s * 10.0f)) + 32);
        const float v = s * 3.0f + 30.0f;
        p->loop.baseVolume = v > 100.0f ? 100 : (int32_t)v;
    }
    // Smoke shows the damage: none at health 2 or more, on about a third of the ticks at 1, and on
    // every tick at 0. A bomb without stats counts as 0.
    const int8_t strength = a->stats ? a->stats->health : 0;
    if (strength < 2 && (strength == 0 || Random(20) < 7)) {
        const Vec3 at = {a->position.x, a->position.y + 25.0f, a->position.z};
        Vec3 v;
        v.x = a->velocity.x + (float)((int32_t)Random(4) - 2);
        v.y = a->velocity.y + 7.0f;
        v.z = a->velocity.z + (float)((int32_t)Random(4) - 2);
        if (Projectile* puff = LaunchProjectile(17, &at, &v)) {
            // Width, height and both ends of the size animation get one random value, so the puff
            // keeps its size, and the two sizes never disagree.
            const uint16_t size = (uint16_t)(Random(56) + 156);
            for (Sprite& s : puff->trail) {
                s.width = s.height = size;
                s.anim.sizeStart = s.anim.sizeEnd = size;
                s.anim.flags = 32;
            }
        }
    }
    // Height is ignored, so a bomb passing under or over the hand within its radius also goes off.
    if (VecDistXZ(&a->position, &gHand.position) < gHand.radius) {
        CameraShakeStart(10, 50, 25, 1, 2);
        HurtHand(0, 1);
        return 1;
    }
    return 0;
}

// Throws the hand or the ball away from the bomb, at least 5 up.
void ThrowFromBomb(Actor* who, const Vec3& bomb, float d, float push) {
    // d is the flat distance and must be above zero, which BombTick checks. The flat push then has
    // length push at whatever distance: an offset of 3 and 4 with d 5 and push 14 adds 8.4 and
    // 11.2. Height uses the same factor before the minimum is applied.
    const float k = push / d;
    who->velocity.x += (who->position.x - bomb.x) * k;
    who->velocity.y += (who->position.y - bomb.y) * k;
    who->velocity.z += (who->position.z - bomb.z) * k;
    if (who->velocity.y < 5.0f) who->velocity.y = 5.0f;
}

int32_t BombTick(Projectile* p) {
    Actor* a = &p->body;
    StepAnim(a);
    const int32_t rowLife = gProjectileTypes[p->type].life;
    // The fuse. From a life of 200 the animation holds 0.6 until the countdown drops below 180,
    // then quickens to almost 3 just before the blast.
    if (a->countdown > 100) {
        if (a->anim) {
            const float speed = (float)(rowLife - a->countdown) * 0.03f;
            a->anim->speed = speed > 0.6f ? speed : 0.6f;
        }
        if (AnimPassedFrame(a, 10.0f)) PlaySfxAt(182, &a->position, 255, 128);
        return 0;
    }
    // Must be met exactly once, so the countdown may not skip 100; the extra decrement further
    // down runs only after this point. The model is swapped at zero scale and the actor stops
    // falling and colliding, then growth begins in the same tick.
    if (a->countdown == 100) {
        PlaySfxAt(99, &a->position, 255, 128);
        CameraShakeAt(&a->position, 50, 3000.0f, 0.0f, 1, 6);
        a->scale = kStill;
        a->model = gStandardModels[kModelExplosion];
        a->flags &= ~(uint32_t)(kActGravity | kActHitsActors | kActHitsWorld);
    }
    const int32_t life = a->countdown;
    // The flash starts white and turns orange as green and then blue drain away. At a life of 60
    // green is 174, blue 58 and the strength 153; from 50 on no fade is set.
    if (life > 50) {
        uint8_t g = 255, b = 255;
        if ((float)life <= 87.5f) {
            g = (uint8_t)(int32_t)(255.0f * 8.0f * (float)life / 700.0f);
            b = (uint8_t)(int32_t)(255.0f * 16.0f * (float)(life - 50) / 700.0f);
        }
        SetFade(255, g, b, (int16_t)(int32_t)((float)life / 100.0f * 255.0f));
    }
    const bool boss = gLevel == kLevelSpaceBoss2;
    // Growth stays close to 0.2 a tick, so a blast of 100 ticks reaches a scale of about 20. In
    // the boss level both the growth and the countdown run at double pace, giving about the same
    // size in half the time.
    float grow = 2000.0f / (10000.0f - (float)life);
    if (boss) {
        grow *= 2.0f;
        a->countdown--;
    }
    a->scale.x += grow;
    a->scale.y = 0.9f * a->scale.x;
    a->scale.z = a->scale.x;
    a->alpha = (uint16_t)(life > 0 ? life : 0);
    a->angles.y = WrapAngle(a->angles.y + 0.2f);
    const float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
    EulerToQuat(&a->rotation, angles);
    // In the boss level the blast is only a sight: the push and damage below are skipped.
    if (boss) return 0;
    // Reach grows with the drawn scale and is compared with flat distance, so height gives no
    // shelter. The knock-out and the popped ball need alpha 30 or more, which equals the life
    // left; in the last ticks the blast still pushes but no longer harms.
    const float reach = a->scale.x * 40.0f;
    const Vec3 at = a->position;
    // Straight up when the bomb sits exactly on it: there is no way out sideways.
    const float dHand = VecDistXZ(&gHand.position, &at);
    if (gHandInvulnerable == 0 && dHand <= reach) {
        if (a->alpha >= 30) KnockOutHand(0);
        if (dHand > 0.0f) ThrowFromBomb(&gHand, at, dHand, 14.0f);
        else if (gHand.velocity.y < 5.0f) gHand.velocity.y = 5.0f;
        gHand.position.y += 1.0f;
        gHand.flags |= 0x1002010;
        gHand.groundDrag = gHandGroundDrag;
    }
    const float dBall = VecDistXZ(&gBall.position, &at);
    if (dBall <= reach) {
        if (a->alpha >= 30) PopBall();
        if (dBall > 0.0f) ThrowFromBomb(&gBall, at, dBall, 7.0f);
        else if (gBall.velocity.y < 5.0f) gBall.velocity.y = 5.0f;
    }
    return 0;
}

int32_t BigBubbleTick(Projectile* p) {
    Actor* a = &p->body;
    a->alpha = 100;
    // Outside, the bubble chases the hand. With the hand inside it lets go of its target and
    // floats, the upward half of the wave being 2.5 times stronger so that it climbs.
    if (!HandInsideBubble()) {
        p->target = &gHand;
    } else {
        p->target = nullptr;
        float w = SinWave(12.0f, 0.0f, (int32_t)gFrameCount) / 10.0f;
        if (w > 0.0f) w *= 2.5f;
        a->velocity.y += w;
        // Drift only turns and multiplies the flat velocity, so a bubble at a standstill would
        // stay there without this nudge.
        if (a->velocity.x == 0.0f && a->velocity.z == 0.0f) a->velocity.x = 0.1f;
        Drift(p);
    }
    if (a->position.y > 320.0f) return 1;
    GrowBubble(p, 0.75f);
    // Keeps a minimum of squash so that the wobble does not die out.
    if (a->stats && a->stats->squashAmount < 0.08f) a->stats->squashAmount = 0.08f;
    // A bubble no larger than the hand cannot take it in, and a hand already marked as inside is
    // not handled again.
    if (a->radius <= gHand.radius || HandInsideBubble()) return 0;
    const float d = VecDist(&a->position, &gHand.position);
    const int16_t state = gHand.stats ? gHand.stats->handState : -1;
    const bool slam = state == 18 || state == 19;
    // The two distances bound a shell around the surface. With radii 27 and 10 it runs from 22 to
    // 37: closer means inside, farther means no contact.
    const float inner = a->radius - gHand.radius / 2.0f, outer = a->radius + gHand.radius;
    // In the shell, the bubble takes the hand's velocity plus 1.5 towards the hand, and the hand
    // is drawn slightly towards the bubble, so the two close in until the hand is inside. A slam
    // skips this and acts on the bubble directly.
    if (d >= inner && d < outer && !slam) {
        if (HandHoldingBall() && gPlayerBlock.pickUpBlock == 0) SetHandState(9);
        Vec3 n = VecSub(gHand.position, a->position);
        VecNormalize(&n);
        n = VecScale(n, 1.5f);
        a->velocity = VecAdd(gHand.velocity, n);
        gHand.velocity.x -= n.x * 0.2f;
        gHand.velocity.z -= n.z * 0.2f;
        return 0;
    }
    if (d >= outer || (d >= inner && !slam)) return 0;
    // Inside, or slamming on it.
    p->target = nullptr;
    // On contact the vertical speed is replaced by the distance really moved, so a blocked bubble
    // does not keep a speed it cannot use.
    if (a->col && a->col->contactFlags) a->velocity.y = a->position.y - a->prevPosition.y;
    gPlayerBlock.jetFlags |= 1;
    gPlayerBlock.pickUpBlock = 2;
    // Clearing the bit makes this a first-entry step: the bubble stops aiming at the hand and its
    // vertical speed is zeroed once, not on every tick.
    if (p->targetBits & kAimHand) {
        p->targetBits &= (uint8_t)~kAimHand;
        a->velocity.y = 0.0f;
    }
    // Moves a tenth of the way to the hand's velocity each tick, so the hand steers the bubble
    // with a lag: from rest, a hand at 10 brings it to 1.
    a->velocity.x = 0.9f * a->velocity.x + 0.1f * gHand.velocity.x;
    a->velocity.z = 0.9f * a->velocity.z + 0.1f * gHand.velocity.z;
    PushOutOfSphere(&gHand, &a->position, a->radius);
    if (gHand.col && gHand.col->onGround) {
        gHand.velocity.x = a->velocity.x * 0.6f;
        gHand.velocity.z = a->velocity.z * 0.6f;
        gHand.velocity.y = a->velocity.y;
    }
    // True only on the first tick of state 19, so one slam costs one point of health however long
    // the state lasts.
    const bool landedSlam = state == 19 && gPlayerBlock.ticksInState == 0;
    if (landedSlam) {
        const float squashMax = a->beh ? a->beh->squashMax : 0.0f;
        SquashActor(a, &kUp, 3.0f, squashMax);
        if (a->stats && a->beh) a->stats->wobbleCounter = (int16_t)(int32_t)(a->beh->wobblePeriod * -(float)kPi / 10.0f);
        a->velocity.y -= 5.0f;
        a->flags |= kActNoLimit;
        a->alpha = 200;
        if (a->stats && --a->stats->health <= 0) a->countdown = 1;
    } else if ((a->flags & kActNoLimit) || a->velocity.y >= -0.5f) {
        a->flags &= ~(uint32_t)kActNoLimit;
        float w = SinWave(12.0f, 0.0f, (int32_t)gFrameCount) / 10.0f;
        if (w > 0.0f) w *= 2.5f;
        a->velocity.y += w;
    }
    return 0;
}

// Gathers a row's numbers in a compact order for the table; Row puts them into the order
// ProjectileType needs. The values are positional, so a field added here shifts those after it in
// every row.
struct Motion {
    uint16_t life;
    int16_t homingDelay;
    uint8_t targetBits;
    uint32_t actorFlags;
    uint8_t fireFlags;
    float speed, drag, radius, mass, accel, turnRate;
    int8_t trail, death;
};

// Slots beyond those a row fills are zero, and count tells how many are meant to be used.
struct Shots {
    int8_t count;
    Vec3 velocity[4];
    Vec3 muzzle[4];
};

constexpr ProjectilePart kNoPart = {nullptr, 0, 0, 0};
// Still one shot, with zero launch velocity and muzzle offset; such kinds get their motion from
// whoever launches them.
constexpr Shots kAtRest = {1, {}, {}};
constexpr int8_t N = kNoProjectileEffect;

constexpr ProjectileType Row(const char* model, ProjectilePart p0, ProjectilePart p1, Motion m, Shots s,
                             void (*onDeath)(Actor*), int32_t (*onTick)(Projectile*)) {
    // The count comes from which animations are set, so a kind with a single part must give it as
    // p0. Zero parts makes it a model shot, whose null model pointer is filled in at level load.
    const int16_t parts = (int16_t)((p0.anim ? 1 : 0) + (p1.anim ? 1 : 0));
    return ProjectileType{model, parts, nullptr, {p0, p1},
                          {s.velocity[0], s.velocity[1], s.velocity[2], s.velocity[3]},
                          {s.muzzle[0], s.muzzle[1], s.muzzle[2], s.muzzle[3]},
                          m.accel, m.turnRate, m.trail, m.death, s.count, m.mass, m.life, m.homingDelay, m.targetBits,
                          m.actorFlags, m.speed, m.drag, m.radius, m.fireFlags, onDeath, onTick};
}

// Keeps the address of the animation, so it must outlive the table, as the constants above do.
constexpr ProjectilePart Part(const SpriteAnim& anim, uint8_t r, uint8_t g, uint8_t b) { return {&anim, r, g, b}; }

}  // namespace

// Indexed by the shot's type, so the order is fixed: callbacks above name kinds 6, 17, 26 and 28
// by number. A life of 0 (kinds 5 and 17) means no limit. Kind 28's delay of -50 lets it hit from
// the start and home from age 50. Its fire flags 0x22 are kFireByYaw and kFireHoming3D, and its
// three shots leave straight down and 18 to either side.
ProjectileType gProjectileTypes[kProjectileTypes] = {
    Row("", Part(gShotGlowA, 255, 128, 0), Part(gShotGlowB, 255, 255, 255),
        {5000, 0, 0x01, 0x0, 0x11, 15, 1, 7, 0.01f, 1, 0.04f, 10, N}, {1, {{0, 0, 10}}, {{0, 11, 8}}}, nullptr, nullptr),
    Row("", Part(gShotGlowA, 0, 160, 255), Part(gShotGlowB, 255, 255, 255),
        {5000, 40, 0x02, 0x0, 0x12, 10, 1, 7, 0.01f, 0.5f, 0.02f, 12, N},
        {4, {{-1, 8, 1}, {1, 8, 1}, {-1, 8, -1}, {1, 8, -1}}, {{10, 7, 5}, {-10, 7, 5}, {10, 7, -5}, {-10, 7, -5}}},
        nullptr, nullptr),
    Row("", Part(gShotGlowA, 255, 0, 200), Part(gShotGlowB, 255, 255, 255),
        {100, 0, 0x04, 0x98, 0x11, 15, 1, 7, 0.01f, 0.4f, 0.02f, 10, N}, {1, {{0, 0, 12}}, {{0, 7, 7}}}, GlowBurstDeath,
        nullptr),
    Row("", Part(gShotPhoton, 255, 255, 255), kNoPart, {6, 0, 0x00, 0x20000, 0x0d, 30, 1, 7, 0, 0, 0, N, N},
        {2, {{0, 0, 5}, {0, 0, 5}}, {{-7, -4, 0}, {7, -4, 0}}}, nullptr, nullptr),
    Row("", Part(gShotFireA, 255, 200, 0), Part(gShotFireB, 255, 255, 255),
        {16, 0, 0x10, 0x60000, 0x01, 50, 1, 5, 3, 0, 0, N, N}, kAtRest, nullptr, nullptr),
    Row("", Part(gShotSmokeA, 255, 255, 255), kNoPart, {0, 0, 0x00, 0x60000, 0x01, 15, 1, 5, 1, 0, 0, N, N}, kAtRest,
        nullptr, nullptr),
    Row("", Part(gShotFireA, 255, 180, 0), Part(gShotFireB, 255, 255, 255),
        {16, 0, 0x10, 0x60000, 0x05, 15, 1, 5, 3, 0, 0, N, N}, {1, {{0, -3, 9}}, {{0, 2, -8}}}, nullptr, nullptr),
    Row("", Part(gShotGlowA, 50, 255, 50), Part(gShotGlowB, 255, 255, 255),
        {70, 0, 0x02, 0x20000, 0x11, 5, 1, 7, 0.01f, 0.2f, 0.02f, 10, N}, {1, {{0, 0, 8}}, {{0, -14, 28}}}, nullptr,
        nullptr),
    Row("", Part(gShotPhoton, 255, 255, 255), kNoPart, {30, 0, 0x00, 0x60090, 0x01, 10, 1, 5, 3, 0, 0, 11, N},
        {1, {{0, -16, 12}}, {{0, 22, 10}}}, GlowBurstDeath, nullptr),
    Row("", Part(gShotEgg, 255, 255, 255), kNoPart, {60, 0, 0x00, 0x20191, 0x02, 30, 0.95f, 5, 3, 0, 0, N, 17},
        {1, {{0, 10, 8}}, {{-7, -14, -12}}}, SparkFizzleDeath, nullptr),
    Row("sting.ndo", kNoPart, kNoPart, {60, 0, 0x00, 0x60010, 0x01, 30, 1, 1, 3, 0, 0, N, N},
        {1, {{0, 0, -12}}, {{0, 0, -8}}}, StingBlastDeath, StingTick),
    Row("bubble2.ndo", kNoPart, kNoPart, {250, 0, 0x02, 0x118, 0x21, 1.5f, 0.9f, 27, 5, 0.4f, 0.04f, N, N},
        {1, {{0, 0, 0.5f}}, {{0, -5, 20}}}, nullptr, BigBubbleTick),
    Row("bubble1.ndo", kNoPart, kNoPart, {1000, 0, 0x00, 0x110, 0x21, 2.5f, 1, 13, 3, 0.2f, 0.04f, N, N},
        {1, {{0, 0, 0.5f}}, {{0, -5, 20}}}, nullptr, SmallBubbleTick),
    Row("", Part(gShotTear, 255, 255, 255), kNoPart, {1000, 0, 0x02, 0x80000c1, 0x06, 30, 0.95f, 5, 4, 0.1f, 0.1f, N, N},
        {1, {{0, -1, 12}}, {{0, 0, 20}}}, SplashDeath, DropletTick),
    Row("cancerclaw.ndo", kNoPart, kNoPart, {1000, 0, 0x00, 0x60090, 0x45, 30, 1, 10, 4, 0, 0, 1, N},
        {2, {{0, 0, 10}, {0, 0, 10}}, {{2, 0, 0}, {3, 0, 0}}}, GlowBurstDeath, nullptr),
    Row("bomb.ndo", kNoPart, kNoPart, {200, 0, 0x00, 0x19, 0x42, 30, 0.98f, 10, 20, 0, 0, N, N},
        {1, {{0, 0, 8}}, {{3, 0, 0}}}, nullptr, BombTick),
    Row("klospie.ndo", kNoPart, kNoPart, {200, 0, 0x00, 0x20099, 0x42, 30, 0.96f, 20, 2, 0, 0, N, 17},
        {1, {{0, 8, 14}}, {{1, 0, 0}}}, StarRingDeath, nullptr),
    Row("", Part(gShotSmokeB, 0, 0, 0), kNoPart, {0, 0, 0x00, 0x0, 0x01, 15, 0.95f, 5, 3, 0, 0, N, N}, kAtRest, nullptr,
        nullptr),
    Row("snowball.ndo", kNoPart, kNoPart, {500, 0, 0x00, 0x8000139, 0x01, 50, 1, 17, 999999, 0, 0, N, N}, kAtRest,
        SnowballDeath, SnowballTick),
    Row("boulder.ndo", kNoPart, kNoPart, {500, 0, 0x00, 0x88080139, 0x01, 50, 1, 17, 100000, 0, 0, N, N}, kAtRest,
        RockShatterDeath, BoulderTick),
    Row("pre1tooth.ndo", kNoPart, kNoPart, {500, 0, 0x00, 0xc0199, 0x01, 50, 1, 17, 100000, 0, 0, N, N}, kAtRest,
        ToothShatterDeath, nullptr),
    Row("", Part(gShotBalls, 255, 255, 255), kNoPart, {500, 0, 0x00, 0x260109, 0x01, 50, 0.9f, 9, 100000, 0, 0, N, N},
        kAtRest, nullptr, nullptr),
    Row("gball.ndo", kNoPart, kNoPart, {60, 0, 0x00, 0x4031, 0x01, 50, 1, 9, 10, 0, 0, N, N},
        {1, {{0, 0, 30}}, {{0, -24, 14}}}, nullptr, GemBallTick),
    Row("fireball.ndo", kNoPart, kNoPart, {500, 0, 0x00, 0x8180139, 0x01, 50, 1, 25, 100000, 0, 0, N, N},
        {1, {{0, 22, 30}}, {{0, 8, 5}}}, RockShatterDeath, FireballTick),
    Row("cannon.ndo", kNoPart, kNoPart, {100, 0, 0x00, 0x8004199, 0x01, 50, 1, 12, 3, 0, 0, N, N}, kAtRest,
        CannonBlastDeath, nullptr),
    Row("gball.ndo", kNoPart, kNoPart, {60, 0, 0x00, 0x1004039, 0x01, 50, 1, 36, 10, 0, 0, N, N},
        {1, {{0, 10, 95}}, {{0, 10, 14}}}, SmokePuffDeath, BallShotTick),
    Row("missile.ndo", kNoPart, kNoPart, {80, 0, 0x02, 0x20080, 0x41, 50, 1, 46, 0.0001f, 0.6f, 0.02f, 12, N},
        {2, {{0, 0, 10}, {0, 0, 10}}, {{4, 0, 100}, {5, 0, 100}}}, SpawnFragments, MissileTick),
    Row("bolt.ndo", kNoPart, kNoPart, {40, 0, 0x02, 0x20000, 0x01, 90, 1, 36, 10, 2, 0.05f, N, N},
        {2, {{0, -20, 80}, {0, -20, 80}}, {{0, 30, 20}, {0, 30, 20}}}, BoltDeath, NoTick),
    Row("spiderbomb.ndo", kNoPart, kNoPart, {400, -50, 0x02, 0x11, 0x22, 30, 0.98f, 30, 20, 0.5f, 0.01f, N, N},
        {3, {{0, -8, 0}, {-18, -8, 0}, {18, -8, 0}}, {{0, -8, 0}, {0, -8, 0}, {0, -8, 0}}}, SpiderBombDeath,
        SpiderBombTick),
    Row("", Part(gShotTraj, 255, 0, 0), kNoPart, {400, 500, 0x04, 0x18, 0x21, 15, 1, 2, 0.01f, 8, 0.8f, N, N},
        {1, {{0, 0, 15}}, {{0, -0.5f, -4}}}, nullptr, nullptr),
};
