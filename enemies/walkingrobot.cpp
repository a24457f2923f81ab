// The walking robot boss: its feet and socket carried along, the thuds of its steps, the crush
// under a descending foot, the walk-in, the circle with its stops to fire and back away, and the
// ball drawn into the socket that ends the level.
#include "enemies/walkingrobot.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/transitions.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/nmebehave.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/collisiontri.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Drives one giant walking enemy and the foot and socket platforms it carries. Each tick
// NmeType38Think looks at the end of the fight first: WinReached leads to Beat, which sets
// gWalkingRobotBeaten, and from then on DrawBallIn is all that runs. Otherwise the feet are
// carried along, size and speed are taken from the body sphere, whatever a foot presses is
// crushed, the camera is aimed, and the robot either walks in (index 0) or follows Walk.
// WalkingRobotLevel has to run on tick 0 to reset the foot heights. Platforms are found by tag at
// each use, and a missing one is skipped.
uint8_t gRobotChargeStopping = 0;

namespace {

constexpr float kPiF = (float)kPi;
constexpr int32_t kWalkAnim = 15;
constexpr int32_t kStopAnim = 10;
constexpr int32_t kFireAnim = 11;
constexpr int16_t kBombType = 15;
constexpr uint32_t kBallCollides = kActHitsActors | kActHitsWorld;
constexpr uint32_t kActorCollision = kActHitsActors;

// Each foot's height above its rest the tick before, for the thud and the lift.
float gFootLastHeight[2];

using behave::AnimDefaultSpeed;
int32_t Anim(const Actor* a) { return a->anim ? a->anim->current : -1; }
// Callers compare the result with an animation's number plus one, which leaves 0 to mean that none
// has ended.
uint32_t Ended(const Actor* a) { return a->anim ? AnimEnded(a->anim) : 0u; }
float Speed(const Actor* a) { return a->anim ? a->anim->speed : 0.0f; }
float Scale(const Actor* a) { return a->scale.y; }

// A foot's or the socket's half-height: the largest vertical extent of its collision corners.
float HalfHeight(const Platform* p) { return p->halfExtents.y; }

Platform* Foot(int i) { return FindPlatform(kRobotFootTags[i]); }

// A point carried on the robot: the sphere's offset in the robot's own frame, moved by a step
// in that frame, turned back.
Vec3 Carried(const Actor* a, int sphere, const Vec3& step) {
    // Without collision data the offset stays zero, so the result is the robot's position plus the
    // turned step.
    Vec3 off = {0.0f, 0.0f, 0.0f};
    if (a->col) {
        const Vec3& c = a->col->spheres[sphere].centre;
        off = VecSub(c, a->position);
    }
    Vec3 own;
    // Turning by the negative yaw brings the offset into the robot's own frame, where the step's x
    // and z keep their meaning whichever way it faces.
    VecRotateY(&own, &off, -a->angles.y);
    own = VecAdd(own, step);
    Vec3 back;
    VecRotateY(&back, &own, a->angles.y);
    return VecAdd(a->position, back);
}

void StopAll(Actor* a) {
    for (int i = 0; i < 2; i++)
        if (Platform* f = Foot(i)) f->actor.velocity = {0.0f, 0.0f, 0.0f};
    if (Platform* s = FindPlatform(kRobotSocketTag)) s->actor.velocity = {0.0f, 0.0f, 0.0f};
    a->velocity = {0.0f, 0.0f, 0.0f};
}

// Beaten: the ball is drawn into the socket, and there the level ends.
void DrawBallIn(Actor* a) {
    // Repeated on each beaten tick, so neither the robot nor its platforms drift while the ball
    // travels.
    StopAll(a);
    Platform* socket = FindPlatform(kRobotSocketTag);
    // gHandTransitionsFrozen doubles as a latch: the arrival below sets it, so the victory sound
    // and the exit hook don't run again while it is nonzero.
    if (gHandTransitionsFrozen != 0 || !socket) return;
    Vec3 d = {socket->actor.position.x - gBall.position.x, socket->actor.position.y - gBall.position.y,
              socket->actor.position.z - gBall.position.z};
    const float dist = VecLength(d);
    if (dist <= gBall.radius) {
        gHandTransitionsFrozen = 10000;
        PlaySfxAt((int16_t)(269 + Random(4)), &gHand.position, 100, 128);
        LockPlayerControl(10000);
        gHandStateHold = 10000;
        SetHandState(HS_VICTORY);
        gHand.targetAngles.y = WrapAngle(gCameraYaw + kPiF);  // it turns to the camera
        gBall.flags &= ~kBallCollides;
        if (gLevelExitHook) gLevelExitHook(socket, TR_NEXT_LEVEL);
        return;
    }
    // The ball moves 5 units a tick. With a radius of 9 and 45 units to go it takes eight steps,
    // to a distance of 5, and the ninth tick ends the level.
    VecNormalize(&d);
    gBall.position = {gBall.position.x + 5.0f * d.x, gBall.position.y + 5.0f * d.y, gBall.position.z + 5.0f * d.z};
}

// The hand must hold the ball within 50 units of the socket while foot 1's underside is less than
// 10 above height 0. This runs before CarryFeet, so it sees the platforms where the last tick left
// them.
bool WinReached() {
    Platform* foot = Foot(1);
    Platform* socket = FindPlatform(kRobotSocketTag);
    if (!foot || !socket || !HandHoldingBall()) return false;
    if (foot->actor.position.y >= HalfHeight(foot) + 10.0f) return false;
    return VecDist(&gBall.position, &socket->actor.position) < 50.0f;
}

// Setting gWalkingRobotBeaten is what stops the walk: later ticks of NmeType38Think go straight to
// DrawBallIn.
void Beat(NmeRecord* e) {
    Actor* a = &e->actor;
    gWalkingRobotBeaten = 1;
    e->wait = e->coolDown = 30000;
    e->state = 1000;
    SetAnimSpeed(a, 0.0f);
    StopAll(a);
    LockPlayerControl(900);
    gHandStateHold = 900;
}

// The feet follow the robot's spheres; a foot that comes down thuds and shakes the camera.
// Returns true on a tick in which a foot landed.
bool CarryFeet(Actor* a) {
    // The steps are measured at full model scale and shrink with the robot: at scale 0.25, k is
    // 0.5 and the first foot's step is 85 and -25.
    const float k = Scale(a) / kRobotModelScale;
    const Vec3 steps[2] = {{170.0f * k, 0.0f, -50.0f * k}, {-170.0f * k, 0.0f, 50.0f * k}};
    bool landed = false;
    for (int i = 0; i < 2; i++) {
        Platform* f = Foot(i);
        if (!f) continue;
        Actor& fa = f->actor;
        // Foot 0 follows sphere 1 and foot 1 sphere 2, because sphere 0 is the body whose radius
        // sets the robot's size.
        fa.position = Carried(a, i + 1, steps[i]);
        if (f->spin) f->spin->angles = a->angles;
        // PressedUnderFoot reads this velocity: a negative y is how it knows that the foot is
        // coming down.
        fa.velocity = VecSub(fa.position, fa.prevPosition);
        fa.scale = a->scale;
        const float above = fa.position.y - HalfHeight(f);
        const float before = gFootLastHeight[i];
        // Stored before the early continue, so the first audible tick compares with a fresh height
        // and not a stale one.
        gFootLastHeight[i] = above;
        if (gFrameCount <= 10 || Speed(a) == 0.0f) continue;
        // Only the crossing counts: going from 3 to -1 thuds once, and staying at -1 on the next
        // tick is silent.
        if (above <= 0.0f && before > 0.0f) {
            PlaySfxAt(98, &fa.position, 255, 128);
            CameraShakeAt(&fa.position, 10, 1000.0f, 500.0f, 1, 14);
            landed = true;
        } else if (above >= 0.0f && before < 0.0f) {
            PlaySfxAt(121, &fa.position, 255, 60);
        }
    }
    return landed;
}

// A contact triangle whose normal points down is an underside, so standing on top of a foot does
// not count as being crushed.
bool FacesDown(const ActCol* c) {
    for (int i = 0; i < kMaxContacts; i++)
        if (c->contactTriangle[i] && c->contactTriangle[i]->normal.y < 0.0f) return true;
    return false;
}
bool PressedUnderFoot(const Actor* who) {
    const ActCol* c = who->col;
    return c && c->platformNow && c->platformNow->actor.velocity.y < 0.0f && FacesDown(c);
}

void Crush() {
    if (PressedUnderFoot(&gHand)) {
        KnockOutHand(3);
        // With gravity, world collision and the contacts gone, the foot and the floor no longer
        // push the hand about after the knock-out.
        gHand.flags &= ~(kActGravity | kActHitsWorld);
        for (int i = 0; i < kMaxContacts; i++) gHand.col->contactTriangle[i] = nullptr;
        gHand.velocity = {0.0f, 0.0f, 0.0f};
    }
    if (PressedUnderFoot(&gBall)) PopBall();
    // This goes by the invulnerability counter and not by this tick's press, so the hand is kept
    // at height 5 or more, and still, for as long as the counter is nonzero.
    if (gHandInvulnerable != 0) {
        if (gHand.position.y < 5.0f) gHand.position.y = 5.0f;
        gHand.flags &= ~(kActGravity | kActHitsWorld);
        gHand.velocity = {0.0f, 0.0f, 0.0f};
    }
}

void Camera(const Actor* a) {
    if (VecDistXZ(&gHand.position, &a->position) > 200.0f) {
        Projectile* first = gProjectileList.next;
        // The list is a ring through its own head, so a next that points back at the head means
        // there are no projectiles. The camera then faces the robot.
        const bool any = first && first != &gProjectileList;
        CameraFaceTowardPoint(any ? &first->body.position : &a->position);
        gCameraHeight = 20;
    } else {
        gCameraHeight = 0;
    }
}

void Head(NmeRecord* e, const Vec3& at, float radius, uint32_t flags) {
    Vec3 p = at;
    NmeTurnTowards(e, &p, radius, flags);
}

// The walk after the walk-in: the circle, the stop to fire, backing away, halting, returning.
void Walk(NmeRecord* e, bool footLanded) {
    // The state picks the phase: 0 circles and fires, above 0 counts down the retreat and then the
    // halt, and below 0 returns to the spot it fired from.
    Actor* a = &e->actor;
    const float walk = AnimDefaultSpeed(a, kWalkAnim);
    if (e->state == 0) {
        SetAnimSpeed(a, walk);
        a->flags &= ~kActorCollision;
        // Comes up on ticks 550, 1350, 2150 and so on. If the robot is in another state on that
        // tick, the stop is passed over until the next period.
        if ((int32_t)(gFrameCount % (uint32_t)kRobotFireStopPeriod) == kRobotFireStopPhase && a->anim) {
            a->anim->loop = 0;
            PlayAnim(a, kStopAnim, 0, 1, 0.0f);
        }
        const float runSpeed = a->beh ? a->beh->runSpeed : 0.0f;
        const Vec3 rim = {0.0f, 0.0f, 1000.0f};
        Vec3 point;
        // angleA counts ticks and is no angle itself. At run speed 3.4 the aim point turns 0.0034
        // radians a tick, which on a rim of 1000 is 3.4 units, the robot's own pace.
        VecRotateY(&point, &rim, runSpeed * e->angleA / 1000.0f);
        point.z += 1600.0f;
        e->angleA += 1.0f;
        if (Anim(a) == kWalkAnim) Head(e, point, 0.0f, 1);
        if (AnimAtFrame(43.0f, a)) PlaySfxAt(119, &a->position, 255, 0);
        if (Ended(a) == (uint32_t)kStopAnim + 1) {
            PlayAnim(a, kFireAnim, 0, 0, 0.0f);
            FireProjectiles(a, kBombType, 0);
            // Remembered so that the robot can come back here after backing away and take up the
            // circle again.
            e->target = a->position;
            PlaySfxAt(119, &a->position, 255, 0);
        } else if (Ended(a) == (uint32_t)kFireAnim + 1) {
            e->state = kRobotBackAwayTicks;
            PlayAnim(a, kWalkAnim, 1, 0, -2.0f * walk);
        }
    } else if (e->state > 0) {
        if (!gRobotChargeStopping) {
            const Vec3 behind = {0.0f, 0.0f, -1000.0f};
            Vec3 turned;
            VecRotateY(&turned, &behind, a->angles.y);
            Head(e, VecAdd(a->position, turned), 0.0f, 0x1002);
            // Doubled to go with the walk animation, which was started at minus twice its default
            // speed.
            a->velocity = VecScale(a->velocity, 2.0f);
            // The state is refilled with the halt's ticks as soon as it reaches 0, so the circling
            // branch never sees that 0.
            if (--e->state == 0) {
                gRobotChargeStopping = 1;
                e->state = kRobotHaltTicks;
            }
        } else {
            // The halt's countdown waits for a foot to land, so the robot does not freeze with a
            // leg in the air. Its 180 ticks run only at animation speed 0.
            if (footLanded) SetAnimSpeed(a, 0.0f);
            if (Speed(a) == 0.0f && --e->state == 0) {
                SetAnimSpeed(a, walk);
                e->state = -1;
                gRobotChargeStopping = 0;
            }
        }
    } else {
        if (NmeTurnTowards(e, &e->target, 10.0f, 1)) e->state = 0;
    }
}

}  // namespace

void WalkingRobotLevel() {
    if (gFrameCount != 0) return;
    // These heights outlive a level, so an old value could sound a false thud or lift in the new
    // one.
    gFootLastHeight[0] = gFootLastHeight[1] = 0.0f;
    bool robot = false;
    for (int32_t i = 0; i < gNmeCount; i++) robot = robot || gNmeArray[i].actor.type == 38;
    if (!robot) DebugPrintf("walking robot: the level has no robot\n");
    for (int16_t tag : {kRobotFootTags[0], kRobotFootTags[1], kRobotSocketTag})
        if (!FindPlatform(tag)) DebugPrintf("walking robot: no platform %d, what it carries there is skipped\n", tag);
}

void NmeType38Think(NmeRecord* e) {
    if (!e) return;
    Actor* a = &e->actor;
    if (gWalkingRobotBeaten) {
        DrawBallIn(a);
        return;
    }
    if (WinReached()) {
        Beat(e);
        return;
    }
    const float k = Scale(a) / kRobotModelScale;
    // At scale 0.25 the volume is 50 and the pitch 178. At full scale the volume is capped at 70
    // and the pitch is 128.
    e->loopA.baseVolume = (int32_t)fminf(k * 100.0f, 70.0f);
    e->loopA.pitch = (uint16_t)(int32_t)((kRobotModelScale - Scale(a)) * 200.0f + 128.0f);
    // Must come before Crush, which needs the feet's new velocities. The scale it uses is still
    // that of the tick before.
    const bool footLanded = CarryFeet(a);
    if (gFrameCount == 1) {
        // Starts the body at a twentieth of its full radius, which the sizing below turns into a
        // scale of 0.025.
        if (a->col && a->beh) a->col->spheres[0].radius = a->col->spheres[0].targetRadius = a->beh->radius / 20.0f;
        gCameraEye.flags = 0;
        if (gCameraEye.col) gCameraEye.col->contactTriangle[0] = nullptr;
        e->angleA = 3.0f;
        e->state = 0;
        gRobotChargeStopping = 0;
    }
    // Its size follows its body sphere: it grows from small to its full height.
    if (a->col && a->beh && a->beh->radius > 0.0f) {
        // With the sphere at half the full radius, the scale is 0.25, the speed 1.7 and the height
        // 125.
        const float s = a->col->spheres[0].radius / a->beh->radius * kRobotModelScale;
        a->scale = {s, s, s};
        if (a->shad) a->shad->size = 0.8f * a->col->spheres[0].radius;
        a->beh->accel = a->beh->runSpeed = s * 3.4f / kRobotModelScale;
        a->position.y = s * 250.0f / kRobotModelScale;
    }
    a->velocity.y = 0.0f;
    e->flying = 0;
    Crush();
    Camera(a);
    if (Platform* socket = FindPlatform(kRobotSocketTag)) {
        // Hung on sphere 2 like foot 1, so it moves with the very foot whose height WinReached
        // tests.
        socket->actor.position = Carried(a, 2, {-310.0f, -180.0f, 0.0f});
        socket->actor.alpha = 0;
    }
    if (e->index == 0) {
        if (Ended(a) != 0) return;
        // The factor is 2 at tick 50, 1 at tick 75 and 0 at tick 100, then negative, which the
        // clamp and the test on accel turn into standing still. It does not build up, because the
        // sizing above normally writes both speeds afresh each tick.
        const float r = (100.0f - (float)gFrameCount) / 25.0f;
        SetAnimSpeed(a, fmaxf(r * AnimDefaultSpeed(a, kWalkAnim), 0.0f));
        if (a->beh) {
            a->beh->accel *= r;
            a->beh->runSpeed *= r;
            if (a->beh->accel > 0.0f) Head(e, {2000.0f, 0.0f, 2600.0f}, 0.0f, 2);
        }
        return;
    }
    Walk(e, footLanded);
}
