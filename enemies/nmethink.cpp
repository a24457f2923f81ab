// What makes each enemy type itself beyond its script: the behaviour run after the script each
// tick, picked by type, and the helpers behaviours share (frame cues, spins, footprints and their
// shock rings, debris, side jets, waking the escorts).
#include <cmath>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/progress.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/creatures.h"
#include "enemies/flyingrobot.h"
#include "enemies/nmebehave.h"
#include "enemies/projectiles.h"
#include "enemies/rival.h"
#include "enemies/shrinkingboss.h"
#include "enemies/threepartboss.h"
#include "enemies/walkingrobot.h"
#include "player/ball.h"
#include "player/collision.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/movement.h"
#include "render/texbank.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

using namespace behave;

// Two bits of debris thrown up from a point.
void DebrisPair(const Vec3* p) {
    for (int i = 0; i < 2; i++) {
        // Outward speed is fixed at 5 with a random rise of at least 10; the heading is a whole
        // number of radians, which spreads the bits round the circle.
        const Vec3 v = {5.0f, (float)Random(5) + 10.0f, 0.0f};
        Vec3 turned;
        VecRotateY(&turned, &v, (float)Random(6));
        EffectSpawn(2, p, &turned, nullptr, nullptr);
    }
}

Vec3 SphereFoot(const NmeRecord* e, int sphere, float lift) {
    // A larger lift gives a lower point: the sphere's radius gives its underside. With centre
    // height 20 and radius 12, a lift of 10 gives height 10, two above the bottom. The caller must
    // have checked that col exists.
    const ColSphere& s = e->actor.col->spheres[sphere];
    return {s.centre.x, s.centre.y - lift, s.centre.z};
}

void Type10(NmeRecord* e) {
    if (Doing(e, kNmeTurnMoveTo)) {
        // The exact match starts the loop once per move and leaves moves shorter than eight ticks
        // silent; the first tick of another instruction stops it.
        if (e->framesInInstruction == 8) StartLoopSfx(&e->loopA, 6, 60, &e->actor.position, 128);
    } else if (e->loopA.buffer) {
        StopLoopSfx(&e->loopA);
    }
    if (At(e, 88.0f)) Sfx(e, 7, 100, 100);
}

void Type11(NmeRecord* e) {
    if (!NmeHasParts(e, kNeedCol, "NmeType11Think")) return;
    ActCol* c = e->actor.col;
    // Set again every tick and cleared just for frames between 10 and 30 of the attack below, so
    // an attack cut short can't leave the flag cleared.
    c->spheres[1].flags |= 0x8;
    if (Anim(e) == 15 && gFrameCount % 3 == 0) Sfx(e, Random(2) == 0 ? 9 : 8, 70, 128);
    // Operand 0 is animation 10 by the rule in RunKind.
    if (!Doing(e, kNmePlayAnim) || e->current.operand.word != 0) return;
    const float f = e->actor.anim ? e->actor.anim->frame : 0.0f;
    if (f > 10.0f && f < 30.0f) c->spheres[1].flags &= ~0x8;
    if (At(e, 46.0f)) Sfx(e, 123, 100, 128);
    if (At(e, 24.0f)) {
        Sfx(e, 11, 100, 128);
        Vec3 p = SphereFoot(e, 1, c->spheres[1].radius);
        EffectSmokeRingScaled(&p, 4, 2.0f, 2.0f);
        DebrisPair(&p);
    }
}

void Type12(NmeRecord* e) {
    if (!Doing(e, kNmeJump)) return;
    Actor* a = &e->actor;
    // The jump is timed by this counter. NMERunInstructions has already raised it when behaviours
    // run, so the first tick reads 1.
    const uint32_t t = e->framesInInstruction;
    if (t == 1) a->velocity = VecScale(a->velocity, 0.3f);
    if (t == 9) a->velocity.y = e->current.operand.point[0].y;
    if (t >= 9 && t <= 13) a->flags &= ~kActFloats;
    if (t >= 14) a->flags |= kActFloats;
    if (t <= 17) {
        a->velocity.y += gGravity / 3.0f;
        AccelerateActor(a, e->current.operand.point[0].z, 20.0f);
    }
    // The script's kNmeJump finishes when animation 8 ends, so starting it here also sets when the
    // jump is over.
    if (t == 35) PlayAnim(a, 8, 0, 0, 0.0f);
    // A hover: height is held and sideways speed falls to a fifth each tick, 10 to 2 to 0.4,
    // before the dive that gains 4 downward per tick from 35 on.
    if (t >= 18 && t <= 34) {
        a->velocity.x *= 0.2f, a->velocity.z *= 0.2f;
        a->velocity.y = 0.0f;
    }
    if (t >= 35) a->velocity.y -= 4.0f;
}

void Type13(NmeRecord* e) {
    Actor* a = &e->actor;
    // Clears the flags from bit 17 up so that the next line can set two of them afresh; others in
    // that range don't survive this tick.
    a->flags &= 0x1FFFFu;
    if (!Ground(e) || Anim(e) == 12) a->flags |= 0x60000;
    if (Anim(e) == 6 && e->framesInInstruction == 2) Sfx(e, 77, 100, 60);
    if (Anim(e) == 15)
        for (float f : {127.0f, 133.0f, 139.0f, 145.0f, 151.0f, 157.0f})
            if (At(e, f)) Sfx(e, 76, 50, 128);
    if (Doing(e, kNmeJump)) {
        if (e->framesInInstruction == 2) Sfx(e, 118, 50, 128);
        a->targetAngles.x += 0.08f;
    }
    // Comes after the jump's pitching, so a grounded enemy levels out even while the jump
    // instruction is still running.
    if (Ground(e)) a->targetAngles.x = 0.0f;
    if (Landed(e) && Anim(e) == 8) {
        Sfx(e, 75, 100, 128);
        EffectSmokeRingScaled(&a->position, 3, 0.0f, 2.0f);
        a->angles.x -= 1.0f;
    }
}

void Type14(NmeRecord* e) {
    Actor* a = &e->actor;
    if ((Anim(e) == 5 && At(e, 157.0f)) || (Anim(e) == 10 && At(e, 191.0f))) Sfx(e, 73, 100, 128);
    if (Anim(e) == 11 && !e->loopA.buffer) StartLoopSfx(&e->loopA, 74, 100, &a->position, 128);
    // Once the loop has a volume it follows the ground and not the animation: it stops in the air
    // and starts again on touching down.
    if (e->loopA.baseVolume > 0) {
        if (!Ground(e)) StopLoopSfx(&e->loopA);
        else if (!e->loopA.buffer) StartLoopSfx(&e->loopA, 74, 100, &a->position, 128);
    }
    if (Doing(e, kNmePlayAnim) && e->current.operand.word == 1) {
        AccelerateActor(a, 0.85f, a->beh ? a->beh->speedCap : 0.0f);
        // Keeps the animation in step with the movement: a speed of 4 plays it at 1.2.
        SetAnimSpeed(a, 0.3f * VecLength(a->velocity));
        if (e->framesInInstruction > 200) NmeKill(e);
    }
}

void Type17(NmeRecord* e) {
    if (Doing(e, kNmeStand) && (e->framesInInstruction == 18 || e->framesInInstruction == 27)) Sfx(e, 51, 100, 128);
    // Each attack has its own impact tick, matched exactly so that the ring, shake and footprint
    // come once per swing.
    const bool slam = Doing(e, kNmePlayAnim) && ((e->current.operand.word == 0 && e->framesInInstruction == 54) ||
                                                  (e->current.operand.word == 1 && e->framesInInstruction == 9));
    if (!slam || !NmeHasParts(e, kNeedCol, "NmeType17Think")) return;
    Vec3 p = SphereFoot(e, 1, e->actor.col->spheres[1].radius - 2.0f);
    EffectSmokeRingScaled(&p, 6, 0.0f, 0.5f);
    DebrisPair(&p);
    CameraShakeAt(&e->actor.position, 6, 800.0f, 600.0f, 1, 10);
    Sfx(e, 50, 100, 128);
    SpawnFootprint(&p, 10, 0.0f, 0.2f);
}

void Type20(NmeRecord* e) {
    Actor* a = &e->actor;
    // Without a behaviour row both values are zero.
    const float accel = a->beh ? a->beh->accel : 0.0f, max = a->beh ? a->beh->runSpeed : 0.0f;
    const int32_t anim = Anim(e);
    if (anim == 15 && a->anim && !a->anim->loop) AccelerateActor(a, accel, max);
    if (anim == 6) AccelerateActor(a, 2.0f * accel, max);
    if (anim == 10) a->velocity.x *= 0.5f, a->velocity.z *= 0.5f;
    // Pins the wanted heading to the present one, cancelling a turn while animation 5 plays.
    if (anim == 5) a->targetAngles.y = a->angles.y;
    if (Landed(e)) {
        EffectSmokeRingScaled(&a->position, 3, 0.0f, 2.0f);
        CameraShakeAt(&a->position, 6, 2000.0f, 500.0f, 1, 2);
        Sfx(e, 54, 100, 128);
    }
    if (anim == 15 && AnimPassedFrame(a, 42.0f)) Sfx(e, 52, 100, 128);
    if (anim == 15 && AnimPassedFrame(a, 60.0f)) Sfx(e, 53, 100, 128);
    if (anim == 5 && AnimPassedFrame(a, 25.0f)) Sfx(e, 52, 50, 128);
    if (anim == 5 && AnimPassedFrame(a, 35.0f)) Sfx(e, 53, 50, 128);
}

void Type24(NmeRecord* e) {
    if (Anim(e) != 0 || e->framesInInstruction <= 25 || gFrameCount % 10 != 0) return;
    Sfx(e, 84, 60, 128);
    // Later shots get more lift: at tick 50 the extra is (50 - 25) / 2.5 = 10. FireProjectiles can
    // return null, in which case nothing is adjusted.
    if (Projectile* shot = FireProjectiles(&e->actor, 8, 0)) shot->body.velocity.y += ((float)e->framesInInstruction - 25.0f) / 2.5f;
}

// The ball-carrying creature: a slow wobbling spin at rest, the ball sucked in during its attack.
void Type28(NmeRecord* e) {
    Actor* a = &e->actor;
    if (gFrameCount % 64 == 63 && Random(20) < 5) Sfx(e, 25, 100, 128);
    const bool holds = gBall.holder == a;
    if (holds && gBallKind == 1) {
        a->velocity.y -= gGravity / 3.0f;
        // The carried ball pops once the creature is sinking at 2.5 or faster and is more than 500
        // below the hand.
        if (a->velocity.y <= -2.5f && gHand.position.y - a->position.y > 500.0f) PopBall();
    }
    if (e->attackFrames == 0) {
        LoopFade(&e->loopA, 5);
        Vec3 r = {(float)Random(21) - 10.0f, (float)Random(21) - 10.0f, (float)Random(21) - 10.0f};
        VecNormalize(&r);
        // A small random nudge to the old axis makes it wander instead of jumping. It is
        // normalised again to stay a unit axis, and the turn is held at 0.035 radians, about two
        // degrees.
        Vec3 axis = {a->spin.x + r.x * 0.05f, a->spin.y + r.y * 0.05f, a->spin.z + r.z * 0.05f};
        VecNormalize(&axis);
        a->spin.x = axis.x, a->spin.y = axis.y, a->spin.z = axis.z;
        a->spin.angle = 0.035f;
        // A nearly still ball is rolled along with the surface under it: the topmost point is
        // turned by the spin, and its sideways shift is the distance to roll. A ball already
        // moving faster is left to its own motion.
        if (holds && VecLengthXZ(gBall.velocity) < 0.3f) {
            const Vec3 up = {0.0f, a->radius, 0.0f};
            Vec3 v;
            VecRotateAxisAngle(&v, &up, &a->spin);
            RollObject(&gBall, v.x, v.z);
        }
        return;
    }
    // With attackFrames non-zero the index is a place in the attack list, so the stages below
    // depend on the order of that list.
    const int8_t i = e->index;
    if (i == 2 || i == 3) {
        if (!e->loopA.buffer) StartLoopSfx(&e->loopA, 26, 100, &a->position, 128);
        gBall.velocity.x *= 0.5f, gBall.velocity.z *= 0.5f;
    } else {
        LoopFade(&e->loopA, 5);
    }
    if (i >= 1 && i <= 3) {
        Vec3 d = VecSub(gBall.position, a->position);
        const float angles[3] = {WrapAngle(-atan2f(d.y, VecLengthXZ(d)) - 0.3f), WrapAngle(atan2f(d.x, d.z)), 0.0f};
        Quat q;
        EulerToQuat(&q, angles);
        float turn = 0.1f;
        if (Doing(e, kNmePlayAnim)) {
            a->velocity = VecScale(a->velocity, 0.6f);
            // The pull grows from 1 to 3 over 19 ticks and stays there. At 3 the ball gets a
            // stretch of -3 along the line to the creature and a second factor of 0.5.
            float k = (float)e->framesInInstruction * 2.0f / 19.0f + 1.0f;
            if (k > 3.0f) k = 3.0f;
            Vec3 unit = d;
            VecNormalize(&unit);
            SquashActor(&gBall, &unit, -k, 1.0f - k / 6.0f);
            turn = 0.3f;
        }
        Quat out;
        QuatTurnToward(&a->rotation, &q, turn, &out);
        a->rotation = out;
        // Rotation is set directly in these stages, so the idle spin is zeroed to add nothing to
        // it.
        a->spin.angle = 0.0f;
    } else if (i == 4) {
        a->spin.angle = 0.0f;
        if (e->framesInInstruction > 4) {
            const Vec3 fwd = {0.0f, 0.0f, 1.0f};
            Vec3 v;
            VecRotateByQuat(&v, &fwd, &a->rotation);
            // Keeps just the heading of the current facing, so turning towards it stands the
            // creature upright without swinging it round.
            const AxisAngle upright = {0.0f, 1.0f, 0.0f, atan2f(v.x, v.z)};
            Quat q, out;
            AxisAngleToQuat(&q, &upright);
            QuatTurnToward(&a->rotation, &q, 0.5f, &out);
            a->rotation = out;
        }
    }
}

// The creature the hand can ride: it lands with a thump and a squash.
void Type29(NmeRecord* e) {
    Actor* a = &e->actor;
    if (Landed(e)) {
        // Tests the speed from before the landing. Softer landings still get the animation and
        // squash below, but no thump or smoke.
        if (e->lastVelocityY < -5.0f) {
            Sfx(e, 20, 100, 128);
            EffectSmokeRingScaled(&a->position, 4, 0.0f, 2.0f);
        }
        PlayAnim(a, 5, 1, 0, 0.0f);
        Vec3 unit = a->velocity;
        VecNormalize(&unit);
        // The squash is a tenth of the vertical speed, so 12 gives 1.2, with the behaviour row's
        // squashMax passed as its limit, or 0 without a row.
        SquashActor(a, &unit, fabsf(a->velocity.y * 0.1f), a->beh ? a->beh->squashMax : 0.0f);
    }
    if (gHand.holder == a) a->flags |= kActNoLimit;
    else a->flags &= ~kActNoLimit;
}

void Type34(NmeRecord* e) {
    const int32_t anim = Anim(e);
    // This writes to the shared behaviour table, not to the enemy, so the values reach whatever
    // else reads row 34 until the next write.
    ActBeh* row = &gActBehTable[34];
    row->speedCap = anim == 9 ? 160.0f : 40.0f;
    row->runSpeed = anim == 9 ? 8.0f : 2.0f;
    StomperDress(e, &gHand.position, false);
}

}  // namespace

NmeThinkFn NmeThinkOf(int32_t type) {
    // A type missing from this table gets nullptr, which NMEThink checks before calling.
    switch (type) {
        case 7: return NmeType7Think;
        case 8: return NmeType8Think;
        case 9: return NmeType9Think;
        case 10: return Type10;
        case 11: return Type11;
        case 12: return Type12;
        case 13: return Type13;
        case 14: return Type14;
        case 15: return NmeType15Think;
        case 16: return NmeType16Think;
        case 17: return Type17;
        case 18: return NmeType18Think;
        case 19: return NmeType19Think;
        case 20: return Type20;
        case 21: return NmeType21Think;
        case 22: return NmeType22Think;
        case 23: return NmeType23Think;
        case 24: return Type24;
        case 25: return NmeType25Think;
        case 26: return NmeType26Think;
        case 27: return NmeType27Think;
        case 28: return Type28;
        case 29: return Type29;
        case 30: return NmeType30Think;
        case 31: return NmeType31Think;
        case 33: return NmeType33Think;
        case 34: return Type34;
        case 35: return NmeType35Think;
        case 36: return NmeType36Think;
        case 37: return NmeType37Think;
        case 38: return NmeType38Think;
        case 39: return NmeType39Think;
        case 40: return NmeType40Think;
        case 41: return NmeType41Think;
        case 42: return NmeType42Think;
        case 45: return NmeType45Think;
        case 50: return NmeType50Think;
        case 53: return NmeType53Think;
        case 54: return NmeType54Think;
        default: return nullptr;  // its script alone
    }
}

void behave::StomperDress(NmeRecord* e, const Vec3* shakeAt, bool slowWholeAttack) {
    Actor* a = &e->actor;
    const int32_t anim = Anim(e);
    if (anim == 5 && At(e, 84.0f)) Sfx(e, 44, 255);
    if (anim == 9 && (At(e, 28.0f) || At(e, 36.0f))) Sfx(e, 46, 10);
    if (anim == 9 && (At(e, 32.0f) || At(e, 40.0f))) Sfx(e, 47, 10);
    if (anim == 12 && At(e, 56.0f)) Sfx(e, 45, 100);
    if (anim == 15 && At(e, 1.0f)) Sfx(e, 46, 10);
    if (anim == 15 && At(e, 14.0f)) Sfx(e, 47, 10);
    const float f = Frame(e);
    const bool late = anim == 12 && f > 48.0f;
    if (late) {
        const Vec3 p = {a->position.x + (float)Random(5) - 2.0f, a->position.y - a->radius + 3.0f, a->position.z + (float)Random(5) - 2.0f};
        const Vec3 still = {0.0f, 0.0f, 0.0f};
        EffectSpawn(0, &p, &still, nullptr, nullptr);
    }
    // Drag is set on every tick and goes back to the row's value when the animation passes, with a
    // negative airDamp taken as zero. slowWholeAttack widens the slow part from the frames after
    // 48 to the whole of animation 12.
    if (late || (slowWholeAttack && anim == 12)) {
        a->groundDrag = 0.96f;
    } else if (a->beh) {
        a->groundDrag = a->beh->airDamp < 0.0f ? 0.0f : a->beh->airDamp;
    }
    // The window spans several frames, so the test for a shake already running stops it from being
    // started again on each of them.
    if (anim == 5 && f > 83.0f && f < 90.0f && gCameraShake.ticksLeft == 0) CameraShakeAt(shakeAt, 50, 700.0f, 350.0f, 1, 2);
}

bool AnimAtFrame(float frame, const Actor* actor) { return AnimPassedFrame(actor, frame); }

void NmeSpinAboutY(NmeRecord* e, float rate) {
    e->actor.spin.x = 0.0f, e->actor.spin.y = 1.0f, e->actor.spin.z = 0.0f;
    // The sign flips every frame, so successive turns cancel and the body shudders about the
    // vertical instead of revolving.
    e->actor.spin.angle = (gFrameCount & 1) ? rate : -rate;
    e->actor.flags &= ~kActRolls;
}

int32_t SpawnFootprint(const Vec3* position, int32_t n, float lift, float growth) {
    // A footprint that lives no ticks has no fade to spread over them.
    if (n <= 0) {
        DebugPrintf("SpawnFootprint: a footprint of size %d refused\n", n);
        return 0;
    }
    auto* d = static_cast<Decal*>(Jalloc((int32_t)sizeof(Decal), 1, "Footprnt"));
    if (!d) return 0;
    TextureRecord* texture = nullptr;
    FindTexture(&texture, NameHash("palvoprnt.bmp"), 0);
    const float at[3] = {position->x, position->y, position->z};
    if (!SetupDecal(d, at, nullptr, (float)(n / 2 + 1), (float)n, texture, 6)) {
        // The decal is still owned here when setup fails, so it is freed; after a good setup it is
        // handed to AddDecal.
        Jfree(&d);
        return 0;
    }
    // These values go in after SetupDecal, which fills the same record. The print starts at size
    // zero and grows by growth.
    d->position[1] += lift;
    if (gLevel == 13 && d->position[1] < 0.5f) d->position[1] = 0.5f;
    d->size = 0.0f;
    d->alpha = 150;
    d->targetAlpha = 0;
    // Spreads the starting alpha over n ticks: 10 gives a step of 15.
    d->fadeSpeed = (uint8_t)(150 / n);
    d->normal[0] = 0.0f, d->normal[1] = 1.0f, d->normal[2] = 0.0f;
    d->sizeRate = growth;
    return AddDecal(d) != nullptr;
}

void ShockwaveRing(Decal* ring) {
    // A ring that has nearly faded no longer hits.
    if (!ring || ring->alpha <= 20) return;
    const float size = ring->size;
    const bool handDown = gHand.col && gHand.col->onGround;
    if (handDown && gHandInvulnerable == 0 && gPlayerStats.blinkTicks == 0) {
        const float dx = gHand.position.x - ring->position[0], dz = gHand.position.z - ring->position[2];
        const float d = sqrtf(dx * dx + dz * dz);
        // Only a band near the rim hits: at size 20, distances between 150 and 200. Because the
        // lower bound is strict, d is above zero in here and the divisions below are sound.
        if (7.5f * size < d && d < 10.0f * size) {
            HurtHand(2, 1);
            // Pushes straight away from the centre with strength 8: an offset of 30 and 40 is
            // distance 50 and adds 4.8 and 6.4. The upward speed is set, not added, so repeated
            // hits don't stack it.
            gHand.velocity.x += dx * 8.0f / d;
            gHand.velocity.z += dz * 8.0f / d;
            gHand.flags |= 0x2000;
            gHand.velocity.y = 6.0f;
        }
    }
    if (gBall.col && gBall.col->onGround) {
        const float dx = gBall.position.x - ring->position[0], dz = gBall.position.z - ring->position[2];
        const float d = sqrtf(dx * dx + dz * dz);
        // The ball's band begins a little further in, at 140 for size 20, and its push is 6.
        if (7.0f * size < d && d < 10.0f * size) {
            gBall.velocity.x += dx * 6.0f / d;
            gBall.velocity.z += dz * 6.0f / d;
            gBall.velocity.y = 6.0f;
        }
    }
}

void SpawnDebris(const Vec3* position, const Vec3* velocity, int32_t type, float scaleA, float scaleB) {
    Projectile* p = NewProjectile((int16_t)type);
    if (!p) return;
    p->body.position.x = position->x + (float)Random(21) - 10.0f;
    p->body.position.z = position->z + (float)Random(21) - 10.0f;
    p->body.position.y = position->y + (float)Random(21) - 10.0f;
    p->body.velocity = *velocity;
    MoveProjectile(p, nullptr, 0);
    for (Sprite& s : p->trail) {
        // The start sizes take scaleA and the end size scaleB, so a piece can grow or shrink over
        // its life. The fraction is dropped: 25 at 0.5 becomes 12.
        s.width = (uint16_t)(s.width * scaleA);
        s.height = (uint16_t)(s.height * scaleA);
        s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * scaleA);
        s.anim.sizeEnd = (uint16_t)(s.anim.sizeEnd * scaleB);
    }
    // Linked last, once position, velocity and sprite sizes are settled.
    LinkProjectile(p);
}

void EmitSideJets(NmeRecord* e, const Vec3* velocity) {
    for (float x : {20.0f, -20.0f}) {
        const Vec3 offset = {x, -4.0f, 4.0f};
        Vec3 turned;
        // The offset turns with the full rotation, so the jets stay at the creature's sides when
        // it tilts.
        VecRotateByQuat(&turned, &offset, &e->actor.rotation);
        const Vec3 at = VecAdd(e->actor.position, turned);
        if (Effect* fx = EffectSpawn(12, &at, velocity, nullptr, nullptr)) {
            // One draw serves width, height and start size, so they change by the same amount. The
            // cast comes before the subtraction so that low draws can go negative.
            const int32_t r = (int32_t)Random(110) - 55;
            fx->sprite.width = (uint16_t)(fx->sprite.width + r);
            fx->sprite.height = (uint16_t)(fx->sprite.height + r);
            fx->sprite.anim.sizeStart = (uint16_t)(fx->sprite.anim.sizeStart + r);
        }
    }
}

void WakeSideEnemies() {
    // Slot 0 is left out, and the count check covers levels with fewer than three enemies.
    for (int32_t i = 1; i <= 2 && i < gNmeCount; i++) {
        NmeRecord* e = &gNmeArray[i];
        if (e->attackFrames != 0) continue;
        NmeStartAttack(e);
        // Enters the attack list at its third entry without testing its condition. The time must
        // be set afterwards, because loading an instruction overwrites timeLeft with its duration.
        NMESetInstruction(e, 2, 1);
        e->timeLeft = 300;
    }
}

int32_t WorldOfLevel() {
    // The numbering runs backwards: levels up to 2 give 2, levels 3 and 4 give 1, and later ones
    // give 0.
    if (gLevel <= 2) return 2;
    if (gLevel <= 4) return 1;
    return 0;
}
