// The three-part boss's behaviours: the big creature's wake, spit, stomp, spin on a hit and its
// spin out of the arena; the crab riding it, walking sideways, throwing its claw and lying on its
// back; the spitter riding it, spitting bubbles and, once the crab is dead, leaping and stomping.
#include "enemies/threepartboss.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/nmebehave.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

constexpr float kPiF = (float)kPi;
constexpr uint32_t kPhysics = 0x1, kHitsActors = 0x8, kHitsScenery = 0x10, kShadow = 0x100;
constexpr uint32_t kDamagesBall = 0x40000, kDeadly = 0x80000, kUnclamped = 0x1000000, kBallTouched = 0x4000000;
constexpr int32_t kBig = 35, kCrab = 36, kSpitter = 37;

// Result of the last role check. Bit i of filled stands for enemy i, so 7 means all three are
// present and 5 means the crab is missing.
struct Roles {
    uint32_t filled;
    // The level the check was made in; another gLevel makes the result stale.
    uint8_t level;
    uint8_t checked;
};
Roles gRoles;

// The yaw auto-turn the big creature's motion row had before a hit switched it off.
uint8_t gBigAutoTurn = 1;

using behave::Anim;
using behave::At;
using behave::Frame;
using behave::Ground;
using behave::Sfx;
float Speed(const NmeRecord* e) { return e->actor.anim ? e->actor.anim->speed : 0.0f; }
// finished holds the animation's number plus one, so animation 4 is reported as 5.
bool Ended(const NmeRecord* e, int32_t anim) { return e->actor.anim && e->actor.anim->finished == (uint32_t)(anim + 1); }
// A record returned here has passed the role check, which included its col, anim, beh and stats;
// otherwise the result is null and the caller leaves that part out.
NmeRecord* Role(int32_t i) { return (ThreePartRoles() & (1u << i)) ? &gNmeArray[i] : nullptr; }
Vec3 SeatOf(const NmeRecord* big, int sphere) { return big->actor.col ? big->actor.col->spheres[sphere].centre : big->actor.position; }

void LoopFade(LoopSfx* l) {
    if (!l->buffer) return;
    // Called once a tick, this takes a base volume of 100 down to silence in twenty calls and then
    // stops the loop.
    l->baseVolume -= 5;
    if (l->baseVolume < 1) StopLoopSfx(l);
}

// A slam on it, or a bowling ball running into it faster than 7.
bool CrabStruck(const NmeRecord* e) {
    if (e->flags & kNmeTouched) return true;
    if (!(e->actor.flags & kBallTouched) || gBallKind != kBallBowling) return false;
    const Vec3& v = gBall.velocity;
    return VecLength(v) > 7.0f;
}

void Wake(NmeRecord* e) {
    Actor* a = &e->actor;
    // The ripple is placed 55 units behind it, turned by its yaw.
    const Vec3 back = {0.0f, 0.0f, -55.0f};
    Vec3 turned;
    VecRotateY(&turned, &back, a->angles.y);
    const Vec3 wake = {a->position.x + turned.x, a->position.y, a->position.z + turned.z};
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    SpawnRipple(&wake, &a->velocity, -7.5f, 5.0f, &up);
    // Spray comes every tenth frame, and every third as well while it spins: frame 12 sprays only
    // during a spin.
    if (gFrameCount % 10 != 0 && !(a->angularVelocity.y != 0.0f && gFrameCount % 3 == 0)) return;
    const Vec3 at = {wake.x, wake.y - 15.0f, wake.z};
    const Vec3 v = {(float)Random(5) - 2.0f, (float)Random(9) + 4.0f, (float)Random(5) - 2.0f};
    Effect* fx = EffectSpawn(3, &at, &v, nullptr, nullptr);
    if (Random(10) < 5 && fx) fx->sprite.flags |= 2;
}

void Spit(NmeRecord* e) {
    const float f = Frame(e);
    // Only frames 135 to 146 of animation 12 spit; at any other time the spitting sound is faded
    // out.
    if (Anim(e) != 12 || f < 135.0f || f > 146.0f) {
        LoopFade(&e->loopA);
        return;
    }
    if (!e->loopA.buffer) StartLoopSfx(&e->loopA, 12, 100, &e->actor.position, 128);
    // New shots are linked at the head of the list: every one of the burst is made ready.
    const Projectile* before = gProjectileList.next;
    if (!FireProjectiles(&e->actor, 13, 0)) return;
    // Walking from the new head to the remembered one visits just this burst. The test against the
    // list itself stops the walk at its end.
    for (Projectile* shot = gProjectileList.next; shot && shot != before && shot != &gProjectileList; shot = shot->next) {
        shot->trail[0].totalLife = shot->trail[0].lifeLeft = 11;
        shot->body.flags |= kHitsActors;
        if (!shot->body.col) ActorAddComponents(&shot->body, kCompCol);
        if (shot->body.col) shot->body.col->spheres[0].radius = shot->body.col->spheres[0].targetRadius = gProjectileTypes[13].radius;
    }
}

void Stomp(NmeRecord* e) {
    Actor* a = &e->actor;
    // Only the tick of landing counts, so one leap gives one stomp.
    if (Anim(e) != 8 || !Ground(e) || e->wasOnGround) return;
    Sfx(e, 13, 255);
    SpawnFootprint(&a->position, 21, -a->radius / 1.1f, -0.7f);
    CameraShakeAt(&a->position, 5, 5000.0f, 2500.0f, 1, 3);
    float angle = (float)Random(6);
    // Five puffs a fifth of a turn apart (1.2566 radians) from a random start. Each begins 25
    // units out and moves outward at 5.
    for (int i = 0; i < 5; i++, angle += 1.2566371f) {
        const Vec3 offset = {25.0f, -20.0f, 0.0f};
        Vec3 turned;
        VecRotateY(&turned, &offset, angle);
        const Vec3 at = VecAdd(a->position, turned);
        const Vec3 v = {turned.x * 0.2f, 0.0f, turned.z * 0.2f};
        if (Effect* fx = EffectSpawn(0, &at, &v, nullptr, nullptr)) {
            fx->sprite.width = (uint16_t)(fx->sprite.width * 2);
            fx->sprite.height = (uint16_t)(fx->sprite.height * 2);
            fx->sprite.anim.sizeStart = (uint16_t)(fx->sprite.anim.sizeStart * 2);
            fx->sprite.anim.sizeEnd = (uint16_t)(fx->sprite.anim.sizeEnd * 2);
            if (i & 1) fx->sprite.flags |= 2;
        }
    }
}

// The riders are thrown off: the crab and the spitter are set free.
void ThrowOffRiders() {
    if (NmeRecord* crab = Role(1)) {
        NMESetInstruction(crab, 1, 1);
        // State 0 means riding, so 1 stops the think routines from placing the rider on its seat.
        crab->state = 1;
        crab->actor.flags |= kPhysics | kHitsScenery | kShadow;
        crab->flying = 0;
    }
    if (NmeRecord* spitter = Role(2)) {
        NMESetInstruction(spitter, 1, 1);
        spitter->state = 1;
        spitter->actor.flags |= kHitsScenery | kShadow;
        spitter->coolDown = 150;
    }
}

void BallHit(NmeRecord* e) {
    Actor* a = &e->actor;
    // A ball in the hand does no damage unless pickUpBlock is nonzero.
    const bool held = HandHoldingBall() && gPlayerBlock.pickUpBlock == 0;
    // wait stays nonzero from one hit until the spin has died down, so a single contact cannot
    // cost several health points.
    if (!(a->flags & kBallTouched) || e->wait != 0 || (gBall.col && gBall.col->onGround) || gHandInvulnerable != 0 || held) return;
    Sfx(e, 117, 100, 70);
    if (a->stats && a->stats->health > 0) a->stats->health--;
    // The hit that brings health down to exactly 2 sends it out of the arena; the others only make
    // it spin.
    if (a->stats && a->stats->health == 2) {
        // Physics and collisions go off so that nothing stops it on its way out. Ball and creature
        // are pushed in opposite directions.
        a->flags &= ~(kPhysics | kHitsActors | kHitsScenery);
        Vec3 dir = {gBall.position.x - a->position.x, 0.0f, gBall.position.z - a->position.z};
        VecNormalizeXZ(&dir);
        gBall.position.x += 2.0f * dir.x, gBall.position.z += 2.0f * dir.z;
        gBall.velocity.x += 2.0f * dir.x, gBall.velocity.z += 2.0f * dir.z;
        a->velocity.x -= 15.0f * dir.x, a->velocity.z -= 15.0f * dir.z;
        if (a->beh) a->beh->airDamp = 1.0f, a->beh->maxTurn = 0.45f;
        a->groundDrag = 1.0f;
        e->state = 2;
        // State 2 keeps the think routine from clearing wait, so no more hits are taken on the way
        // out.
        e->wait = e->coolDown = 10000;
        ThrowOffRiders();
    } else {
        e->wait = 10000;
        // The direction of the spin depends on whether the frame is odd or even. Auto-turn is off
        // meanwhile so that it does not work against the spin, and the think routine restores it.
        a->angularVelocity.y = (gFrameCount & 1) ? 0.6f : -0.6f;
        if (a->beh) a->beh->turnMode[1] = 0;
    }
    e->statsCounter = 20;
}

void SpinAway(NmeRecord* e) {
    Actor* a = &e->actor;
    a->angles.y = WrapAngle(a->angles.y + 0.45f);
    // The target follows the yaw, or the creature would try to turn back against its spin.
    a->targetAngles.y = a->angles.y;
    a->velocity.y = 0.0f;
    // It is killed only once it is more than 470 from the centre; the shared behaviour row gets
    // new damping and turning values first.
    if (VecLengthXZ(a->position) <= 470.0f) return;
    Sfx(e, 13, 255);
    CameraShakeStart(6, 1000, 500, 1, 2);
    if (a->beh) a->beh->airDamp = 0.9f, a->beh->maxTurn = 0.07f;
    NmeKill(e);
}

void CameraHint(const NmeRecord* e) {
    Vec3 dir = {gHand.position.x - e->actor.position.x, 0.0f, gHand.position.z - e->actor.position.z};
    // The eye goes beyond the hand on the line from the crab, so both are in view. With the crab
    // at the origin, the hand at x 100 and a distance of 200, it is wanted at x 300, 70 above the
    // hand. An eye 500 or more from the centre is not asked for.
    VecNormalizeXZ(&dir);
    const float d = (float)gCameraDistance;
    const Vec3 p = {gHand.position.x + dir.x * d, gHand.position.y + 70.0f, gHand.position.z + dir.z * d};
    if (VecLengthXZ(p) >= 500.0f) return;
    gCameraWantedEye = p;
    gCameraWantedEyeOn = 1;
}

void CrabFlip(NmeRecord* e) {
    Actor* a = &e->actor;
    // Only a crab in animation 15, struck with the hand outside a bubble, is turned over;
    // otherwise the hand just lands.
    if (!HandInsideBubble() && Anim(e) == 15) {
        // Any state of 10 or more means lying on its back, and this one is counted down from 250.
        e->state = 250;
        SetHandState(HS_SLAM_LAND);
        a->targetAngles.z = kPiF;
        a->targetAngles.x = 0.4f;
        a->velocity.y = 10.0f;
        // The larger sphere is taken back by the same 6 when the crab rights itself, so the two
        // amounts must match.
        if (a->col) a->col->spheres[0].targetRadius += 6.0f;
        gHand.velocity.x *= 2.0f, gHand.velocity.z *= 2.0f;
        gHand.flags |= kUnclamped | 0x2000;
        gHand.groundDrag = gHandGroundDrag;
    } else {
        SetHandState(HS_SLAM_LAND);
    }
}

float MaxSpeed(const Actor* a) { return a->beh ? a->beh->runSpeed : 0.0f; }

void CrabWalk(NmeRecord* e) {
    Actor* a = &e->actor;
    const float dx = gBall.position.x - a->position.x, dz = gBall.position.z - a->position.z;
    float heading;
    if (VecDistXZ(&gHand.position, &a->position) < 100.0f && ActorFacesActor(a, &gHand, 1.0f)) {
        heading = atan2f(gHand.position.x - a->position.x, gHand.position.z - a->position.z);
    } else {
        const float h = sqrtf(dx * dx + dz * dz), toBall = atan2f(dx, dz);
        // The crab moves a quarter turn away from its heading, so the heading picks the course:
        // beyond 200 it goes straight to the ball (270 + 90 degrees), from 100 to 200 it faces the
        // ball and circles it, and under 100 it backs away (90 + 90).
        heading = h > 200.0f ? toBall + 3.0f * kPiF / 2.0f : h >= 100.0f ? toBall : toBall + kPiF / 2.0f;
    }
    heading = WrapAngle(heading);
    a->targetAngles.y = heading;
    const float accel = a->beh ? a->beh->accel : 0.0f;
    a->velocity.x += sinf(heading + kPiF / 2.0f) * accel;
    a->velocity.z += cosf(heading + kPiF / 2.0f) * accel;
}

void ClawThrow(NmeRecord* e) {
    Actor* a = &e->actor;
    const float f = Frame(e), speed = Speed(e);
    if (f < 377.0f + speed) {
        // The pitch follows the ball until just after the throw, and the quaternion is rebuilt
        // from the new angles. The upright routine zeroes the pitch each tick before this runs.
        a->angles.x = WrapAngle(atan2f(a->position.y - gBall.position.y, VecDistXZ(&a->position, &gBall.position)) - 0.12f);
        const float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
        EulerToQuat(&a->rotation, angles);
    }
    if (f >= 358.0f && f <= 361.0f) a->velocity.y = 0.0f;
    // The window is one animation step wide, so the claw leaves once; the cooldown guards against
    // a second throw.
    if (e->coolDown == 0 && f >= 358.0f && f < 358.0f + speed) {
        FireProjectiles(a, 14, 0);
        e->coolDown = 10;
    }
}

void CrabUpright(NmeRecord* e) {
    Actor* a = &e->actor;
    a->angles.x = 0.0f;
    if (CrabStruck(e)) {
        CrabFlip(e);
        // The speed limit comes last on both paths, after whatever the walk or the flip did to the
        // velocity.
        ClampActorHorizSpeed(a, MaxSpeed(a));
        return;
    }
    if (e->attackFrames != 0) {
        a->velocity.x *= 0.7f, a->velocity.z *= 0.7f;
    } else if (Ground(e) && Anim(e) == 15 && gBallState != kBallPopped) {
        CrabWalk(e);
    }
    if (Anim(e) == 7) ClawThrow(e);
    ClampActorHorizSpeed(a, MaxSpeed(a));
}

void CrabOnItsBack(NmeRecord* e) {
    Actor* a = &e->actor;
    // It rolls towards its target at four times the usual turning rate, and the last step is cut
    // to land on it exactly.
    const float step = 4.0f * (a->beh ? a->beh->maxTurn : 0.0f);
    const float diff = a->targetAngles.z - a->angles.z;
    a->angles.z += diff > step ? step : diff < -step ? -step : diff;
    e->coolDown = 2;
    // The mode it had when struck decides: above 30 it dies.
    const bool killed = e->state > 30 && CrabStruck(e);
    // Counted after the test above, so a blow at state 31 still kills. Unharmed, it starts to rise
    // at 30, after 220 ticks, and is upright again 21 ticks later.
    e->state--;
    if (killed) {
        NmeKill(e);
        gCameraHeight = 300;
        // State 2 starts the spitter's leaps, and with both counters at 0 its first attack begins
        // without a wait.
        if (NmeRecord* spitter = Role(2)) {
            NMESetInstruction(spitter, 0, 1);
            spitter->state = 2;
            spitter->attackFrames = 0;
            spitter->coolDown = 0;
        }
        return;
    }
    if (e->state > 30) return;
    a->targetAngles.z = a->targetAngles.x = 0.0f;
    if (e->state == 30) {
        a->velocity.y = 10.0f;
        if (a->col) a->col->spheres[0].targetRadius -= 6.0f;
    }
    if (e->state == 9) e->state = 1;
}

void SpitterShot(NmeRecord* e) {
    // A negative type means enough bubbles are about: no shot is fired, but the animation still
    // goes on.
    const int16_t type = SpitterBubbleType(gProjectileCountA, gProjectileCountB);
    if (type >= 0) FireProjectiles(&e->actor, type, 0);
    PlayAnim(&e->actor, 15, 1, 1, 0.0f);
}

void SpitterLeaps(NmeRecord* e) {
    Actor* a = &e->actor;
    if (a->beh) a->beh->accel = 1.0f, a->beh->maxTurn = 0.1f;
    if (e->attackFrames != 0 && !(a->flags & kUnclamped)) {
        const Vec3 ring = {0.0f, 0.0f, 70.0f};
        Vec3 turned;
        // While it climbs, it aims for a point 70 from the hand that circles it, once in about 94
        // attackFrames.
        VecRotateY(&turned, &ring, (float)e->attackFrames / 15.0f);
        const Vec3 point = VecAdd(gHand.position, turned);
        NmeTurnTowards(e, &point, 0.0f, 0x2001);
        a->velocity.y += 0.05f;
        // From 250 above the hand, with more than 100 of clear drop below, it becomes dangerous
        // and hangs for a cooldown of 25 before falling.
        if (a->position.y - gHand.position.y >= 250.0f && a->shad && a->shad->drop > 100.0f) {
            a->flags |= kUnclamped | kDamagesBall | kDeadly;
            e->coolDown = 25;
        }
        return;
    }
    if (e->attackFrames != 0) {
        // Contact is tested first, so touching something ends the attack even while it hangs. The
        // cooldown of 2000 is only a placeholder that the end of animation 10 cuts short.
        if (a->col && a->col->contactFlags != 0) {
            Sfx(e, 13, 255);
            PlayAnim(a, 4, 0, 0, 0.0f);
            SpawnFootprint(&a->position, 30, -a->radius / 1.1f, -0.7f);
            CameraShakeAt(&a->position, 5, 5000.0f, 2500.0f, 1, 3);
            e->coolDown = 2000;
            e->attackFrames = 0;
            // It can be hurt only between this landing and the start of its next attack.
            e->flags |= kNmeVulnerable;
            a->flags &= ~(kUnclamped | kDamagesBall | kDeadly);
        } else if (e->coolDown != 0) {
            a->targetAngles.z = 0.0f;
            a->velocity = VecScale(a->velocity, 0.8f);
        } else {
            if (Anim(e) != 0 && a->anim->queueCount == 0) {
                a->anim->loop = 0;
                PlayAnim(a, 0, 0, 1, 0.0f);
            }
            if (Anim(e) == 0) {
                // The fall gains speed only once animation 0 is playing; until then it waits for
                // the current one to end.
                a->velocity.y -= 2.0f;
                a->velocity.x *= 0.8f, a->velocity.z *= 0.8f;
            }
        }
        return;
    }
    if (Anim(e) == 4) a->velocity = {0.0f, 0.0f, 0.0f};
    if (Anim(e) == 10) a->velocity.y *= 0.7f;
    if (Ended(e, 4)) {
        PlayAnim(a, 10, 0, 0, 0.0f);
        PlayAnim(a, 15, 1, 1, 0.0f);
        a->velocity.y = 12.0f;
    }
    // Animation 4 leads to 10, and the end of 10 clears the cooldown, so the next attack starts on
    // this same tick.
    if (Ended(e, 10)) e->coolDown = 0;
    if (e->coolDown == 0) {
        e->attackFrames = 1;
        e->flags &= ~kNmeVulnerable;
    }
}

}  // namespace

void CheckThreePartRoles() {
    static const int32_t kTypes[3] = {kBig, kCrab, kSpitter};
    uint32_t filled = 0;
    for (int32_t i = 0; i < 3; i++) {
        if (i >= gNmeCount) continue;
        const Actor* a = &gNmeArray[i].actor;
        // A role needs its type and the parts its routine reads.
        if (a->type == kTypes[i] && a->col && a->anim && a->beh && a->stats) filled |= 1u << i;
    }
    if (filled != 7)
        DebugPrintf("three-part boss: enemies 0-2 are not types 35, 36 and 37 with their parts (roles %u of 7), what needs the others is left out\n",
                    filled);
    gRoles = {filled, gLevel, 1};
    // A stored 0 would leave the creature without auto-turn after its first spin, so 1 is used
    // instead.
    gBigAutoTurn = (filled & 1) && gNmeArray[0].actor.beh->turnMode[1] ? gNmeArray[0].actor.beh->turnMode[1] : 1;
}

int16_t SpitterBubbleType(int32_t big, int32_t small) {
    // With no big bubble about, the next is big (11). With one or two, a draw of 7 or more gives
    // another. In all other cases it is small (12) while fewer than five are out, or none: one big
    // and five small give 11 or -1.
    if (big == 0) return 11;
    if (big <= 2) return Random(10) >= 7 ? 11 : (small < 5 ? 12 : -1);
    return small < 5 ? 12 : -1;
}

uint32_t ThreePartRoles() {
    if (!gRoles.checked || gRoles.level != gLevel) CheckThreePartRoles();
    return gRoles.filled;
}

void ThreePartBossLevel() {
    // Checking on frame 0 also covers a reload of the same level, which the comparison with gLevel
    // would not notice.
    if (gFrameCount == 0) CheckThreePartRoles();
}

void NmeType35Think(NmeRecord* e) {
    if (!Role(0) || e != &gNmeArray[0]) return;
    Actor* a = &e->actor;
    if (e->statsCounter > 0) e->statsCounter--;
    // Its touch is harmless only when it stands on the ground with its shadow close beneath; in
    // the air it is deadly.
    if (Ground(e) && a->shad && a->shad->drop <= a->radius + 4.0f) a->flags &= ~kDeadly;
    else a->flags |= kDeadly;
    if (Anim(e) == 15 && At(e, 33.0f)) Sfx(e, 14, 100);
    if (Anim(e) == 15 && At(e, 43.0f)) Sfx(e, 15, 100);
    if (a->stats->surfaced) Wake(e);
    // Once the spin falls below 0.05 the creature can be hit again and turns by itself. Leaving
    // the arena is excepted, as its wait must last.
    if (e->state != 2 && fabsf(a->angularVelocity.y) < 0.05f) {
        e->wait = 0;
        a->beh->turnMode[1] = gBigAutoTurn;
        a->angularVelocity.y = 0.0f;
    }
    Spit(e);
    Stomp(e);
    BallHit(e);
    // Run after the ball test, so the spin out begins on the tick of the hit.
    if (e->state == 2) SpinAway(e);
}

void NmeType36Think(NmeRecord* e) {
    if (!Role(1) || e != &gNmeArray[1]) return;
    Actor* a = &e->actor;
    CameraHint(e);
    if (e->state == 0) {
        NmeRecord* big = Role(0);
        if (!big) return;
        // The big creature's speed is borrowed only for the step sounds. It is then set to 0 and
        // the frame copied, so the rider keeps in step with its mount.
        a->anim->speed = big->actor.anim->speed;
        for (float f : {14.0f, 31.0f, 41.0f, 48.0f, 58.0f, 68.0f, 80.0f, 90.0f, 100.0f})
            if (At(e, f)) Sfx(e, 16, 100);
        a->position = SeatOf(big, 1);
        a->angles.y = a->targetAngles.y = big->actor.angles.y;
        a->anim->speed = 0.0f;
        a->anim->frame = big->actor.anim->frame;
        return;
    }
    if (Anim(e) == 15)
        for (float f : {283.0f, 298.0f, 311.0f, 326.0f})
            if (At(e, f)) Sfx(e, 16, 100);
    // States 1 to 9 are upright; from 10 up it is on its back.
    if (e->state < 10) CrabUpright(e);
    else CrabOnItsBack(e);
}

void NmeType37Think(NmeRecord* e) {
    if (!Role(2) || e != &gNmeArray[2]) return;
    Actor* a = &e->actor;
    if (e->state == 0) {
        NmeRecord* big = Role(0);
        if (!big) return;
        const Vec3 seat = SeatOf(big, 2);
        a->position = {seat.x, seat.y - 8.0f, seat.z};
        a->angles.y = a->targetAngles.y = big->actor.angles.y;
        a->anim->speed = big->actor.anim->speed;
        a->anim->frame = big->actor.anim->frame;
        // While riding, its shot is timed by the big creature's animation, not its own.
        if (AnimAtFrame(137.0f, &big->actor)) FireProjectiles(a, 12, 0);
        return;
    }
    const float r = VecLengthXZ(a->position);
    // Once off its mount it is held within 450 of the centre: x 600, z 0 becomes x 450.
    if (r > 450.0f) a->position.x *= 450.0f / r, a->position.z *= 450.0f / r;
    if (Anim(e) == 15 && At(e, 179.0f)) Sfx(e, 17, 100);
    if (Ended(e, 12)) SpitterShot(e);
    if (e->state == 1) {
        a->beh->accel = a->beh->maxTurn = 0.05f;
        // It shoots only when the hand is in front of it. Animation 12 is queued here, and the
        // bubble leaves when that animation ends.
        if (e->coolDown == 0 && ActorFacesActor(a, &gHand, 0.4f)) {
            e->wait = 30;
            e->coolDown = 150;
            a->anim->loop = 0;
            ClearAnimQueue(a);
            PlayAnim(a, 12, 0, 1, 0.0f);
            PlayAnim(a, 3, 0, 1, 0.0f);
        }
    } else if (e->state >= 2) {
        SpitterLeaps(e);
    }
}
