// The actors' physics step: squash and wobble, speed caps, integration with damping, collision
// and gravity with the slope pull, the rest hold, rolling, and the on-ground bookkeeping; the
// steering helpers; the motion and surface tables.
#include "player/movement.h"

#include <cmath>

#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/catapult.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/platcarry.h"
#include "player/playerblock.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/collisiontri.h"
#include "world/platforms.h"

namespace {

// ActBeh is filled by position, so these values depend on the order of its fields. The three zeros
// are the turn modes: IntegrateActor does not turn a ball toward target angles.
ActBeh BallRow(float mass, float accel, float cap, float run, float airDamp, float spinDamp, float bounce, float waterLine,
               float squashMax, float squashGain, float wobbleStop, float wobblePeriod, float wobbleDecay, uint32_t kindFlags,
               float radius) {
    return ActBeh{mass, accel, cap, run, 0.1f, 0.99f, airDamp, spinDamp, bounce, {0, 0, 0}, 0, 1.0f, waterLine,
                  squashMax, squashGain, wobbleStop, wobblePeriod, wobbleDecay, kindFlags, radius, 4.0f};
}

// The enemies' rows: a walker that turns its yaw halfway each tick, with the values that tell
// the types apart laid over it.
ActBeh EnemyRow(int type) {
    ActBeh r{20.0f, 0.5f, 20.0f, 10.0f, 0.1f, 0.8f, 0.9f, 0.9f, 0.2f, {0, 1, 0}, 0, 0.2f, 2.5f,
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0u, 20.0f, 4.0f};
    // Only the values named in a case are replaced; a type without a case keeps the whole walker
    // row.
    switch (type) {
        case 7:
            r.mass = 100.0f, r.airDamp = 0.6f, r.bounce = 0.1f, r.maxTurn = 0.08f;
            r.turnMode[0] = r.turnMode[1] = r.turnMode[2] = 1;
            r.squashMax = 0.3f, r.squashGain = 3.0f, r.wobbleStop = 0.01f, r.wobblePeriod = -30.0f, r.wobbleDecay = 0.95f;
            break;
        case 13: case 17: case 22: r.mass = 10000.0f; break;
        case 12: r.mass = 999999.0f; break;
        // An air damping of -3 makes IntegrateActor's factor for free flight 1 - 4 / 4 = 0, so the
        // velocity is used for one tick and then wiped. The -1 of type 55 gives 0.5 in the same
        // way.
        case 31: r.mass = 999999.0f, r.airDamp = -3.0f; break;
        case 38: r.airDamp = -3.0f; break;
        case 55: r.airDamp = -1.0f, r.maxTurn = 2.0f; break;
        default: break;
    }
    // Enemies meet the world and the other actors; walkers fall, the bobbing fliers do not.
    switch (type) {
        // The big creature's riders sit on it without falling; the crab is given its fall when thrown off.
        case 7: case 18: case 22: case 24: case 25: case 28: case 36: case 37: case 39: case 44: case 51: case 53: r.kindFlags = 0x18u; break;
        default: r.kindFlags = 0x19u; break;
    }
    return r;
}

struct TableInit {
    TableInit() {
        gActBehTable[0] = BallRow(10, 0.5f, 26, 13, 0.94f, 0.95f, 0.8f, 1.5f, 0.4f, 0.9f, 0.1f, 10, 0.88f, 0x0060493D, 9);
        // A squash gain of 0 makes the ball rigid, as SquashActor multiplies an ordinary blow by
        // it. Rows 3 and 6 do the same.
        gActBehTable[1] = BallRow(14, 0.26455f, 26, 13, 0.97f, 0.97f, -1, 1, 0, 0, 0, 0, 0, 0x0040493D, 14);
        gActBehTable[2] = BallRow(7, 0.75f, 26, 13, 0.9f, 0.95f, 0.99f, 1.2f, 0.45f, 1.2f, 0.12f, 8, 0.88f, 0x0060493D, 6);
        gActBehTable[3] = BallRow(10, 0.5f, 36.4f, 18.2f, 0.95f, 0.95f, 0.6f, 1, 0, 0, 0, 0, 0, 0x00404D3D, 6);
        gActBehTable[4] = BallRow(3, 0.5f, 26, 13, 0.7f, 0.9f, 0.7f, 1.4f, 0.3f, 0.7f, 0.01f, -30, 0.9f, 0x0060497D, 25);
        gActBehTable[5] = BallRow(12, 0.5f, 26, 13, 0.94f, 0.9f, 0.6f, 1, 0.1f, 0.7f, 0.01f, 10, 0.88f, 0x0060493D, 9);
        gActBehTable[6] = BallRow(9, 0.5f, 36.4f, 18.2f, 0.94f, 0.95f, 0.6f, 1.5f, 0, 0, 0, 0, 0, 0x0060493D, 9);
        // The enemy type is itself the row number, so enemy types below kBallRows would land on
        // ball rows.
        for (int t = kBallRows; t < kActBehRows; t++) gActBehTable[t] = EnemyRow(t);
    }
};

constexpr int16_t kHandSliding = 35;
// UpdateActor lifts anything lower back to this height, which is also where VanishBall parks the
// ball.
constexpr float kFloor = -10000.0f;

bool NoLimit(const Actor* a) { return (a->flags & kActNoLimit) != 0; }
int16_t HandStateOf(const Actor* a) { return a->stats ? a->stats->handState : 0; }
bool IsHand(const Actor* a) { return a == &gHand; }

const float* FirstContactSurface(const Actor* a) {
    return a->col && a->col->contactTriangle[0] ? SurfaceRow(a->col->contactTriangle[0]) : nullptr;
}

// An amount of 0 means there is nothing to do. A negative counter eases the shape back to 1 by
// half the distance each tick, so 0.4 goes to 0.7 and then 0.85, and ends within 0.01; a counter
// of 0 or more plays a fading wave.
void SquashStep(Actor* a) {
    Act_Stats* s = a->stats;
    if (!s || s->squashAmount == 0.0f || !a->beh) return;
    const ActBeh* b = a->beh;
    if (s->wobbleCounter < 0) {
        s->squashAcross += (1.0f - s->squashAcross) * 0.5f;
        s->squashAlong += (1.0f - s->squashAlong) * 0.5f;
        if (fabsf(s->squashAcross - 1.0f) < 0.01f && fabsf(s->squashAlong - 1.0f) < 0.01f) {
            s->squashAmount = 0.0f;
            s->squashAcross = s->squashAlong = 1.0f;
        }
        return;
    }
    const float period = b->wobblePeriod;
    const float half = (float)(kPi / 2.0), sixth = (float)(kPi / 6.0);
    // The sign of the period only chooses where the wave starts; its size is the wave's period in
    // both cases.
    float w = period > 0.0f ? SinWave(period, 10.0f * s->wobbleCounter + period * half, 0)
                            : SinWave(-period, 10.0f * s->wobbleCounter - period * sixth, 0);
    s->squashAmount *= b->wobbleDecay;
    int16_t before = s->wobbleCounter++;
    // The first five ticks play however weak the wave is, after which it ends below wobbleStop.
    // For ball row 0, a squash of 0.4 fading by 0.88 drops under 0.1 on the 11th tick.
    if (before < 5 || s->squashAmount >= b->wobbleStop) {
        s->squashAcross = 1.0f + w * s->squashAmount;
        s->squashAlong = 1.0f - w * s->squashAmount;
    } else {
        s->squashAmount = 0.0f;
        s->squashAcross = s->squashAlong = 1.0f;
    }
}

// The cap on the actor's own measure: horizontal for most, 3-D for sticky and spent actors.
void CapSpeed(Actor* a) {
    // UpdateActor calls this before the move and again after collision and gravity, since both can
    // add speed. The horizontal cap leaves the falling speed alone.
    if (!a->beh || NoLimit(a)) return;
    bool threeD = (a->flags & kActSticky) || a->type == kActorSpent;
    if (threeD) ClampActorSpeed(a, a->beh->speedCap);
    else ClampActorHorizSpeed(a, a->beh->speedCap);
}

// Uses the same measure as CapSpeed, so for ordinary actors RestHold does not see vertical speed.
float MeasuredSpeed(const Actor* a) {
    bool threeD = (a->flags & kActSticky) || a->type == kActorSpent;
    return threeD ? VecLength(a->velocity) : VecLengthXZ(a->velocity);
}

void GrowSpheres(Actor* a) {
    ActCol* c = a->col;
    if (!c || !a->beh) return;
    const float step = a->beh->sphereStep;
    for (int k = 0; k < c->sphereCount && k < kColSpheres; k++) {
        ColSphere& s = c->spheres[k];
        if (s.radius == s.targetRadius) continue;
        // The radius covers a quarter of the remaining way, at most sphereStep. From 9 toward 25
        // with a step of 4 it goes to 13 and then 16. It closes in on the target gradually, so
        // tests for a finished change should allow a margin.
        float d = (s.targetRadius - s.radius) / 4.0f;
        if (d > step) d = step;
        if (d < -step) d = -step;
        s.radius += d;
    }
}

// Stops an actor from creeping on ground that can hold it. Speed is tested against the plain limit
// first, then against the limit the surface allows, and slopes too steep for the grip are left to
// slide.
void RestHold(Actor* a, float speed) {
    const ActBeh* b = a->beh;
    ActCol* c = a->col;
    if (!b || !c || !(a->flags & kActHitsWorld) || (IsHand(a) && HandStateOf(a) == kHandSliding)) return;
    if (speed >= 1.5f * b->restSpeed) return;
    CollisionTriangle* t = c->contactTriangle[0];
    if (!t || !c->contactResting[0]) return;
    const float* surf = SurfaceRow(t);
    bool still = speed == 0.0f || a->groundDrag < b->airDamp || (surf[kSurfGripDiv] != 1.0f && !IsHand(a));
    if (!still) return;
    float rest = b->restSpeed / surf[kSurfRestDiv];
    // The steepest slope that holds comes from grip and surface: a grip of 0.8 with a divisor of 1
    // needs a normal with y above 0.8, while a divisor of 2 needs y above 0.9.
    if (speed >= 1.5f * rest || t->normal.y <= 1.0f - (1.0f - b->grip) / surf[kSurfGripDiv]) return;
    // Between one and one and a half times the limit the speed only fades by 5 percent. Below it
    // the velocity is replaced by a press into the surface as strong as one tick of gravity, so
    // the old motion is gone.
    if (speed >= rest) a->velocity = VecScale(a->velocity, 0.95f);
    else a->velocity = VecScale(t->normal, -gGravity);
}

// The hand on the ground: steered up the slope it stands on, it is helped up by the slope's lean
// (what the slope's pull takes from it); and where it stands steadily is kept as the last safe
// ground to put it back on.
void HandOnGround(Actor* a) {
    const ActCol* c = a->col;
    if (!IsHand(a) || !c || !c->onGround || HandStateOf(a) == kHandSliding) return;
    PlayerBlock& pb = gPlayerBlock;
    if (const CollisionTriangle* t = c->contactTriangle[0]) {
        // A negative product means the wanted direction goes against the normal's lean, which is
        // uphill. The added push points uphill too.
        if (t->normal.x * pb.wantedDir.x + t->normal.z * pb.wantedDir.z < 0.0f) {
            a->velocity.x += t->normal.x * -gGravity;
            a->velocity.z += t->normal.z * -gGravity;
        }
    }
    // A point is kept only after more than two ticks in one state, outside the hurt state and off
    // unsafe ground, so a brief touch does not replace the last good one.
    if (HandStateOf(a) == HS_HURT || pb.ticksInState <= 2 || (a->stats && a->stats->unsafeGround)) return;
    pb.safePlatform = c->platformNow;
    pb.safePoint = a->position;
    // On a platform the point is stored relative to it, so it stays right while the platform
    // moves. Whoever uses it must add the platform's position back; with a null platform it is a
    // world position.
    if (Platform* p = pb.safePlatform) {
        pb.safePoint.x -= p->actor.position.x;
        pb.safePoint.y -= p->actor.position.y;
        pb.safePoint.z -= p->actor.position.z;
    }
}

void GroundBookkeeping(Actor* a) {
    ActCol* c = a->col;
    if (!c) return;
    // The old value has to be saved before any of the returns or writes below.
    c->onGroundBefore = c->onGround;
    // A sticky hand counts as grounded on any triangle it touches, walls and ceilings included.
    if (IsHand(a) && (a->flags & kActSticky) && c->contactTriangle[0]) {
        c->onGround = 1;
        return;
    }
    uint8_t on = 0;
    if (a->flags & kActHitsWorld) {
        bool any = false;
        for (int k = 0; k < kMaxContacts; k++) {
            const CollisionTriangle* t = c->contactTriangle[k];
            if (!t) continue;
            any = true;
            // Ground is a surface within about 41 degrees of level, or one with a slide value
            // below 1 at any angle.
            if (t->normal.y >= 0.75f || SurfaceRow(t)[kSurfSlide] < 1.0f) on = 1;
        }
        if (!any && (c->contactFlags & kContactEdgeAbove)) on = 1;
    }
    c->onGround = on;
    if (IsHand(a)) {
        const float* surf = FirstContactSurface(a);
        int16_t st = HandStateOf(a);
        // A smaller ground drag brakes harder in IntegrateActor, so the longer this goes on, the
        // sooner the hand comes to a stop. Sliding, state 7 and gliding surfaces leave it
        // unchanged.
        if (st != kHandSliding && st != 7 && (!surf || surf[kSurfGlide] <= 1.0f)) a->groundDrag *= 0.99f;
        // A hand that touches something and moved less than 0.1 this tick is wedged. Calling that
        // ground keeps it from staying in the air for good.
        if (c->contactFlags && !c->onGround && VecDist(&a->position, &a->prevPosition) < 0.1f) c->onGround = 1;
    }
}

// The supporting contact: an upward, resting one (any upward one when the actor never bounces).
bool Supports(const Actor* a, int k) {
    const ActCol* c = a->col;
    const CollisionTriangle* t = c->contactTriangle[k];
    return t && t->normal.y > 0.0f && (c->contactResting[k] || (a->beh && a->beh->bounce == 0.0f));
}

void Fall(Actor* a, float g, float terminal) {
    // The limit is negative and bounds only downward speed; upward speed passes through.
    a->velocity.y -= g;
    if (a->velocity.y < terminal) a->velocity.y = terminal;
}

// Adds the sideways pull of the slopes that carry the actor. For each contact it finds where the
// sphere would meet the plane if gravity lowered it by g, and takes the step from the present
// contact point to there.
void SlopePull(Actor* a, float g) {
    ActCol* c = a->col;
    const ActBeh* b = a->beh;
    Vec3 sum = {0.0f, 0.0f, 0.0f};
    int counted = 0;
    for (int k = 0; k < kMaxContacts; k++) {
        if (!Supports(a, k)) continue;
        const CollisionTriangle* t = c->contactTriangle[k];
        const float* surf = SurfaceRow(t);
        bool slides = surf[kSurfSlide] < 1.0f || (IsHand(a) && HandStateOf(a) == kHandSliding) ||
                      t->normal.y <= 1.0f - (1.0f - b->grip) / surf[kSurfGripDiv];
        // A contact that grips adds no pull, unless the actor is moving upward.
        if (!slides && a->velocity.y <= 0.0f) continue;
        int s = c->contactSphere[k];
        Vec3 centre = gSphereCentres[s < kColSpheres ? s : 0];
        Vec3 lowered = {centre.x, centre.y - g, centre.z};
        // On level ground the new point lies straight above the old one and there is no sideways
        // pull. For a normal of (0.6, 0.8, 0) the point moves by 0.64g along the plane's upward
        // normal's y and 0.48g in x, which is the downhill push.
        float d = -(VecDot(t->normal, lowered) + t->d);
        Vec3 at = VecAdd(centre, VecScale(t->normal, d));
        at.y -= surf[kSurfSlide] * g;
        // Only a point that ends up lower counts. In the example above, a slide value of 1 gives
        // 0.64g - g, which is lower, while 0.5 gives 0.14g, which is higher, so no pull is added.
        if (at.y < c->contactPoint[k].y) {
            sum = VecAdd(sum, VecSub(at, c->contactPoint[k]));
            counted++;
        }
    }
    if (!counted) return;
    // The average keeps several contacts on one slope from pulling several times as hard.
    a->velocity.x += sum.x / (float)counted;
    a->velocity.z += sum.z / (float)counted;
}

// The catapult holding the hand while its throw counts down, or null.
Platform* WaitingCatapult() {
    Platform* p = gPlayerBlock.catapult;
    return p && p->catapult && p->catapult->fire > 0 ? p : nullptr;
}

// The hand's floor is what holds it: the catapult's cup (the held ball's too), the platform it
// climbs from, the ledge it hangs on; so it rides them.
void HoldHandOnItsPlatform(Actor* a) {
    if (!IsHand(a) || !a->col) return;
    if (Platform* cup = WaitingCatapult()) {
        a->col->platformNow = cup;
        if (HandStateOf(a) == HS_HOLD_BALL && gBall.col) gBall.col->platformNow = cup;
    }
    // Later lines win: the ledge over the carrier, and the carrier over the cup.
    // ApplyGravityAndCollide clears platformNow before collision, so this has to follow it on
    // every tick.
    if (gPlayerBlock.carrierPlatform) a->col->platformNow = gPlayerBlock.carrierPlatform;
    if (gPlayerBlock.ledgePlatform) a->col->platformNow = gPlayerBlock.ledgePlatform;
}

// The velocity's direction as a unit vector in the spin's frame; the rolling step wants it whole.
Quat SpinQuat(const AxisAngle& s) {
    Quat q;
    AxisAngleToQuat(&q, &s);
    return q;
}

}  // namespace

ActBeh gActBehTable[kActBehRows];
// Fills the table during static initialisation. A static constructor in another source file may
// run before it and would then read rows of zeros.
static TableInit sTableInit;

// Rows are surface kinds and columns are picked with the kSurf constants. Several columns serve as
// divisors, so no entry may be zero.
const float gSurfaceTable[14][7] = {
    {1, 1, 1, 1, 1, 10, 1},      {0.5f, 1, 1, 0.25f, 1, 14, 1},   {6, 1, 6, 36, 1, 10, 3},
    {0.3f, 0.6f, 1, 0.09f, 1, 17, 1}, {1, 0.7f, 1, 1, 1, 14, 1},  {0.6f, 0.8f, 1, 0.36f, 1, 12, 1},
    {1, 0.5f, 1, 1, 1, 17, 1},   {1, 1, 1, 1, 0.2f, 10, 1},       {3, 1, 3, 9, 1, 10, 1.5f},
    {0.5f, 0.7f, 1, 1, 1, 15, 1}, {0.9f, 0.9f, 0.9f, 0.81f, 1, 15, 1}, {7, 1, 7, 49, 1, 10, 4},
    {1, 1, 1, 1, 1, 10, 1},      {1, 1, 1, 1, 0.9f, 10, 1},
};

// Either hook may stay null. Without a count UpdateActor takes it as 0, and any enemy index other
// than -1 is logged instead of being passed on.
void (*gEnemyDyingDone)(Actor*, int32_t) = nullptr;
int32_t (*gEnemyCount)() = nullptr;

// A null triangle or an unknown surface gives row 0, so callers can use the result without a null
// test.
const float* SurfaceRow(const CollisionTriangle* tri) {
    return gSurfaceTable[tri && tri->surface < kSurfaceKinds ? tri->surface : 0];
}

// Puts usable defaults in place of values that would stall an actor: a speed cap of 0 would pin
// it, and a sphere step or turn limit of 0 would stop its growth or turning. The negated tests
// catch NaN as well as zero and negative values.
void CheckActBehTable() {
    for (int i = 0; i < kActBehRows; i++) {
        ActBeh& r = gActBehTable[i];
        bool mended = false;
        if (!(r.speedCap > 0.0f)) r.speedCap = 26.0f, mended = true;
        if (!(r.waterLineDiv > 0.0f)) r.waterLineDiv = 2.5f, mended = true;
        if (!(r.sphereStep > 0.0f)) r.sphereStep = 4.0f, mended = true;
        if (!(r.maxTurn > 0.0f)) r.maxTurn = 1.0f, mended = true;
        if (mended) DebugPrintf("CheckActBehTable: motion row %d had a zero cap or divisor\n", i);
    }
}

void InitBallPhysics(float modelScale) {
    gBall.beh = &gActBehTable[0];
    gBall.groundDrag = gActBehTable[0].airDamp;
    gBall.type = kActorBall;
    gBall.position.x = 10.0f;
    // With all flags clear, above level 45, the ball takes no part in collision, rolling or
    // gravity in ApplyGravityAndCollide.
    gBall.flags = gLevel > 45 ? 0u : gActBehTable[0].kindFlags;
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    gBall.holder = nullptr;
    if (!gBall.col) return;
    ColSphere& s = gBall.col->spheres[0];
    // The radius of 9 belongs to a model scale of 0.05 and grows with it: a scale of 0.1 gives 18.
    s.radius = s.targetRadius = 9.0f * modelScale / 0.05f;
    gBall.col->sphereCount = 1;
    ComputeActorRadius(&gBall);
}

// Turns one angle toward its target by at most maxTurn a call. Mode 1 aims for half the
// difference: with a limit of 0.2, a difference of 0.6 steps 0.2 and one of 0.3 steps 0.15. Within
// 0.01 the angle takes the target's value, which ends the approach.
void TurnActorAngle(Actor* a, int32_t axis) {
    if (!a->beh || axis < 0 || axis > 2) return;
    float* angle = axis == 0 ? &a->angles.x : axis == 1 ? &a->angles.y : &a->angles.z;
    float* target = axis == 0 ? &a->targetAngles.x : axis == 1 ? &a->targetAngles.y : &a->targetAngles.z;
    *target = WrapAngle(*target);
    float diff = (float)AngleDiff(*target, *angle);
    if (fabsf(diff) > 0.01f) {
        float d = a->beh->turnMode[axis] == 1 ? 2.0f : 1.0f;
        float step = fminf(a->beh->maxTurn, fabsf(diff) / d);
        *angle += diff > 0.0f ? step : -step;
    } else {
        *angle = *target;
    }
    *angle = WrapAngle(*angle);
}

// The speed field is refreshed even when no limit applies, which ClampActorHorizSpeed does not do.
void ClampActorSpeed(Actor* a, float max) {
    a->speed = VecLength(a->velocity);
    if (NoLimit(a) || a->speed <= max) return;
    a->velocity = VecScale(a->velocity, max / a->speed);
    a->speed = VecLength(a->velocity);
}

// The speed field is updated only when the cap cuts in, so a caller that needs it must set it
// first, as AccelerateActor does.
void ClampActorHorizSpeed(Actor* a, float max) {
    if (NoLimit(a)) return;
    float h = VecLengthXZ(a->velocity);
    if (h <= max) return;
    a->velocity.x *= max / h;
    a->velocity.z *= max / h;
    a->speed = VecLength(a->velocity);
}

// Yaw is measured from +z toward +x, so a yaw of 0 pushes along +z. The vertical speed is left
// alone.
void AccelerateActor(Actor* a, float accel, float max) {
    a->velocity.x += sinf(a->angles.y) * accel;
    a->velocity.z += cosf(a->angles.y) * accel;
    a->speed = VecLength(a->velocity);
    ClampActorHorizSpeed(a, max);
}

void PushActorAlongQuat(Actor* a, float amount, float max, const Quat* q, uint32_t clamp3D) {
    const Vec3 z = {0.0f, 0.0f, 1.0f};
    Vec3 f;
    VecRotateByQuat(&f, &z, q);
    a->velocity = VecAdd(a->velocity, VecScale(f, amount));
    if (clamp3D) ClampActorSpeed(a, max);
    else ClampActorHorizSpeed(a, max);
}

void ThrustActor(Actor* a, float amount, float max) {
    Quat q = a->rotation;
    // Without this flag the stored rotation dates from the end of the last UpdateActor and misses
    // later changes to the angles, so it is rebuilt here. Roll can be 0, as turning about the
    // forward axis does not move that axis.
    if (!(a->flags & kActQuatSpin)) {
        const float angles[3] = {a->angles.x, a->angles.y, 0.0f};
        EulerToQuat(&q, angles);
    }
    const Vec3 z = {0.0f, 0.0f, 1.0f};
    Vec3 f;
    VecRotateByQuat(&f, &z, &q);
    a->velocity = VecAdd(a->velocity, VecScale(f, amount));
    ClampActorSpeed(a, max);
}

void PushActorAlongSurface(Actor* a, const Vec3* normal, float amount, float max, float yaw, uint32_t clamp3D) {
    Quat tilt, turn, q;
    // A straight-down normal has no sideways part to build a tilt axis from, so a half turn about
    // x is used, and the yaw is reversed because the surface is upside down.
    if (normal->y == -1.0f) {
        AxisAngle y = {0.0f, 1.0f, 0.0f, kTwoPiF - yaw}, x = {1.0f, 0.0f, 0.0f, (float)kPi};
        AxisAngleToQuat(&turn, &y);
        AxisAngleToQuat(&tilt, &x);
    } else {
        AxisAngle y = {0.0f, 1.0f, 0.0f, yaw};
        AxisAngleToQuat(&turn, &y);
        // This is the up vector crossed with the normal, the axis that tips up onto the normal. It
        // is zero on level ground, where the tilt is the identity. The normal must have unit
        // length for the arc cosine to give the angle.
        Vec3 axis = {normal->z, 0.0f, -normal->x};
        float l = VecLengthXZ(axis);
        if (l > 0.0f) {
            AxisAngle t = {axis.x / l, 0.0f, axis.z / l, (float)SafeAcos(normal->y)};
            AxisAngleToQuat(&tilt, &t);
        } else {
            tilt = {0.0f, 0.0f, 0.0f, 1.0f};
        }
    }
    // The yaw is applied first and the tilt after it, so the heading is taken on the flat and then
    // laid onto the surface.
    QuatMultiply(&q, &tilt, &turn);
    PushActorAlongQuat(a, amount, max, &q, clamp3D);
}

void PushActorAlongYawOf(const Actor* other, Actor* a, float amount, float max) {
    a->velocity.x += sinf(other->angles.y) * amount;
    a->velocity.z += cosf(other->angles.y) * amount;
    ClampActorSpeed(a, max);
}

bool ActorFacesPoint(const Actor* a, const Vec3* p, float maxAngle) {
    // Height is ignored: only the direction on the ground is compared with the yaw, in the same
    // measure from +z.
    double dir = atan2((double)(p->x - a->position.x), (double)(p->z - a->position.z));
    return AngleDiffAbs(a->angles.y, dir) < maxAngle;
}

bool ActorFacesActor(const Actor* a, const Actor* other, float maxAngle) { return ActorFacesPoint(a, &other->position, maxAngle); }

void ClampHorizSpeed(Actor* a, float max, float limit) {
    float h = VecLengthXZ(a->velocity);
    if (h <= max) return;
    // With a limit above max the excess fades by a tenth a call: at 10 with a max of 7 it goes 9,
    // 8.1, 7.29, 6.56. Otherwise it is cut to max at once. The speed field is not updated in
    // either case.
    if (limit > max) {
        a->velocity.x *= 0.9f;
        a->velocity.z *= 0.9f;
    } else {
        a->velocity.x *= max / h;
        a->velocity.z *= max / h;
    }
}

void RandomizeSpinAxis(Actor* a) {
    float x = (float)Random(21) - 10.0f, y = (float)Random(21) - 10.0f, z = (float)Random(21) - 10.0f;
    Vec3 v = {x, y, z};
    VecNormalize(&v);
    // Only the axis changes; the angle stays, so the actor turns at the same rate about the new
    // axis.
    a->spin.x = v.x, a->spin.y = v.y, a->spin.z = v.z;
}

void HighestContact(const Actor* a, CollisionTriangle** tri, int32_t* index) {
    *tri = nullptr;
    *index = -1;
    if (!a->col) return;
    for (int k = 0; k < kMaxContacts; k++) {
        CollisionTriangle* t = a->col->contactTriangle[k];
        // Equal normals keep the earlier slot. The result is merely the most upward contact and
        // may still be a wall or a ceiling, so callers check normal.y where it matters. With no
        // contact the index stays -1.
        if (t && (!*tri || t->normal.y > (*tri)->normal.y)) *tri = t, *index = k;
    }
}

// Turns motion over the ground into rolling, as distance divided by radius. Plain actors turn
// their pitch; those with kActQuatSpin get a spin axis and angle, which IntegrateActor applies on
// the next step. Passing zeros for an actor in contact means its real displacement is used.
void RollObject(Actor* a, float vx, float vz) {
    if (a->radius == 0.0f) return;
    float h = sqrtf(vx * vx + vz * vz);
    if (!(a->flags & kActQuatSpin)) {
        a->angles.x = WrapAngle(a->angles.x + h / a->radius);
        // The sum gives a yaw measured from +z: moving along +z gives a full turn, or 0, and along
        // +x a quarter turn. At 0.1 or less the old heading is kept, as the direction of so small
        // a motion is mostly noise.
        if (h > 0.1f) a->targetAngles.y = WrapAngle(atan2f(vz, -vx) + 3.0f * (float)kPi / 2.0f);
        return;
    }
    CollisionTriangle* t;
    int32_t k;
    HighestContact(a, &t, &k);
    if (!t) {
        a->spin.angle = h / a->radius;
        // In the air the axis lies level and across the motion. Without motion the angle is 0 and
        // the old axis stays.
        if (h != 0.0f) a->spin.x = vz / h, a->spin.y = 0.0f, a->spin.z = -vx / h;
        return;
    }
    const Vec3& n = t->normal;
    // A steep wall or ceiling sets the spin only while the actor is moving into it.
    if (!(n.y > 0.0f || VecDot(a->velocity, n) < 0.0f)) return;
    Vec3 m = {vx, 0.0f, vz};
    if (vx == 0.0f && vz == 0.0f) {
        // Only what it rolled itself: the turn of a belt it stood on and the belt's own push are not rolling.
        const ActCol* c = a->col;
        const bool onBelt = c->platformBefore && (c->platformBefore->flags & kPlatConveyor);
        // Using the distance really covered means a ball that pushes against an obstacle without
        // moving does not roll.
        m = VecSub(a->position, onBelt ? a->platformPoint : a->prevPosition);
        const Platform* under = c->contactResting[k] ? c->platformNow : c->touchedNow;
        if (under && (under->flags & kPlatConveyor) && under->conveyorSpeed == 0.0f) {
            Vec3 belt;
            PlatformVelocityAt(&belt, under, &a->position, 1);
            m = VecSub(m, belt);
        }
    }
    // Only the motion along the surface rolls the ball. A move of length 5 with 3 along the normal
    // leaves sqrt(25 - 9) = 4; the floor of 0 guards the root against rounding.
    float along = VecDot(n, m);
    float tangential = sqrtf(fmaxf(VecDot(m, m) - along * along, 0.0f));
    const float glide = SurfaceRow(t)[kSurfGlide];
    AxisAngle fresh = {0.0f, 1.0f, 0.0f, 0.0f};
    bool empty = tangential == 0.0f;
    if (!empty) {
        // Slippery ground turns the ball less than it travels: a glide of 6 halves the roll, and
        // up to 3 there is no change.
        tangential /= fmaxf(glide / 3.0f, 1.0f);
        Vec3 axis;
        VecCross(&axis, &n, &m);
        VecNormalize(&axis);
        fresh = {axis.x, axis.y, axis.z, tangential / a->radius};
    }
    // The spin also follows more slowly on slippery ground. A glide of 1 gives 1 and the new spin
    // at once; a glide of 3 gives 1/6 of the way each tick.
    float blend = 1.0f / fmaxf((glide - 1.0f) * 3.0f, 1.0f);
    if (blend == 1.0f) {
        a->spin = fresh;
        return;
    }
    Quat q0 = SpinQuat(a->spin), q1 = SpinQuat(fresh), q;
    QuatSlerp(&q0, &q1, blend, &q);
    // With w at 0.999 less than about 0.09 radians a tick are left, so a spin fading to nothing is
    // ended here.
    if (empty && q.w >= 0.999f) {
        a->spin.angle = 0.0f;
        return;
    }
    QuatToAxisAngle(&a->spin, &q);
}

void RollLooseObject(Actor* a) {
    const bool contact = a->col && a->col->contactTriangle[0];
    if ((a->flags & kActQuatSpin) && contact) {
        // The zeros make RollObject work out the displacement itself and apply the surface's
        // glide, so it must not be scaled here as well.
        RollObject(a, 0.0f, 0.0f);
        return;
    }
    Vec3 m = VecSub(a->position, a->prevPosition);
    const float* surf = FirstContactSurface(a);
    // Glides up to 2 leave the motion whole; a glide of 6 counts a third of it.
    if (surf && surf[kSurfGlide] > 1.0f) m = VecScale(m, 1.0f / fmaxf(surf[kSurfGlide] / 2.0f, 1.0f));
    RollObject(a, m.x, m.z);
}

void SquashActor(Actor* a, const Vec3* direction, float amount, float max) {
    Act_Stats* s = a->stats;
    if (!s || !a->beh) return;
    // A negative amount sets the shape directly, and max then means the width: an amount of -0.4
    // with a max of 1.3 gives 1.3 across and 0.4 along. The counter of -1 makes SquashStep ease
    // back from there without a wobble.
    if (amount < 0.0f) {
        s->squashAcross = max;
        s->squashAlong = fabsf(amount);
        s->wobbleCounter = -1;
        amount = fabsf(amount);
    } else {
        amount *= a->beh->squashGain;
        // A blow to the swallower also kicks the ball inside it, always upward by at least 2. The
        // counter test holds back another kick early in a wobble, and a ball on motion row 1 is
        // not moved.
        if (a->type == kActorSwallower && gBall.holder == a && gBall.beh != &gActBehTable[1] &&
            (s->squashAmount == 0.0f || s->wobbleCounter > 3)) {
            float k = amount * 8.0f;
            gBall.velocity.x += direction->x * k;
            gBall.velocity.z += direction->z * k;
            gBall.velocity.y += fmaxf(fabsf(direction->y * k), 2.0f);
        }
        amount = fminf(amount, max);
        // A blow weaker than the wobble already running is dropped, so it neither restarts nor
        // weakens it.
        if (amount < fabsf(s->squashAmount)) return;
        // With a positive period the full squash shows at once; with another the shape waits for
        // the next SquashStep.
        if (a->beh->wobblePeriod > 0.0f) {
            s->squashAcross = 1.0f + amount;
            s->squashAlong = 1.0f - amount;
        }
        s->wobbleCounter = 0;
    }
    // Straight up or down has no axis across it: the identity, or a half turn for down.
    Vec3 d = *direction;
    VecNormalize(&d);
    float across = VecLengthXZ(d);
    if (across < 1e-6f) {
        s->squashAxis = d.y < 0.0f ? Quat{1.0f, 0.0f, 0.0f, 0.0f} : Quat{0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        float c = d.y > 1.0f ? 1.0f : d.y < -1.0f ? -1.0f : d.y;
        // The axis lies level, across the direction, and turns up onto it. The clamp above keeps
        // rounding from taking the arc cosine out of its range.
        AxisAngle r = {d.z / across, 0.0f, -d.x / across, acosf(c)};
        AxisAngleToQuat(&s->squashAxis, &r);
    }
    s->squashAmount = amount;
}

// The position moves by the undamped velocity and the damping shapes the next move. Collision
// follows in ApplyGravityAndCollide, and prevPosition, saved here, is what rolling and the ground
// test measure against.
void IntegrateActor(Actor* a) {
    const ActBeh* b = a->beh;
    a->prevPosition = a->position;
    a->position = VecAdd(a->position, a->velocity);
    if (b) {
        const bool contact = a->col && a->col->contactTriangle[0];
        const bool sticky = (a->flags & kActSticky) != 0;
        if (!a->col || contact || (a->type == kActorSpent && !(a->flags & kActFloats)) || a->type == 0) {
            const float* surf = FirstContactSurface(a);
            float glide = surf ? fmaxf(surf[kSurfGlide], 1.0f) : 1.0f;
            // Glide divides the loss, not the speed: a ground drag of 0.9 on a glide of 6 keeps 1
            // - 0.1 / 6, about 0.983, of the speed.
            float drag = 1.0f - (1.0f - a->groundDrag) / glide;
            // A sticky actor may be going up a wall, so its vertical speed gets the same drag as
            // the rest.
            if (sticky) a->velocity.y *= drag;
            else a->velocity.y *= b->airDamp;
            a->velocity.x *= drag;
            a->velocity.z *= drag;
        } else {
            // Free flight takes a quarter of the damping, on all three axes: an airDamp of 0.94
            // keeps 0.985.
            a->velocity = VecScale(a->velocity, 1.0f - (1.0f - b->airDamp) / 4.0f);
        }
    }
    const float spinDamp = b ? b->spinDamp : 1.0f;
    if (!(a->flags & kActQuatSpin)) {
        float* angle[3] = {&a->angles.x, &a->angles.y, &a->angles.z};
        float* rate[3] = {&a->angularVelocity.x, &a->angularVelocity.y, &a->angularVelocity.z};
        for (int k = 0; k < 3; k++) {
            *angle[k] = WrapAngle(*angle[k] + *rate[k]);
            if (b && b->turnMode[k]) TurnActorAngle(a, k);
            *rate[k] *= spinDamp;
        }
    } else {
        Quat turn = SpinQuat(a->spin), q;
        // The spin's axis is in world space, as RollObject builds it from world normals and
        // motion, so the turn is applied after the present rotation.
        QuatMultiply(&q, &turn, &a->rotation);
        a->rotation = q;
        a->spin.angle *= spinDamp;
    }
}

// While the lumps bulge out of the ball, what they touch pushes the ball away from it.
static void PushOffLumps(Actor* a) {
    ActCol* c = a->col;
    for (int i = 0; i < kMaxContacts && i < c->sphereCount; i++) {
        const CollisionTriangle* t = c->contactTriangle[i];
        // Sphere 0 is the ball's own body, and its contacts give no push.
        if (!t || c->contactSphere[i] == 0) continue;
        const float ox = a->position.x - c->contactPoint[i].x, oz = a->position.z - c->contactPoint[i].z;
        // A passing contact pushes in proportion to the ball's speed. A resting one pushes by how
        // level its surface is, and only from the first slot.
        if (!c->contactResting[i]) {
            const float k = a->speed * gGravity / 20.0f;
            a->velocity.x += ox * k;
            a->velocity.z += oz * k;
            RollObject(a, a->velocity.x, a->velocity.z);
        } else if (i == 0) {
            const float k = t->normal.y * gGravity / 15.0f;
            a->velocity.x += ox * k;
            a->velocity.z += oz * k;
        }
    }
}

// A swallowed ball rides inside its creature, kept within its body.
static void SwallowedBallStep(Actor* a) {
    Actor* h = a->holder ? a->holder : gBallCarrier;
    ComputeActorRadius(a);
    if (!h) return;
    // The ball first moves along with its creature for this tick and is then fitted to the room
    // inside.
    a->position = {a->position.x + h->position.x - h->prevPosition.x, a->position.y + h->position.y - h->prevPosition.y,
                   a->position.z + h->position.z - h->prevPosition.z};
    const float squash = h->stats ? h->stats->squashAmount : 0.0f;
    // A squashed creature leaves less room: a radius of 30 with a squash of 0.25 gives 30 - 3.5 -
    // 4 = 22.5.
    PushOutOfSphere(a, &h->position, h->radius - 3.5f - 16.0f * squash);
    RollObject(a, a->velocity.x, a->velocity.z);
}

// Finds this tick's contacts, rolls the actor by them, and then lets it fall, rest or slide. The
// result is 1 only for a supported actor whose first surface has a slide value below 1.
int32_t ApplyGravityAndCollide(Actor* a) {
    ActCol* c = a->col;
    if (c && (a->flags & (kActHitsWorld | kActHitsActors))) {
        a->speed = VecLength(a->velocity);
        // The old platforms are saved before being cleared, because the collision calls fill in
        // the new ones. RollObject and the next CarryOnPlatform use both values.
        c->platformBefore = c->platformNow;
        c->platformNow = nullptr;
        c->touchedBefore = c->touchedNow;
        c->touchedNow = nullptr;
        c->contactFlags = 0;
        if (a->stats) a->stats->unsafeGround = 0;
        PlaceActorSpheres(a);
        ComputeActorRadius(a);
        if (a->flags & kActHitsWorld) CollideActor(a);
        if (a->flags & kActHitsActors) CollideActors(a);
        if (a == &gBall && gBallOverride > 0) PushOffLumps(a);
    }
    if (a->flags & kActRolls) {
        const int16_t handState = HandStateOf(&gHand);
        // While the hand bounces or dribbles the ball, the hand turns it.
        const bool handTurnsBall = handState == 11 || handState == 20;
        if (a->type != kActorBall) {
            RollLooseObject(a);
        } else if (!handTurnsBall && c) {
            if (c->contactTriangle[0]) RollObject(a, 0.0f, 0.0f);
            else if (c->contactFlags) RollObject(a, a->velocity.x, a->velocity.z);
        }
    }
    HoldHandOnItsPlatform(a);
    if (a == &gBall && gBallState == kBallSwallowed) SwallowedBallStep(a);
    if (!(a->flags & kActGravity)) return 0;
    float g = a->flags & kActHalfGravity ? gGravity / 2.0f : gGravity;
    float terminal = -15.0f;
    // Under water gravity is divided by 2.5 and the falling limit is a quarter of the usual one;
    // floating actors keep the ordinary values.
    if (a->stats && a->stats->waterState && !(a->flags & kActFloats)) g /= 2.5f, terminal = -3.75f;
    if (NoLimit(a)) terminal = -100000.0f;
    if (!c || !(a->flags & kActHitsWorld)) {
        Fall(a, g, terminal);
        return 0;
    }
    int support = -1;
    for (int k = 0; k < kMaxContacts && support < 0; k++)
        if (Supports(a, k)) support = k;
    if (support < 0) {
        Fall(a, g, terminal);
        return 0;
    }
    int32_t sliding = 0;
    // The first slot decides the kind of ground even when another one gives the support. If it is
    // empty, row 0 applies, whose entries are all at least 1, so the branch that reads the slot's
    // normal is not reached.
    const float* surf = SurfaceRow(c->contactTriangle[0]);
    if (surf[kSurfSlide] >= 1.0f) {
        Fall(a, g, terminal);
    } else {
        // A slow actor is pressed into the surface along its normal and takes half the usual
        // downward pull below.
        if (a->speed < (a->beh ? a->beh->restSpeed : 0.0f))
            a->velocity = VecAdd(a->velocity, VecScale(c->contactTriangle[0]->normal, -g));
        sliding = 1;
        a->velocity.y -= g / 2.0f;
        if (a->velocity.y < terminal) a->velocity.y = terminal;
    }
    if (a->beh) SlopePull(a, g);
    return sliding;
}

// One physics tick: shape and caps, the ride on last tick's platform, the move, collision and
// gravity, rest, and then the ground flags. Later steps read what earlier ones wrote, so the order
// has to hold.
void UpdateActor(Actor* a) {
    if (!a) return;
    if (a->position.y < kFloor) a->position.y = kFloor;
    if (a->lifeState == 2) {
        a->lifeState = 0;
        RemoveActor(a);
        // The index is read after RemoveActor, so that call must leave the stats in place.
        int32_t index = a->stats ? a->stats->enemyIndex : -1;
        int32_t count = gEnemyCount ? gEnemyCount() : 0;
        if (index != -1 && (index < 0 || index >= count)) DebugPrintf("UpdateActor: enemy index %d of %d\n", index, count);
        else if (index != -1 && gEnemyDyingDone) gEnemyDyingDone(a, index);
        return;
    }
    SquashStep(a);
    // Saved before anything changes the velocity; the hand's fall damage reads the landing speed
    // from it.
    a->prevVelocity = a->velocity;
    CapSpeed(a);
    GrowSpheres(a);
    if (ActCol* c = a->col) {
        // The ride has to come before ApplyGravityAndCollide, which moves platformNow to
        // platformBefore and clears it.
        CarryOnPlatform(&a->position, &a->platformPoint, &a->velocity, &a->angles, &a->targetAngles, &a->rotation,
                        a->beh ? a->beh->turnMode[1] : 0, a->flags, c->platformNow, c->platformBefore);
        c->contactFlags = 0;
    }
    // While it shrinks away on a teleport pad it neither moves nor collides.
    const bool teleporting = a->stats && a->stats->teleport && a->type != kActorSpent;
    if (teleporting && StepTeleport(a)) return;
    // In the cup while the throw counts down: the hand, or the ball it holds, keeps still on it.
    if (WaitingCatapult() && ((IsHand(a) && HandStateOf(a) != HS_HOLD_BALL) ||
                              (a == &gBall && HandStateOf(&gHand) == HS_HOLD_BALL)))
        a->velocity = {0.0f, 0.0f, 0.0f};
    IntegrateActor(a);
    ApplyGravityAndCollide(a);
    CapSpeed(a);
    float measured = MeasuredSpeed(a);
    // Rest is judged after the cap, and the speed field is computed again below because this can
    // replace the velocity.
    RestHold(a, measured);
    if (!NoLimit(a) && a->velocity.y > 15.0f) a->velocity.y = 15.0f;
    a->speed = VecLength(a->velocity);
    GroundBookkeeping(a);
    // Growing back after a teleport, it is not on the ground.
    if (a->col && a->stats && a->stats->teleport) a->col->onGround = 0, a->col->contactFlags = 0;
    // Needs the onGround value GroundBookkeeping has just set.
    HandOnGround(a);
    // For plain actors the angles are the master and the rotation is only derived from them, so a
    // quaternion written elsewhere is lost here unless kActQuatSpin is set.
    if (!(a->flags & kActQuatSpin)) {
        const float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
        EulerToQuat(&a->rotation, angles);
    }
}
