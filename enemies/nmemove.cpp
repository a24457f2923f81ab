// The enemies' steering and attacks: the ground probe, moving and turning toward points, facing,
// wandering in a box, following, fleeing and charging, orbiting, jumping, standing, firing and
// grabbing. They set velocities, target angles and animations; the actor update moves them.
#include <cmath>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

// Turns an enemy's running instruction into one tick of steering, animation or grabbing. The
// instruction routines choose a goal, usually the hand, the ball or a point kept in the record,
// and pass it to Steer, which picks three-dimensional movement for flyers and flat movement for
// walkers. Both kinds probe the ground first and return 1 when blocked as well as on arrival, so
// callers can't tell the two apart. One-time set-up hangs on framesInInstruction being 0, and
// e->target, state, angleA and angleB carry a routine's progress from tick to tick.
constexpr float kPiF = 3.141592654f;

// Without a behaviour component both acceleration and top speed are 0, so the steering adds no
// push.
float Accel(const NmeRecord* e) { return e->actor.beh ? e->actor.beh->accel : 0.0f; }
float MaxSpeed(const NmeRecord* e) { return e->actor.beh ? e->actor.beh->runSpeed : 0.0f; }
bool First(const NmeRecord* e) { return e->framesInInstruction == 0; }

int32_t Steer(NmeRecord* e, const Vec3* point, float radius, uint32_t flags) {
    return e->flying ? NmeMoveTowards(e, point, radius, flags) : NmeTurnTowards(e, point, radius, flags);
}

// The hand, the ball, or the nearer of the two (the ball when equally near); null for none.
Actor* PlayerTarget(const NmeRecord* e, uint32_t flags) {
    // When several target flags are set the hand wins over the ball, and both win over the
    // nearest.
    if (flags & kInsTargetHand) return &gHand;
    if (flags & kInsTargetBall) return &gBall;
    if (flags & kInsTargetNearest)
        return VecDistSq(&e->actor.position, &gHand.position) < VecDistSq(&e->actor.position, &gBall.position) ? &gHand : &gBall;
    return nullptr;
}

// The routine's target by the flags, logged under its name when none is given.
Actor* TargetOrLog(const NmeRecord* e, uint32_t flags, const char* routine) {
    Actor* t = PlayerTarget(e, flags);
    if (!t) DebugPrintf("%s:error no player specified\n", routine);
    return t;
}


}  // namespace

// Returns 1 when the enemy was stopped at a drop, a step or a steep contact. While wait is not 0
// the probe is skipped, which gives the enemy time to get away from what stopped it.
int32_t NmeProbeGround(NmeRecord* e) {
    if (e->wait != 0 || (e->flags & kNmeNoEdgeCheck)) return 0;
    Actor* a = &e->actor;
    bool blocked = false;
    const float flat = VecLengthXZ(a->velocity);
    // Standing still there is no way ahead to probe.
    if (flat > 0.0f && a->col && a->col->onGround == 1 && !e->flying) {
        // Looks 20 units ahead along the flat velocity: with (3, 0, 4) the length is 5 and the
        // probe lies 12 and 16 units off.
        Vec3 probe = {a->position.x + 20.0f * a->velocity.x / flat, a->position.y, a->position.z + 20.0f * a->velocity.z / flat};
        CollisionTriangle* floor;
        Platform* platform;
        const float d = FindFloor(&probe, &floor, &platform, nullptr);
        if (d > e->maxDrop || d < e->minDrop) {
            a->velocity = {0.0f, 0.0f, 0.0f};
            blocked = true;
        }
    }
    if (!blocked && a->col) {
        for (int k = 0; k < kMaxContacts; k++) {
            const CollisionTriangle* t = a->col->contactTriangle[k];
            // A normal with y of 0.8 or more, a slope up to about 37 degrees, counts as ground.
            // The first steeper contact alone decides the push.
            if (!t || t->normal.y >= 0.8f) continue;
            a->velocity = {0.0f, 0.0f, 0.0f};
            if (a->type == 28) {
                // Type 28 is thrown off along the whole normal, height included; the others are
                // pushed only sideways.
                a->velocity = {2.0f * t->normal.x, 2.0f * t->normal.y, 2.0f * t->normal.z};
            } else {
                a->velocity.x += t->normal.x;
                a->velocity.z += t->normal.z;
            }
            blocked = true;
            break;
        }
    }
    if (!blocked) return 0;
    if (!(e->current.flags & kInsKeepHeading)) {
        // Turns about only when the enemy already looks within 90 degrees of its target heading.
        // If it is still swinging round from an earlier block, a second half turn would send it
        // back to the obstacle.
        if (AngleDiffAbs(a->targetAngles.y, a->angles.y) < 1.570796327) a->targetAngles.y = WrapAngle(a->targetAngles.y + kPiF);
    }
    e->wait = 30;
    return 1;
}

int32_t NmeMoveTowards(NmeRecord* e, const Vec3* point, float radius, uint32_t flags) {
    if (NmeProbeGround(e)) return 1;
    Actor* a = &e->actor;
    const float distSq = VecDistSq(&a->position, point);
    // Arrival is measured in three dimensions, and the squared radius loses its sign: -1 still
    // means within 1 unit.
    if (distSq < radius * radius) {
        if (a->type != 28) {
            if (a->type == 43) a->velocity = VecScale(a->velocity, 0.5f);
            a->targetAngles.z = 0.0f;
        }
        return 1;
    }
    // The vector runs from the goal to the enemy, hence the added half turn in the heading and the
    // subtractions from the velocity below.
    Vec3 d = {a->position.x - point->x, a->position.y - point->y, a->position.z - point->z};
    if (!(flags & kInsKeepHeading)) a->targetAngles.y = WrapAngle(atan2f(d.x, d.z) + kPiF);
    if (a->type == 18 && a->anim) {
        const int32_t cur = a->anim->current;
        const float f = a->anim->frame;
        // Type 18 only turns here unless it plays animation 9 or is between frames 103 and 134 of
        // animation 15.
        if (!(cur == 9 || (cur == 15 && f > 103.0f && f < 134.0f))) return 0;
    }
    const float dist = sqrtf(distSq);
    Vec3 s = d;
    VecNormalize(&s);
    s = {s.x * Accel(e), s.y * Accel(e), s.z * Accel(e)};
    // More than 60 degrees off its heading, the enemy loses a fifth of its speed each tick, which
    // tightens the turn.
    if (a->type != 28 && AngleDiffAbs(a->angles.y, a->targetAngles.y) > 1.0471975513333334)
        a->velocity = VecScale(a->velocity, 0.8f);
    // Slows the enemy in the last stretch before the radius: with radius 100 and distance 115 the
    // factor is 115 / 130, about 0.88.
    if (!(flags & kInsNoSlowDown) && dist < 1.3f * radius) {
        const float k = dist / (1.3f * radius);
        a->velocity = VecScale(a->velocity, k);
        s = VecScale(s, 0.7f);
    }
    if (flags & kInsAccelerate) AccelerateActor(a, VecLengthXZ(s), MaxSpeed(e));
    if (flags & kInsPush) {
        a->velocity.x -= s.x;
        a->velocity.z -= s.z;
    }
    // Height is steered without kInsPush or kInsAccelerate, since AccelerateActor was given only
    // the flat part of the push.
    a->velocity.y -= s.y;
    ClampActorSpeed(a, MaxSpeed(e));
    if (flags & kInsBank) {
        const float bank = e->bankFactor * (float)AngleDiff(a->targetAngles.y, a->angles.y);
        // Leans of up to 0.08 radians are dropped, so small heading errors do not make the enemy
        // rock.
        a->targetAngles.z = fabsf(bank) <= 0.08f ? 0.0f : WrapAngle(bank);
    }
    return 0;
}

int32_t NmeTurnTowards(NmeRecord* e, const Vec3* point, float radius, uint32_t flags) {
    Actor* a = &e->actor;
    // Cleared before the early returns, so a blocked or arrived walker stands upright.
    a->targetAngles.z = 0.0f;
    if (NmeProbeGround(e)) return 1;
    // Height is ignored here, unlike in NmeMoveTowards; a walker right below its goal has arrived
    // and halves its flat speed each tick.
    if (VecDistXZ(&a->position, point) < radius) {
        a->velocity.x *= 0.5f;
        a->velocity.z *= 0.5f;
        return 1;
    }
    Vec3 d = {a->position.x - point->x, 0.0f, a->position.z - point->z};
    VecNormalize(&d);
    d = {d.x * Accel(e), 0.0f, d.z * Accel(e)};
    if (flags & kInsAccelerate) {
        // The heading follows the goal only under kInsAccelerate; kInsPush alone moves the enemy
        // without turning it.
        if (!(flags & kInsKeepHeading)) a->targetAngles.y = WrapAngle(atan2f(d.x, d.z) + kPiF);
        AccelerateActor(a, Accel(e), MaxSpeed(e));
    }
    if (flags & kInsPush) {
        const float flat = VecLengthXZ(a->velocity);
        // At top speed the push is left out, and the return skips the bank too, leaving the roll
        // at 0.
        if (!(a->flags & kActNoLimit) && flat >= MaxSpeed(e)) return 0;
        a->velocity.x -= d.x;
        a->velocity.z -= d.z;
    }
    if (flags & kInsBank) {
        const float bank = e->bankFactor * (float)AngleDiff(a->targetAngles.y, a->angles.y);
        a->targetAngles.z = fabsf(bank) <= 0.08f ? 0.0f : bank;
    }
    return 0;
}

int32_t NmeFacePoint(NmeRecord* e, const Vec3* point) {
    Actor* a = &e->actor;
    if (!(e->current.flags & kInsNoAnim) && First(e)) PlayAnim(a, 15, 1, 0, 0.0f);
    // A value of 0 tracks the point each tick; any other value takes one random heading on the
    // first tick and keeps it, a draw of 314 giving 3.14 radians.
    if (e->current.value.u == 0) a->targetAngles.y = HeadingTo(a->position, *point);
    else if (First(e)) a->targetAngles.y = (float)Random(628) / 100.0f;
    // Done within 0.1 radians, a little under 6 degrees.
    return AngleDiffAbs(a->targetAngles.y, a->angles.y) < 0.1;
}

void NmeStand(NmeRecord* e) {
    Actor* a = &e->actor;
    const NMEInstruction& c = e->current;
    // The operand's bits: 0x1 smoke rings at the start, 0x2 animation 14 ahead of the stand, 0x4
    // queue behind the animation now playing.
    const uint32_t bits = (uint32_t)c.operand.word;
    const int8_t loop = (int8_t)(c.value.u != 0);
    const bool queue = (bits & 0x4) != 0;
    if (a->type == 43) a->velocity = VecScale(a->velocity, 0.5f);
    if (First(e)) {
        // A looping animation would not come to an end, and the queued one would wait behind it.
        if (queue && a->anim) a->anim->loop = 0;
        if (bits & 0x2) {
            PlayAnim(a, 14, 0, queue ? 1 : 0, 0.0f);
            if (!(c.flags & kInsNoAnim)) PlayAnim(a, 5, loop, 1, 0.0f);
        } else if (!(c.flags & kInsNoAnim)) {
            PlayAnim(a, 5, loop, queue ? 1 : 0, 0.0f);
        }
    }
    if ((bits & 0x1) && e->framesInInstruction < 5) {
        if (e->framesInInstruction == 2) PlaySfxAt(150, &a->position, 100, 128);
        EffectSmokeRingScaled(&a->position, 2, 0.0f, 0.8f);
    }
}

void NmeNewWanderTarget(NmeRecord* e) {
    const Vec3& base = e->current.operand.point[0];
    const Vec3& extent = e->current.operand.point[1];
    const float m = (float)(int32_t)e->current.value.u;
    // Converting a negative or too large float to uint32_t is undefined, so such extents, and
    // those under 1, become 0.
    const auto Span = [](float v) { return v >= 1.0f && v < 4.0e9f ? (uint32_t)v : 0u; };
    Vec3 p = e->target;
    for (int tries = 0; tries < kNmeWanderTries; tries++) {
        p.x = base.x + (float)Random(Span(extent.x));
        p.z = base.z + (float)Random(Span(extent.z));
        p.y = e->flying ? base.y + (float)Random(Span(extent.y)) : e->actor.position.y;
        // The distance is taken from the last target, not from the enemy, so successive legs are
        // at least m long.
        if (VecDistSq(&p, &e->target) >= m * m) {
            e->target = p;
            return;
        }
    }
    // No point far enough from the last one fits the box: the last target stays.
}

void NmeWander(NmeRecord* e) {
    Actor* a = &e->actor;
    const uint32_t flags = e->current.flags;
    // The arrival radius grows with speed, 28 units at speed 8, so a fast enemy does not circle a
    // point it keeps overshooting.
    const float radius = a->speed + 20.0f;
    if (First(e)) {
        if (!(flags & kInsNoAnim)) {
            if (a->type == 24) {
                PlayAnim(a, 13, 0, 0, 0.0f);
                PlayAnim(a, 15, 1, 1, 0.0f);
            } else {
                PlayAnim(a, (flags & kInsWalkAnim9) ? 9 : 15, 1, 0, 0.0f);
            }
        }
        NmeNewWanderTarget(e);
        return;
    }
    // A blocked enemy also gets 1 here and so picks a new point instead of pressing on.
    if (Steer(e, &e->target, radius, flags)) {
        // Reads its box from e->current, so it has to come before the instruction is switched.
        NmeNewWanderTarget(e);
        if (a->type == 24) NMESetInstruction(e, 1, 0);
    }
}

int32_t NME_FACEPLAYER(NmeRecord* e, uint32_t flags) {
    Actor* t = TargetOrLog(e, flags, "NME_FACEPLAYER");
    if (!t) return 0;
    return NmeFacePoint(e, &t->position);
}

int32_t NME_FOLLOWPLAYER(NmeRecord* e) {
    const NMEInstruction& c = e->current;
    Actor* t = TargetOrLog(e, c.flags, "NME_FOLLOWPLAYER");
    if (!t) return 0;
    // A return of 0 means not there yet: the enemy neither steers nor finishes while the hand
    // can't be hurt.
    if (t == &gHand && (gHandInvulnerable != 0 || HandState() == HS_HURT)) return 0;
    if (t == &gBall && gBallState == 2) return 0;
    // A box without width sets no limit.
    if (e->box.sizeX > 0.0f && !PointInBox(&e->box, &t->position)) return 0;
    Vec3 goal = VecAdd(t->position, c.operand.point[0]);
    return Steer(e, &goal, c.value.f, c.flags);
}

int32_t NME_FLEEPLAYER(NmeRecord* e) {
    const NMEInstruction& c = e->current;
    Actor* t = TargetOrLog(e, c.flags, "NME_FLEEPLAYER");
    if (!t) return 0;
    Actor* a = &e->actor;
    Vec3 d = VecSub(a->position, t->position);
    if (VecLengthXZ(d) > (float)c.operand.word) return 1;
    // The goal lies 256 times the present offset further away, so it stays out of reach while the
    // enemy runs. An offset of (3, 0, 4) puts it 768 and 1024 units off.
    Vec3 goal = {a->position.x + 256.0f * d.x, a->position.y + 256.0f * d.y, a->position.z + 256.0f * d.z};
    Steer(e, &goal, 2.0f, c.flags);
    return 0;
}

int32_t NME_CHARGE(NmeRecord* e) {
    const NMEInstruction& c = e->current;
    Actor* t = TargetOrLog(e, c.flags, "NME_CHARGE");
    if (!t) return 0;
    Actor* a = &e->actor;
    if (First(e)) e->state = 0;
    if (e->state == 0) {
        // State 0 aims and state 1 runs. The goal is renewed until the enemy faces the player,
        // then frozen, so the charge goes straight on even if the player steps aside.
        const bool facing = ActorFacesPoint(a, &t->position, 1.0f);
        if (First(e) || !facing) {
            // Lies far behind the player on the same line: from 0 with the player at 10 it is
            // 2560, and the enemy runs through instead of stopping.
            e->target = {a->position.x - 256.0f * (a->position.x - t->position.x), a->position.y - 256.0f * (a->position.y - t->position.y),
                         a->position.z - 256.0f * (a->position.z - t->position.z)};
        }
        if (facing && !First(e)) e->state = 1;
    }
    return Steer(e, &e->target, 2.0f, c.flags);
}

void NmeJump(NmeRecord* e) {
    Actor* a = &e->actor;
    const NMEInstruction& c = e->current;
    if (First(e)) {
        if (!(c.flags & kInsAccelerate)) a->velocity = {0.0f, 0.0f, 0.0f};
        // The operand's y is the upward speed and its z the forward push.
        a->velocity.y = c.operand.point[0].y;
        AccelerateActor(a, c.operand.point[0].z, 50.0f);
        if (!(c.flags & kInsNoAnim)) PlayAnim(a, 7, 0, 0, 0.0f);
        if (a->type == 29) PlaySfxAt(19, &a->position, 100, 128);
    }
    // Tested on each tick of the jump: within 15 units of the target the flat speed is halved and
    // the fall hastened. kInsTargetNearest alone selects nobody here.
    if (c.flags & kInsDropOnTarget) {
        const Actor* t = (c.flags & kInsTargetHand) ? &gHand : (c.flags & kInsTargetBall) ? &gBall : nullptr;
        if (t && VecDistXZ(&a->position, &t->position) < 15.0f) {
            a->velocity.x *= 0.5f;
            a->velocity.z *= 0.5f;
            a->velocity.y -= 0.8f;
        }
    }
}

int32_t NmeOrbit(NmeRecord* e) {
    Actor* a = &e->actor;
    NMEInstruction& c = e->current;
    const Vec3& centre = c.operand.point[0];
    const float r = c.value.f;
    uint32_t flags = c.flags;
    // A circle of no size has no way round it.
    if (!(r > 0.0f)) return 0;
    const float k = a->type == 24 ? 0.7f : 1.12f;
    if (First(e)) e->angleA = e->angleB = (flags & kInsReverse) ? kPiF : 0.0f;
    // While the enemy is 20 units or more from the moving goal, the angle stands still and a tick
    // is given back to timeLeft, so catching up does not use up the orbit.
    if (VecDistSq(&a->position, &e->target) >= 400.0f) {
        a->targetAngles.x = 0.0f;
        if (e->timeLeft > 0) e->timeLeft++;
        flags &= ~kInsKeepHeading;
    } else {
        a->velocity = VecScale(a->velocity, 0.9f);
        if (!First(e)) {
            // The goal's step along the circle is k times top speed: speed 5, radius 100 and k
            // 1.12 give 0.056 radians a tick.
            const float step = MaxSpeed(e) * k / r;
            e->angleA = WrapAngle((flags & kInsReverse) ? e->angleA - step : e->angleA + step);
            // angleB counts up in both directions, while angleA runs backwards in reverse; the
            // pitch below uses whichever counts up.
            e->angleB = WrapAngle(e->angleB + step);
        }
        const bool rev = (flags & kInsReverse) != 0;
        if (flags & 0x20) {
            a->targetAngles.y = rev ? 4.712389f : kPiF / 2.0f;
            a->targetAngles.x = WrapAngle((rev ? e->angleB : e->angleA) + kPiF);
        } else if (flags & 0x8) {
            a->targetAngles.y = rev ? 0.0f : kPiF;
            a->targetAngles.x = WrapAngle((rev ? e->angleB : e->angleA) + kPiF);
        }
    }
    if (!(flags & kInsKeepHeading) && (flags & 0x10)) a->targetAngles.y = HeadingTo(a->position, e->target);
    Vec3 v = {0.0f, 0.0f, 0.0f};
    int8_t axis = 1;
    // The bits 0x8, 0x10 and 0x20 choose the circle's plane, a later one overriding the axis. With
    // none set the vector stays zero and the goal is the centre.
    if (flags & 0x8) v.y = 1.0f, axis = 0;
    if (flags & 0x10) v.x = 1.0f, axis = 1;
    if (flags & 0x20) v.y = 1.0f, axis = 2;
    Vec3 turned;
    VecRotateAxis(&turned, &v, e->angleA, axis);
    e->target = {centre.x + r * turned.x, centre.y + r * turned.y, centre.z + r * turned.z};
    // With radius -1 a walker does not arrive, and a flyer does so only within 1 unit; neither
    // slows down near the goal.
    Steer(e, &e->target, -1.0f, flags);
    return 0;
}

void NmeFire(NmeRecord* e) {
    if (e->actor.type == 25) FireProjectiles(&e->actor, 3, 0);
    else if (e->actor.type == 26 && e->framesInInstruction == 1) PlayAnim(&e->actor, 0, 0, 0, 0.0f);
}

void NmeGrab(NmeRecord* e, const Vec3* offset, int32_t sphere, uint32_t flags) {
    if (gControlMode == 2) return;
    Actor* a = &e->actor;
    // The camera leaves the ball before the ball can change hands.
    if (gCameraFollowPoint == &gBall.position) gCameraFollowPoint = &gHand.position;
    // Runs for either target, so an enemy that grabs the hand also makes it let go of the ball.
    if (gBall.holder) {
        if (gBall.holder == &gHand) {
            gHand.flags &= ~0x40u;
            gBall.holder = nullptr;
            gBall.position.y += 0.1f;
            if (HandState() != HS_ROTOR) {
                SetHandState(HS_RELEASE_BALL);
                gHandStateHold = 10;
            }
        } else {
            NmeReleaseBall();
        }
    }
    // The ball comes first when both flags are set; with neither, the grab only frees the ball.
    // Any earlier carrier is released before its fields are overwritten.
    if (flags & kInsTargetBall) {
        if (gBallCarrier) NmeReleaseBall();
        gBall.holder = a;
        gBallState = 1;
        gBallCarrier = a;
        gBallCarrierOffset = *offset;
        // Without kInsHoldAtSphere the sphere is stored as -1, whatever number was passed.
        gBallCarrierSphere = (int16_t)((flags & kInsHoldAtSphere) ? sphere : -1);
        gBallHolderRelease = 0;
        gPlayerBlock.pickUpBlock = 0;
        gBall.flags &= ~0x1u;
        gBallCarrierYaw = a->angles.y;
    } else if (flags & kInsTargetHand) {
        if (gPlayerBlock.ridden) NmeReleaseHand();
        gHand.holder = a;
        gPlayerBlock.pickUpBlock = 0;
        gPlayerBlock.rideState = 3;
        gPlayerBlock.ridden = a;
        gPlayerBlock.rideSphere = (int16_t)((flags & kInsHoldAtSphere) ? sphere : -1);
        gPlayerBlock.rideOffset = *offset;
        gHand.flags &= ~0x1u;
    }
}
