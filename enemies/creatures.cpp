// The ordinary creatures beside their scripts: sounds and dust timed to their animations, the
// shooters and chargers, the ball thieves, the creature the hand mounts, the sorcerer that bats
// shots back and the hub's singing creature. Each runs once a tick after its enemy's script.
#include "enemies/creatures.h"

#include <cmath>
#include <cstdio>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "enemies/nmebehave.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "render/screenpass.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/worldfx.h"

using namespace behave;

// Adds to each enemy's script, tick by tick, what the script does not do: a think function reads
// the animation, frame and instruction its record has reached and answers with sounds, effects,
// forces, shots or a jump to another instruction. Much of the memory between ticks is in the
// record's own counters (state, wait, coolDown), whose meaning differs from one creature to the
// next. The ball, the hand and the frame counter are shared globals, so a change made here is seen
// by the creatures that think later. The singing creature also keeps a record of its own and reads
// its notes through this hook, which may be null.
const uint8_t* (*gNmeSongCodeHook)(int32_t entry) = nullptr;

namespace {

constexpr float kPiF = 3.141592654f;
const Vec3 kStill = {0.0f, 0.0f, 0.0f};

bool Carries(const NmeRecord* e) { return gBall.holder == &e->actor; }
// The index comes from pointer subtraction, so the record must be an element of gNmeArray.
int32_t IndexOf(const NmeRecord* e) { return (int32_t)(e - gNmeArray); }
void SetFlag(Actor* a, uint32_t flag, bool on) {
    if (on) a->flags |= flag;
    else a->flags &= ~flag;
}
// The enemy's own collision radius: its first sphere's.
float BodyRadius(const NmeRecord* e) { return e->actor.col ? e->actor.col->spheres[0].radius : e->actor.radius; }

}  // namespace

// ---- creatures dressed by their animations ----

void NmeType15Think(NmeRecord* e) {
    if (Anim(e) == 15 && gFrameCount % 10 == 0) Sfx(e, 68, 50);
}

// Anim 15 rearms the reaction to a touch by clearing state. The first touch after that sets state
// to 1, so the push, the ball's release and the jump to instruction 3 happen once until anim 15
// plays again.
void NmeType19Think(NmeRecord* e) {
    Actor* a = &e->actor;
    const int32_t anim = Anim(e);
    if (anim == 4 && At(e, 136.0f)) Sfx(e, 128, 100);
    if (anim == 9 && (At(e, 119.0f) || At(e, 123.0f))) Sfx(e, 56, 100);
    if (anim == 10 && At(e, 87.0f)) Sfx(e, 127, 100);
    if (anim == 15 && (At(e, 69.0f) || At(e, 84.0f))) Sfx(e, 56, 100);
    // The flag is rewritten on each tick from the animation alone, so a value set elsewhere does
    // not outlive this call.
    if (anim == 6) e->flags |= kNmeVulnerable;
    else e->flags &= ~kNmeVulnerable;
    if (anim == 5 && (VecDist(&a->position, &gHand.position) <= 100.0f || VecDist(&a->position, &gBall.position) <= 100.0f))
        e->timeLeft = 1;
    if (anim == 15) e->state = 0, e->coolDown = 0;
    SetFlag(a, kActNoLimit, anim == 9);
    if ((e->flags & kNmeTouched) && e->state == 0) {
        a->targetAngles.y = a->angles.y;
        ThrustActor(a, -3.0f, 20.0f);
        e->state = 1;
        e->coolDown = 2000;
        e->attackFrames = 0;
        // The ball is let go before it gets its velocity: 9 upwards, then a push along the
        // creature's yaw.
        if (Carries(e)) {
            NmeReleaseBall();
            gBall.velocity.y = 9.0f;
            PushActorAlongYawOf(a, &gBall, 5.0f, 30.0f);
        }
        NmeJumpToInstruction(IndexOf(e), 3);
    }
    if (a->position.y < -100.0f) NmeKill(e);
}

void NmeType21Think(NmeRecord* e) {
    SetFlag(&e->actor, kActNoLimit, Anim(e) == 9);
    StomperDress(e, &e->actor.position, true);
}

// Footsteps, a sliding loop and sparks follow the animation, while the stomp follows the jump
// instruction. The deadly touch lasts as long as that instruction, because the first tick outside
// it clears the flag and returns.
void NmeType23Think(NmeRecord* e) {
    Actor* a = &e->actor;
    const int32_t anim = Anim(e);
    if (anim == 5 && (At(e, 15.0f) || At(e, 47.0f))) Sfx(e, 40, 50);
    if (anim == 5 && (At(e, 31.0f) || At(e, 63.0f))) Sfx(e, 41, 50);
    if (anim == 9 && At(e, 122.0f)) Sfx(e, 40, 100);
    if (anim == 9 && At(e, 128.0f)) Sfx(e, 41, 100);
    if (anim == 10 && (At(e, 94.0f) || At(e, 105.0f))) Sfx(e, 39, 100);
    if (anim == 11) NmeTurnTowards(e, &gHand.position, 0.0f, 1);
    if (anim == 5) LoopKeep(e, &e->loopA, 38, 100, 128);
    else LoopFade(&e->loopA, 5);
    if (anim == 10 && (gFrameCount & 1)) {
        const Vec3 p = {a->position.x + (float)Random(11) - 5.0f, a->position.y + 25.0f, a->position.z + (float)Random(11) - 5.0f};
        const Vec3 v = {(float)Random(5) - 2.0f, 4.0f, (float)Random(5) - 2.0f};
        EffectSpawn(18, &p, &v, nullptr, nullptr);
    }
    if (!Doing(e, kNmeJump)) {
        a->flags &= ~kActDeadlyTouch;  // the crush stays once set
        return;
    }
    if (e->framesInInstruction == 2) Sfx(e, 125, 100);
    a->flags |= kActDeadlyTouch | kActCrushes;
    if (Landed(e)) {
        Sfx(e, 42, 200);
        CameraShakeAt(&a->position, 6, 2000.0f, 1000.0f, 1, 2);
        EffectSmokeStar(&a->position, -20.0f);
        SpawnFootprint(&a->position, 20, -28.5f, 0.3f);
    }
}

void NmeType26Think(NmeRecord* e) {
    Actor* a = &e->actor;
    const int32_t anim = Anim(e);
    if (!Doing(e, kNmeFollowPlayer)) a->targetAngles.z = 0.0f;
    // Both loops start together and loopA stands for the pair. The pitch is chosen at that start,
    // so going from anim 13 to 9 while they play leaves the pitch as it was.
    if (anim == 15 || anim == 13 || anim == 9) {
        const int16_t pitch = anim == 9 ? 150 : 120;
        if (!LoopPlaying(&e->loopA)) {
            StartLoopSfx(&e->loopA, 89, 100, &a->position, pitch);
            StartLoopSfx(&e->loopB, 90, 100, &a->position, pitch);
        }
    } else {
        if (LoopPlaying(&e->loopA)) StopLoopSfx(&e->loopA);
        if (LoopPlaying(&e->loopB)) StopLoopSfx(&e->loopB);
    }
    if (Doing(e, kNmeFollowPlayer) && FirstTick(e)) PlayAnim(a, 9, 1, 0, 0.0f);
    // Plays the turning animation for a quarter turn to one side: the difference must lie within
    // 0.4 of pi/2, so between about 1.17 and 1.97 radians, or 67 to 113 degrees. The same turn the
    // other way gives a negative difference and fails the test.
    if (Doing(e, kNmeFacePoint) && FirstTick(e) && fabs(AngleDiff(a->targetAngles.y, a->angles.y) - kPiF / 2.0) < 0.4)
        PlayAnim(a, 10, 0, 0, 0.0f);
    if (Anim(e) == 10) {
        // While anim 10 plays, the target yaw is pinned to the current one so that the actor does
        // not turn as well. When it ends, the yaw jumps to the target and the quaternion is
        // rebuilt from the angles, since the two are stored separately; anim 5 is then stepped at
        // once, in this same tick.
        if (AnimJustEnded(e, 10)) {
            a->angles.y = a->targetAngles.y;
            EulerToQuat(&a->rotation, &a->angles.x);
            PlayAnim(a, 5, 1, 0, 0.0f);
            StepAnim(a);
        } else {
            a->targetAngles.y = a->angles.y;
        }
    }
    if (e->attackFrames == 2) Sfx(e, 88, 100);
    // The knock-over counts down before a new one, so a hit leaves it open to a slam for 60 ticks.
    if (e->state > 0 && --e->state == 10) {
        a->targetAngles.x = 0.0f;
        e->flags &= ~kNmeVulnerable;
        SetAnimSpeed(a, AnimDefaultSpeed(e, Anim(e)));
    }
    // Tips the creature by 270 degrees and freezes its animation. Another touch during the count
    // starts it again at 70, as long as attackFrames is 0.
    if ((a->flags & kActTouchedBall) && e->attackFrames == 0) {
        e->state = 70;
        e->wait = 70;
        a->targetAngles.x = 3.0f * kPiF / 2.0f;
        e->flags |= kNmeVulnerable;
        SetAnimSpeed(a, 0.0f);
    }
}

// The collision sphere's radius drives the size of the model and the shadow, so whatever changes
// the sphere changes the look with it. Collision and behaviour records are required; animation and
// shadow are tested where they are used.
void NmeType33Think(NmeRecord* e) {
    if (!NmeHasParts(e, kNeedCol | kNeedBeh, "NmeType33Think")) return;
    Actor* a = &e->actor;
    if (e->statsCounter > 0) e->statsCounter--;
    ColSphere& s = a->col->spheres[0];
    // On frame 1 the sphere starts at half the behaviour radius. Radius and target are set
    // together so that there is no difference left to grow or shrink through.
    if (gFrameCount == 1) {
        s.radius = s.targetRadius = a->beh->radius / 2.0f;
        if (a->anim) a->anim->frame = 1.0f;
    }
    // A row without a radius gives no size to follow.
    if (a->beh->radius <= 0.0f) return;
    // The scale is 0.08 at full radius and in proportion below it: a sphere at half the behaviour
    // radius gives 0.5 * 0.08 = 0.04.
    const float k = s.radius / a->beh->radius * 0.08f;
    a->scale = {k, k, k};
    if (a->shad) a->shad->size = s.radius * 0.8f;
}

// Compares squared distances: the hand within 60 units (3600) starts anim 5, and it must be beyond
// about 60.8 (3700) when that ends for anims 6 and 15 to follow. The gap keeps a hand on the edge
// from flipping the creature to and fro.
void NmeType45Think(NmeRecord* e) {
    Actor* a = &e->actor;
    const int32_t anim = Anim(e);
    const float d2 = VecDistSq(&a->position, &gHand.position);
    if (anim == 5 || anim == 6) {
        a->velocity.x = a->velocity.z = 0.0f;
        a->targetAngles.y = a->angles.y;
    }
    if (anim == 5 && AnimJustEnded(e, 5) && d2 > 3700.0f) {
        PlayAnim(a, 6, 0, 0, 0.0f);
        PlayAnim(a, 15, 1, 1, 0.0f);
    }
    if ((anim == 9 || anim == 15) && d2 <= 3600.0f) PlayAnim(a, 5, 0, 0, 1.3f);
}

// Fits the movement to anim 15: still before frame 20, free up to 36, then slowed by 0.7 a tick,
// so a speed of 10 becomes 7 and then 4.9. The frames are absolute numbers, not counted from the
// animation's start.
void NmeType50Think(NmeRecord* e) {
    if (Anim(e) != 15) return;
    Actor* a = &e->actor;
    const float f = Frame(e);
    if (f < 20.0f) a->velocity = kStill;
    if (f > 36.0f) a->velocity = VecScale(a->velocity, 0.7f);
}

// The index picks one tick out of 20, so enemies 0 to 19 take turns and two of them do not call on
// the same tick.
void NmeType53Think(NmeRecord* e) {
    if (IndexOf(e) == (int32_t)(gFrameCount % 20) && Random(100) < 20) Sfx(e, 235, 60);
}

void NmeType54Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (Doing(e, kNmeJump) && e->framesInInstruction == 2) Sfx(e, 104, 50, 140);
    if (!Ground(e)) return;
    if (Anim(e) != 7) {
        if (At(e, 35.0f)) Sfx(e, 218, 50);
        a->velocity.x *= 0.6f, a->velocity.z *= 0.6f;
    }
    // Leaving the box turns the creature to its centre and restarts the script at instruction 1.
    // With minX 100 and sizeX 50 the centre's x is 125. The cool-down of 80 keeps this from being
    // repeated on each tick while it is still on its way back.
    if (e->coolDown == 0 && !PointInBoxXZ(&e->box, &a->position)) {
        const Vec3 centre = {e->box.minX + e->box.sizeX / 2.0f, 0.0f, e->box.minZ + e->box.sizeZ / 2.0f};
        a->targetAngles.y = HeadingTo(a->position, centre);
        NMESetInstruction(e, 1, 0);
        e->coolDown = 80;
    }
}

// ---- shooters and chargers ----

void NmeType7Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (e->state == 1 && e->wait == 0) {
        if (a->flags & kActTouchedBall) {
            e->state = 20;
            gBall.velocity.x += 3.0f * a->velocity.x;
            gBall.velocity.y += 3.0f * a->velocity.y;
            gBall.velocity.z += 3.0f * a->velocity.z;
        }
        // Once the cool-down has run out the charge ends. The new value of 100 also blocks the
        // distance test further down, so the next charge cannot start on this tick.
        if (e->coolDown == 0) e->coolDown = 100, e->state = 0;
        NmeMoveTowards(e, &gBall.position, 0.0f, 0x2001);
    }
    if (e->state > 1) e->state--;
    if (e->attackFrames == 0 && e->coolDown == 0 && VecDist(&a->position, &gBall.position) <= 130.0f) {
        e->coolDown = 150;
        e->state = 1;
    }
    if (Anim(e) == 12) {
        const float flat = VecDistXZ(&a->position, &gHand.position);
        // The hand comes first here, where the other calls pass the creature's own position first,
        // so the yaw points from the hand to the creature. Swapping the two would turn it half
        // round.
        a->targetAngles.y = HeadingTo(gHand.position, a->position);
        a->targetAngles.x = WrapAngle(atan2f(-(a->position.y - gHand.position.y), flat));
        a->targetAngles.z = 0.0f;
        TurnActorAngle(a, 1);
        TurnActorAngle(a, 0);
    }
    if (FirstTick(e) && Anim(e) == 3) {
        Sfx(e, 102, 100);
        FireProjectiles(a, 10, 0);
        a->targetAngles.x = 0.0f;
    }
}

// Switches between rolling and spinning on the spot. A touch clears kActRolls and gives a spin
// about a random axis; the block at the end gives rolling back once the spin has died down or the
// creature moves. The horizontal speed s is measured once, before any of these changes.
void NmeType8Think(NmeRecord* e) {
    Actor* a = &e->actor;
    const float s = VecLengthXZ(a->velocity);
    if (e->flags & kNmeTouched) {
        RandomizeSpinAxis(a);
        a->spin.angle = 3.0f;
        a->flags &= ~kActRolls;
        e->effectTicks[0] = 500;
    }
    if (a->flags & kActRolls) {
        if (!Doing(e, kNmeFollowPlayer)) {
            a->flags &= ~kActKnocksBall;
            // When it is nearly still it turns towards the hand through the quaternion directly,
            // and at random moments gets a spin about the vertical.
            if (s < 0.1f) {
                const AxisAngle toHand = {0.0f, 1.0f, 0.0f, atan2f(gHand.position.x - a->position.x, gHand.position.z - a->position.z)};
                Quat want, out;
                AxisAngleToQuat(&want, &toHand);
                QuatTurnTowardAlt(&a->rotation, &want, 0.8f, &out);
                a->rotation = out;
                if (Random(70) == 0) NmeSpinAboutY(e, 0.96f);
            }
        } else {
            a->flags |= kActKnocksBall;
            // A hop needs more than 20 ticks of following first, then comes at random with a spin
            // and 9 added to the upward speed.
            if (e->framesInInstruction > 20 && Random(70) == 0) {
                NmeSpinAboutY(e, 0.96f);
                e->effectTicks[0] = 50;
                a->velocity.y += 9.0f;
            }
        }
    }
    if (!(a->flags & kActRolls)) {
        // The wait is renewed to 2 on each tick of the spin, which holds the script back until the
        // spin angle is 0.01 or less.
        if (s < 0.1f && fabsf(a->spin.angle) > 0.01f) {
            e->wait = 2;
        } else {
            a->spin.angle = 0.0f;
            a->flags |= kActRolls;
        }
    }
}

void NmeType9Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (Doing(e, kNmeJump) && FirstTick(e) && Anim(e) != 12) Sfx(e, 104, 100);
    if (e->attackFrames != 0) {
        if (e->attackFrames == 2) StartLoopSfx(&e->loopA, 105, 100, &a->position, 128);
        // Set from the default speed, not from the current one, so doing it on each tick of the
        // attack does not double it again and again.
        SetAnimSpeed(a, 2.0f * AnimDefaultSpeed(e, Anim(e)));
        // After 100 attack frames the fuse starts. The anim 12 test keeps it from starting over on
        // the following ticks, and the explosion below does not look at attackFrames, so a fuse
        // once lit burns down even if the attack ends.
        if (e->attackFrames >= 100 && Anim(e) != 12) {
            PlayAnim(a, 12, 0, 0, 0.0f);
            e->wait = 100;
        }
    }
    if (Anim(e) == 12 && AnimJustEnded(e, 12)) {
        SetFade(255, 200, 50, 255);
        Blast(&a->position, 60.0f, 180.0f, a, 30.0f, 0.5f);
        CameraShakeAt(&a->position, 14, 2500.0f, 1250.0f, 1, 3);
        Sfx(e, 106, 255);
        // The kill comes last because the blast, the shake and the sound still use the creature's
        // position and record.
        NmeKill(e);
    }
}

void NmeType22Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (FirstTick(e)) {
        if (Doing(e, kNmeMoveTo)) {
            PlayAnim(a, 13, 0, 0, 0.0f);
            PlayAnim(a, 15, 1, 1, 0.0f);
        } else if (Doing(e, kNmeFacePoint)) {
            PlayAnim(a, 5, 1, 0, 0.0f);
        } else if (Doing(e, kNmeStand) && Random(10) < 5) {
            Sfx(e, 37, 100);
        }
    }
    if (Anim(e) == 13) {
        const AnimRange* r = AnimRangeOf(e, 13);
        // Holds it still for the first half of anim 13. The middle is a whole number: a range from
        // 40 to 61 gives 101 / 2 = 50.
        if (r && Frame(e) < (float)((r->first + r->last) / 2)) a->velocity = kStill;
    }
    if (e->attackFrames == 2) Sfx(e, 37, 100);
    if (Anim(e) != 12) {
        LoopFade(&e->loopB, 5);
        a->targetAngles.x = 0.0f;
        return;
    }
    // The nearer of hand and ball is chosen on the instruction's first tick and kept in state, so
    // the stream does not swing between them when the distances change. Equal distances choose the
    // ball.
    if (FirstTick(e))
        e->state = VecDistSq(&a->position, &gHand.position) < VecDistSq(&a->position, &gBall.position) ? 1 : 2;
    const Vec3& target = e->state == 1 ? gHand.position : gBall.position;
    // The difference runs from the target to the creature, so pi is added to the yaw to face the
    // target. The pitch is shifted by 0.4 radians, about 23 degrees.
    const Vec3 d = VecSub(a->position, target);
    a->targetAngles.y = WrapAngle(atan2f(d.x, d.z) + kPiF);
    a->targetAngles.x = WrapAngle(atan2f(d.y, VecLengthXZ(d)) - 0.4f);
    const AnimRange* r = AnimRangeOf(e, 12);
    // Shots start more than 35 frames into the range and are then fired on each tick: a range that
    // begins at 200 fires above 235.
    if (r && Frame(e) > (float)r->first + 35.0f) {
        LoopKeep(e, &e->loopB, 36, 80, 128);
        FireProjectiles(a, 6, 0);
    }
}

namespace {

// Acts in anim 11 alone and leaves it at once, so the caller may call it on every tick. It also
// sends the script back to instruction 1.
void CloseMouth(NmeRecord* e) {
    if (Anim(e) != 11) return;
    PlayAnim(&e->actor, 3, 0, 0, 0.0f);
    PlayAnim(&e->actor, 6, 1, 1, 0.0f);
    NMESetInstruction(e, 1, 1);
}

}  // namespace

// Anim 4 is the answer to a blow by the ball and suspends the chase. Otherwise the horizontal
// distance to the hand decides: from 100 it goes back to its own yaw, below 100 it follows, and
// below 65 it opens its mouth and fires.
void NmeType25Think(NmeRecord* e) {
    Actor* a = &e->actor;
    // A ball in the hand does not count as a blow, unless pickUpBlock is set.
    if ((a->flags & kActTouchedBall) && (gBall.holder != &gHand || gPlayerBlock.pickUpBlock != 0)) {
        PlayAnim(a, 4, 0, 0, 0.0f);
        e->wait = -1;
    }
    if (Anim(e) == 4 && AnimJustEnded(e, 4)) PlayAnim(a, 6, 1, 0, 0.0f);
    if (Anim(e) == 5) {
        const float nearest = fminf(VecDist(&a->position, &gBall.position), VecDist(&a->position, &gHand.position));
        if (nearest <= 160.0f) PlayAnim(a, 10, 0, 0, 0.0f);
    }
    if (Anim(e) == 10 && AnimJustEnded(e, 10)) {
        PlayAnim(a, 6, 1, 0, 0.0f);
        NMESetInstruction(e, 1, 1);
    }
    if (gFrameCount % 4 == 0) {
        const Vec3 p = {a->prevPosition.x + a->velocity.x, a->prevPosition.y - 17.0f + a->velocity.y, a->prevPosition.z + a->velocity.z};
        const Vec3 v = {a->velocity.x, a->velocity.y - 1.0f, a->velocity.z};
        EffectSpawn(1, &p, &v, nullptr, nullptr);
    }
    if (Anim(e) == 4) return;
    const float h = VecDistXZ(&a->position, &gHand.position);
    if (gHandInvulnerable != 0 || h >= 100.0f) {
        a->targetAngles.y = e->yawParam;
        CloseMouth(e);
        return;
    }
    if (e->bobPeriod != 0) a->velocity.y -= SinWave((float)e->bobPeriod, 0.0f, (int32_t)gFrameCount) * e->bobAmplitude * 0.5f;
    // It follows the hand along one axis of its beat only, at the hand's height.
    const bool alongX = e->normal[0] && (e->normal[0]->flags & 0x8);
    const Vec3 chase = {alongX ? gHand.position.x : e->target.x, gHand.position.y + 15.0f, alongX ? e->target.z : gHand.position.z};
    NmeMoveTowards(e, &chase, 10.0f, 0x1006);
    a->targetAngles.y = HeadingTo(a->position, gHand.position);
    if (h < 65.0f) {
        if (Anim(e) != 12 && Anim(e) != 11) {
            PlayAnim(a, 12, 0, 0, 0.0f);
            PlayAnim(a, 11, 1, 1, 0.0f);
        }
    } else {
        CloseMouth(e);
    }
    if (Anim(e) == 11) {
        FireProjectiles(a, 3, 0);
        if (gFrameCount % 4 == 0) Sfx(e, 87, 100);
    }
    // Renewed on each tick near the hand, so the script keeps waiting while the chase steers.
    e->wait = 1;
}

// ---- the ball thieves ----

void NmeType27Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (Random(500) < 5) Sfx(e, (int16_t)(94 + Random(3)), 100);
    if (gFrameCount % 3 == 0) {
        Vec3 p = NmeSphereCentre(e, 2);
        p.y += 8.0f;
        const Vec3 v = {0.8f * a->velocity.x, 3.0f + 0.8f * a->velocity.y, 0.8f * a->velocity.z};
        EffectSpawn(1, &p, &v, nullptr, nullptr);
    }
    const int32_t anim = Anim(e);
    if (Carries(e) && anim != 10 && anim != 3) {
        if (anim != 9) PlayAnim(a, 9, 1, 0, 0.0f);
        a->flags |= kActNoLimit;
        if (e->flags & kNmeTouched) {
            a->targetAngles.y = a->angles.y;
            PlayAnim(a, 10, 0, 0, 0.0f);
            e->wait = 30;
        }
    } else {
        a->flags &= ~kActNoLimit;
        // Only a ball in its mouth is spat: the animation may also end with the ball elsewhere.
        if (anim == 10 && AnimJustEnded(e, 10) && Carries(e)) {
            // The release comes first, then the throw: 28 up and 2 back, turned by the creature's
            // yaw. The collision flags cleared while the ball was sucked in and carried are set
            // again here, or it would fly through walls and actors.
            ResetBallState(5);
            const Vec3 spit = {0.0f, 28.0f, -2.0f};
            VecRotateY(&gBall.velocity, &spit, a->angles.y);
            gBall.flags |= kActNoLimit | kActHitsActors | kActHitsWorld;
            PlayAnim(a, 11, 0, 0, 0.0f);
            PlayAnim(a, 15, 1, 1, 0.0f);
            e->coolDown = 150;
            Sfx(e, 93, 200);
        }
    }
    if (Carries(e)) {
        // The power-up is applied once, since the ball is crystal afterwards, but its timer is
        // rewritten on each tick of carrying.
        if (gBallKind != kBallCrystal) {
            Sfx(e, 97, 100);
            ApplyPowerUp(12, -1);
            gBall.flags &= ~(kActHitsActors | kActHitsWorld);
        }
        gPlayerStats.powerUpTimers[12] = -1;
    }
    if (Anim(e) != 12) {
        LoopFade(&e->loopA, 10);
        return;
    }
    LoopKeep(e, &e->loopA, 91, 100, 128);
    gBall.velocity.x *= 0.5f, gBall.velocity.z *= 0.5f;
    a->targetAngles.y = HeadingTo(a->position, gBall.position);
    // Two calls give two turning steps in one tick, so it keeps up with the ball.
    TurnActorAngle(a, 1);
    TurnActorAngle(a, 1);
    const Vec3 mouth = NmeSphereCentre(e, 1);
    Vec3 dir = VecSub(gBall.position, mouth);
    const float d = VecLength(dir);
    if (d > 0.0f) dir = {dir.x / d, dir.y / d, dir.z / d};
    // The stretch grows with the instruction's age and stops at 3: tick 0 gives 1, tick 5 gives 2,
    // tick 10 and later give 3. The last factor falls with it from about 0.83 to 0.5.
    const float k = fminf((float)e->framesInInstruction * 2.0f / 10.0f + 1.0f, 3.0f);
    SquashActor(&gBall, &dir, -k, 1.0f - k / 6.0f);
    const AnimRange* r = AnimRangeOf(e, 12);
    if (!r || Frame(e) < (float)r->first + 10.0f) return;
    // Up to here the ball is only slowed and stretched. From 10 frames into the range its
    // collisions go off, so that nothing in between stops the pull, and a hand holding it has to
    // let go.
    gBall.flags &= ~(kActHitsActors | kActHitsWorld);
    if (HandHoldingBall() && gPlayerBlock.pickUpBlock == 0) SetHandState(HS_RELEASE_BALL);
    // The pull is 12 units a tick and the last step lands exactly on the mouth, so it cannot
    // overshoot: 30 units become 18, then 6, then 0. A distance of 0 ends here too, with dir left
    // at zero.
    if (d <= 12.0f) {
        gBall.position = mouth;
        NMESetInstruction(e, e->index + 1, 1);
    } else {
        gBall.position = {gBall.position.x - dir.x * 12.0f, gBall.position.y - dir.y * 12.0f, gBall.position.z - dir.z * 12.0f};
    }
}

// Its state is a count to the next shot, 50 after a shot and 70 after losing the ball. Picking the
// ball up, shooting and being hit are handled in that order within a tick.
void NmeType30Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (Carries(e)) {
        LoopKeep(e, &e->loopA, 23, 100, 128);
        a->flags |= kActNoLimit;
        if (gBallKind == kBallBowling) a->velocity.x *= 0.8f, a->velocity.z *= 0.8f;
    } else {
        LoopFade(&e->loopA, 5);
        a->flags &= ~kActNoLimit;
    }
    if (e->state > 0) e->state--;
    const NMEInstruction& c = e->current;
    if (Anim(e) == 7 && (c.flags & kInsTargetBall)) {
        if (!HandHoldingBall()) gBall.velocity.x *= 0.7f, gBall.velocity.z *= 0.7f;
        // The pick-up point is above the ball by both radii, so the creature settles on top of it.
        // It glides there by 4 units a tick; a shorter way is finished in one step, which also
        // keeps the division below from meeting a length of 0.
        const Vec3 pick = {gBall.position.x, gBall.position.y + BallRadius(gBall.radius) + a->radius, gBall.position.z};
        const Vec3 d = VecSub(pick, a->position);
        const float len = VecLength(d);
        if (len <= 4.0f) {
            a->position = pick;
            // c refers to the record's current instruction, so the grab must read it before
            // NMESetInstruction moves on. The carrier offset is taken after the creature has been
            // placed, or it would include the gap just closed.
            NmeGrab(e, &c.operand.point[0], (int32_t)c.value.u, c.flags);
            e->flags &= ~kNmeTouched;  // the ball it picks up touched it: no slam
            gBall.flags |= kActGravity;
            PlayAnim(a, 9, 1, 1, 0.0f);
            a->velocity = gBall.velocity;
            gBallCarrierOffset = VecSub(gBall.position, a->position);
            NMESetInstruction(e, e->index + 1, 1);
        } else {
            a->position = {a->position.x + d.x / len * 4.0f, a->position.y + d.y / len * 4.0f, a->position.z + d.z / len * 4.0f};
        }
    } else if (Anim(e) != 7 && !Doing(e, kNmeJump) && !Doing(e, kNmeFollowPlayer) && Anim(e) != 10 && Anim(e) != 8 &&
               e->state == 0 && ActorFacesActor(a, &gHand, 0.6f) && VecDistXZ(&a->position, &gHand.position) < 150.0f) {
        Sfx(e, 21, 100);
        FireProjectiles(a, 9, 0);
        e->state = 50;
    }
    if (Doing(e, kNmeWander) && Carries(e)) a->targetAngles.y = WrapAngle(atan2f(a->velocity.x, a->velocity.z) + kPiF);
    if (!(e->flags & kNmeTouched) && !(gBallContactBits & kBallSlammedByHand)) return;
    // A hit or a slam makes it drop the ball, then start the same instruction again and hop away.
    // The cool-down and state of 70 hold off the next shot. Without the ball it just hops, and
    // that from the ground only.
    if (Carries(e)) {
        Sfx(e, 124, 100, 135);
        ResetBallState(5);
        NMEResumeNormal(e);
        PlayAnim(a, 15, 1, 1, 0.0f);
        NMESetInstruction(e, e->index, 0);
        a->velocity.y += 8.0f;
        AccelerateActor(a, -3.0f, 20.0f);
        e->coolDown = 70;
        e->state = 70;
    } else if (Ground(e)) {
        Sfx(e, 109, 100, 135);
        a->velocity.y = 5.0f;
    }
}

// ---- the creature the hand mounts ----

namespace {

constexpr float kRideStartSpeed = 1.5f;  // the ride's speed factor before the stick sets it

bool InDust(float f) { return (f >= 75.0f && f <= 80.0f) || (f >= 82.0f && f <= 85.0f) || (f >= 88.0f && f <= 91.0f); }

// Mounting works from behind: the hand must face the creature while the creature does not face the
// hand. The reach is both radii plus 4, so 20 and 10 allow 34 units. The hand must be empty,
// unhurt and not riding already.
bool CanMount(NmeRecord* e) {
    Actor* a = &e->actor;
    const int16_t st = HandState();
    return gBallState != kBallPopped && e->attackFrames == 0 && !HandHoldingBall() && ActorFacesActor(&gHand, a, 1.2f) &&
           !ActorFacesActor(a, &gHand, 1.2f) && st != HS_HURT && st != HS_RELEASE_BALL && !gPlayerBlock.ridden &&
           VecDist(&gHand.position, &a->position) <= BodyRadius(e) + gHand.radius + 4.0f;
}

}  // namespace

void NmeType16Think(NmeRecord* e) {
    Actor* a = &e->actor;
    // Cleared first and set again in anim 0, so the flag cannot outlast that animation.
    a->flags &= ~kActSmashes;
    const int32_t anim = Anim(e);
    if (anim == 0) {
        if (At(e, 144.0f) || At(e, 156.0f)) Sfx(e, 72, 100);
        a->flags |= kActSmashes;
    }
    if (anim == 9 && At(e, 52.0f)) Sfx(e, 70, 100);
    if (anim == 9 && At(e, 59.0f)) Sfx(e, 71, 100);
    if (anim == 15 && At(e, 11.0f)) Sfx(e, 70, 100);
    if (anim == 15 && At(e, 24.0f)) Sfx(e, 71, 100);
    // A run queued next already counts, so the heading and the speed rule are in force before the
    // animation changes over.
    const bool running = anim == 3 || (a->anim && a->anim->queueCount > 0 && a->anim->queued[0] == 3);
    if (running) {
        a->targetAngles.y = WrapAngle(atan2f(a->velocity.x, a->velocity.z));
        if (InDust(Frame(e))) {
            const float dx = (float)Random(5) - 2.0f, dz = (float)Random(5) - 2.0f;
            const Vec3 p = {a->position.x + 0.9f * a->velocity.x + dx, a->position.y - BodyRadius(e) + 3.0f + 4.0f,
                            a->position.z + 0.9f * a->velocity.z + dz};
            const Vec3 v = {a->velocity.x * 0.8f, a->velocity.y, a->velocity.z * 0.8f};
            EffectSpawn(0, &p, &v, nullptr, nullptr);
        }
        // Bumps and turns keep its speed: the new direction, the old length.
        const float keep = VecLength(a->prevVelocity), now = VecLength(a->velocity);
        if (now > 0.0f) a->velocity = {a->velocity.x / now * keep, a->velocity.y / now * keep, a->velocity.z / now * keep};
    }
    if (anim == 14 && Frame(e) >= 104.0f) a->velocity.x = a->velocity.z = 0.0f;
    SetFlag(a, kActNoLimit, anim == 9 || gPlayerBlock.ridden == a);
    if (!CanMount(e)) return;
    gHand.holder = a;
    gPlayerBlock.pickUpBlock = 0;
    gPlayerBlock.rideState = 4;
    gPlayerBlock.ridden = a;
    gPlayerBlock.rideSphere = 2;
    PlayAnim(a, 15, 1, 0, AnimDefaultSpeed(e, 15) * kRideStartSpeed);
    // Both counters are set far beyond a usual wait so that the script stays out of the ride;
    // NmeRiderLeft puts them back to 0 and 50.
    e->wait = 30000;
    e->coolDown = 30000;
    gHand.flags &= ~kActGravity;
    SetHandState(HS_GRAB_CREATURE);
    // The camera gets addresses inside this actor, not copies, so it follows the creature without
    // further calls and the actor must stay in place while they are in use.
    gCameraFollowPoint = &a->position;
    gCamera.followVelocity = &a->velocity;
}

// Gives the creature back to its script: type 29 goes on at instruction 7, others at 1. An actor
// without an enemy record is left alone.
void NmeRiderLeft(Actor* creature) {
    NmeRecord* e = NmeOfActor(creature);
    if (!e) return;
    NMESetInstruction(e, creature->type == 29 ? 7 : 1, 1);
    e->wait = 0;
    e->coolDown = 50;
    AnimState* s = creature->anim;
    if (creature->type == 16 && s) {
        // The ride sped its stride up: its walk goes back to its own pace.
        const float walk = AnimDefaultSpeed(e, 15);
        if (s->current == 15) SetAnimSpeed(creature, walk);
        // Queued animations carry their own speeds, so a walk still waiting in the queue would
        // otherwise start at the pace of the ride.
        for (int i = 0; i < kAnimQueueLength; i++)
            if (s->queued[i] == 15) s->queuedSpeed[i] = walk;
    }
    if (creature->type == 29) PlayAnim(creature, 5, 1, 0, 0.0f);
}

// ---- the sorcerer that bats shots back ----

namespace {

enum Catch { kNoShot, kTracking, kCaught, kReturned };

// Returns the first match in list order, which need not be the nearest. The walk ends at null or
// on coming back to the list's head.
Projectile* ShotAt(const Actor* a) {
    for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next)
        if (p->target == a && VecDist(&p->body.position, &a->position) <= 250.0f) return p;
    return nullptr;
}

void CastOnBall(NmeRecord* e) {
    for (int i = 0; i < 10; i++) {
        const Vec3 p = {gBall.position.x + (float)(3 * (int32_t)Random(11) - 15), gBall.position.y + (float)(3 * (int32_t)Random(11) - 15),
                        gBall.position.z + (float)(3 * (int32_t)Random(11) - 15)};
        if (Effect* fx = EffectSpawn(11, &p, &kStill, nullptr, nullptr)) {
            // The sizes go round 3, 4, 5 times the sprite's own. Width, height and the animation's
            // start and end sizes are scaled alike, so the sprite keeps its proportions
            // throughout.
            const int k = i % 3 + 3;
            fx->sprite.width = (uint16_t)(fx->sprite.width * k);
            fx->sprite.height = (uint16_t)(fx->sprite.height * k);
            fx->sprite.anim.sizeStart = (uint16_t)(fx->sprite.anim.sizeStart * k);
            fx->sprite.anim.sizeEnd = (uint16_t)(fx->sprite.anim.sizeEnd * k);
        }
    }
    Sfx(e, 57, 100);
    Sfx(e, 59, 100);
    if (gLevel == 34) {
        DamageBall();
    } else if (Random(100) < 50) {
        ApplyPowerUp(12, -1);
        SetFade(0, 200, 0, 240);
    } else {
        SetBallOverride(500);
        SetFade(200, 0, 0, 240);
    }
}

void Spell(NmeRecord* e) {
    Actor* a = &e->actor;
    a->velocity = VecScale(a->velocity, 0.5f);
    const float f = Frame(e);
    // Contact is tested in frames 181 to 186 alone. A ball that is flashing, crystal or already
    // overridden is passed over, so a spell that has taken hold is not cast again on the next
    // frame.
    if (f >= 181.0f && f <= 186.0f && gBallDamageFlash == 0 && gBallKind != kBallCrystal && gBallOverride == 0) {
        const Vec3 hand0 = {0.0f, -45.0f, 47.0f};
        Vec3 hand;
        VecRotateY(&hand, &hand0, a->angles.y);
        const Vec3 at = VecAdd(a->position, hand);
        if (VecDist(&gBall.position, &at) <= 2.0f * BallRadius(gBall.radius)) CastOnBall(e);
    }
    if (f > 186.0f) return;
    Vec3 side = {a->position.x - gBall.position.x, 0.0f, a->position.z - gBall.position.z};
    const float flat = VecLengthXZ(side);
    if (flat > 0.0f) side = {side.x / flat, 0.0f, side.z / flat};
    // The mirror of the hand's offset above: it hovers 47 to the side of the ball and 45 over it,
    // so once it faces the ball, the hand at 47 ahead and 45 below lies on it. It closes in by up
    // to 3 units a tick.
    const Vec3 want = {gBall.position.x + side.x * 47.0f, gBall.position.y + 45.0f, gBall.position.z + side.z * 47.0f};
    const Vec3 d = VecSub(want, a->position);
    const float len = VecLength(d);
    if (len <= 3.0f) a->position = want;
    else a->position = {a->position.x + d.x / len * 3.0f, a->position.y + d.y / len * 3.0f, a->position.z + d.z / len * 3.0f};
    a->targetAngles.y = HeadingTo(a->position, gBall.position);
}

}  // namespace

// Looks for a shot aimed at it, swings, holds the shot until it faces the hand and sends it back.
// The catch state is worked out afresh on each tick from the shot and the frame of anim 4; what
// lasts is the frozen animation and the stopped shot.
void NmeType18Think(NmeRecord* e) {
    Actor* a = &e->actor;
    const bool sparse = gLevel == 30;
    const int32_t auraLife = sparse ? 40 : 1, auraPeriod = sparse ? 3 : 1, auraBase = sparse ? 60 : 120, auraSwing = sparse ? 10 : 30;
    a->alpha = (uint16_t)(int32_t)(SinWave(8.0f, 0.0f, (int32_t)gFrameCount) * 40.0f + 80.0f);
    if (gFrameCount % auraPeriod == 0) {
        if (Effect* fx = EffectSpawn(12, &a->position, &kStill, nullptr, nullptr)) {
            fx->sprite.r = 180, fx->sprite.g = 255, fx->sprite.b = 20;
            fx->sprite.alpha = (uint8_t)(int32_t)(SinWave(10.0f, 0.0f, (int32_t)gFrameCount) * (float)auraSwing + (float)auraBase);
            fx->sprite.width = (uint16_t)(fx->sprite.width * 3);
            fx->sprite.height = (uint16_t)(fx->sprite.height * 3);
            fx->sprite.anim.sizeStart = (uint16_t)(fx->sprite.anim.sizeStart * 3);
            fx->sprite.anim.sizeEnd = (uint16_t)(fx->sprite.anim.sizeEnd * 3);
            // The lifetime is kept in four places, in the effect, its actor and its sprite, and
            // they must agree. On level 30 one aura comes every 3 ticks and lives 40, so about 13
            // overlap; elsewhere a new one each tick lives for 1.
            fx->life = (uint16_t)auraLife;
            fx->actor.countdown = (int16_t)auraLife;
            fx->sprite.totalLife = fx->sprite.lifeLeft = (uint16_t)auraLife;
        }
    }
    if (Doing(e, kNmeStand) && FirstTick(e) && Random(10) < 5) Sfx(e, 57, 100);

    Projectile* shot = ShotAt(a);
    Catch state = shot ? kTracking : kNoShot;
    float d = 0.0f, s = 0.0f;
    if (shot) {
        const Vec3 off = VecSub(shot->body.position, a->position);
        d = VecLength(off);
        // The sign tells the shot's direction: an offset of (10, 0, 0) with a velocity of (-3, 0,
        // 0) gives -30, so it is coming closer. Zero counts as not leaving, which lets a stopped
        // shot stay caught.
        s = VecDot(off, shot->body.velocity);
        if (d < 150.0f && s < 0.0f && Anim(e) != 4) {
            PlayAnim(a, 4, 0, 0, 0.0f);
            PlayAnim(a, 5, 1, 1, 0.0f);
        }
    }
    const float f = Frame(e);
    // Anim 4 is split by frame: from 345 it waits for the shot and catches it within 26 units,
    // from 348 it starts to push it, and from 351 it throws it. Speed 0 in the first part holds
    // the frame there until the shot is caught and the creature has turned.
    if (shot && Anim(e) == 4 && f >= 345.0f) {
        if (s > 0.0f) state = kReturned;
        if (f < 348.0f) {
            if (s <= 0.0f && d < 26.0f) {
                shot->body.velocity = kStill;
                shot->age = -2;
                state = kCaught;
                SetAnimSpeed(a, 0.0f);
            } else if (s <= 0.0f) {
                SetAnimSpeed(a, 0.0f);  // the swing waits for the shot
            }
        } else if (f < 351.0f) {
            PushActorAlongQuat(&shot->body, 1.5f, 100.0f, &a->rotation, 1);
            state = kReturned;
        } else {
            PushActorAlongQuat(&shot->body, 8.0f, 100.0f, &a->rotation, 1);
            // With the hand as its target ShotAt no longer finds this shot, so it is thrown once.
            // Its countdown and age start afresh for the way back.
            shot->target = &gHand;
            shot->body.countdown = 100;
            shot->age = 0;
            shot->body.holder = a;
            if (e->attackFrames != 0) {
                NMEResumeNormal(e);
                e->coolDown = 50;
            }
            NMESetInstruction(e, 1, 1);
            e->framesInInstruction = 2;
            state = kReturned;
        }
    }
    a->targetAngles.y = HeadingTo(a->position, state == kTracking ? shot->body.position : gHand.position);
    if (a->beh) {
        const float rate = a->beh->maxTurn;
        // The turn rate is raised sixfold for this one call and then restored, so other turns keep
        // their own pace.
        a->beh->maxTurn = rate * 6.0f;
        TurnActorAngle(a, 1);
        a->beh->maxTurn = rate;
    }
    if (state == kCaught) {
        // The shot closes half the gap on each tick. Height is limited to 6 a tick: a gap of 20
        // would give 10 and moves 6, a gap of 8 moves 4.
        shot->body.position.x += (a->position.x - shot->body.position.x) / 2.0f;
        shot->body.position.z += (a->position.z - shot->body.position.z) / 2.0f;
        float dy = (a->position.y + 15.0f - shot->body.position.y) / 2.0f;
        dy = fmaxf(-6.0f, fminf(6.0f, dy));
        shot->body.position.y += dy;
        if (ActorFacesActor(a, &gHand, 0.3f)) SetAnimSpeed(a, AnimDefaultSpeed(e, 4));
    }
    // If the shot is gone in mid-catch, nothing else here would start the frozen swing again.
    if (!shot && Anim(e) == 4) SetAnimSpeed(a, AnimDefaultSpeed(e, 4));

    if (Doing(e, kNmeStand)) {
        if (FirstTick(e)) {
            PlayAnim(a, 14, 0, 1, 0.0f);
            PlayAnim(a, 5, 1, 1, 0.0f);
            if (a->anim) a->anim->loop = 0;
        }
    } else if (Doing(e, kNmeWander)) {
        if (FirstTick(e) && Anim(e) != 15) {
            PlayAnim(a, 13, 0, 1, 0.0f);
            PlayAnim(a, 15, 1, 1, 0.0f);
            if (a->anim) a->anim->loop = 0;
        }
    } else if (Doing(e, kNmePlayAnim) && e->current.operand.word == 0) {
        Spell(e);
    } else if (Anim(e) == 1) {
        if (FirstTick(e)) Sfx(e, 58, 100);
        a->targetAngles.y = HeadingTo(a->position, gHand.position);
        if (e->framesInInstruction == 24) {
            FireProjectiles(a, 7, 0);
            Sfx(e, 59, 100);
        }
    }
}

// ---- the hub's singing creature ----

namespace {

// The squawk tables are indexed by WorldOfLevel, which must be 0 to 2, and the note tables by a
// note code of 0 to 3.
constexpr int16_t kSquawkSample[3] = {107, 108, 109};
constexpr int16_t kSquawkTicks[3] = {1, 5, 15};
constexpr int16_t kNoteSample[4] = {73, 111, 110, 109};
constexpr int16_t kNotePitch[4] = {128, 128, 128, 128};
constexpr int32_t kHubSongs[7] = {7, 10, 11, 13, 20, 21, 5};
constexpr float kLift = 20.0f;

// One record serves the whole game, for one singing creature at a time; when another actor thinks,
// it starts over. squawkTicks counts down to the lowering of a raised part.
struct HubCreature {
    const Actor* actor;  // whose node was looked up
    int16_t squawkTicks;
    int32_t note;
    int32_t entry;
    uint8_t badNoteLogged;
};
HubCreature gHub = {nullptr, 0, 0, 0, 0};

// The height is added, not set, so each raise needs an equal drop later or the part drifts.
// Without stats or a node it does nothing.
void Lift(Actor* a, float by) {
    if (a->stats && a->stats->liftNode) a->stats->liftHeight += by;
}

void FindSingingNode(NmeRecord* e) {
    Actor* a = &e->actor;
    // Noted before the lookup can give up, so a creature without stats or without the part is
    // searched, and logged, once and not on each tick.
    gHub.actor = a;
    if (!a->stats) return;
    a->stats->liftNode = nullptr;
    a->stats->liftHeight = 0.0f;
    char name[24];
    // The names count from 1: world 0 looks for HubChick1.
    snprintf(name, sizeof name, "HubChick%d", (int)WorldOfLevel() + 1);
    ModelNode* root = a->model ? a->model->root : nullptr;
    a->stats->liftNode = root ? FindModelNode(root, NameHash(name)) : nullptr;
    if (!a->stats->liftNode) DebugPrintf("NmeType31Think: %s has no part %s\n", gNmeModelNames[31], name);
}

void StartSong(NmeRecord* e) {
    e->state = 1;
    gHub.entry = NmeSongEntry(gLevel);
    Pad& pad = ActivePad();
    // Takes the B press out of the pad's record, so that code reading the pad later in the tick
    // does not act on it as well.
    pad.pressed[kButB] = 0;
    pad.held[kButB] = 0;
    pad.latch[kButB] = 1;
    pad.ticksSincePress[kButB] = 999999;
    gPlayerStats.energy = 3;
    if (gHandHooks.energyPop) gHandHooks.energyPop();
}

// A note is 15 ticks long, so tick 3 gives note 0, tick 18 note 1 and tick 108 note 7. A missing
// hook, missing code or a note past 7 gives 0xFF, which is logged once and stays silent. The part
// is lowered before that test, so the raise one tick earlier is undone either way.
void SingNote(NmeRecord* e, uint32_t m) {
    gHub.note = (int32_t)(m / 15);
    const uint8_t* code = gNmeSongCodeHook ? gNmeSongCodeHook(gHub.entry) : nullptr;
    const uint8_t dir = code && gHub.note < 8 ? code[gHub.note] : 0xFF;
    Lift(&e->actor, -kLift);
    if (dir > 3) {
        if (!gHub.badNoteLogged) DebugPrintf("NmeType31Think: no note for song %d, note %d\n", gHub.entry, gHub.note);
        gHub.badNoteLogged = 1;
        return;
    }
    StartLoopSfx(&e->loopA, kNoteSample[dir], 100, &e->actor.position, kNotePitch[dir]);
}

}  // namespace

// Levels 0 to 6 have fixed songs. Others draw until they get an entry that is not in that table,
// so they do not share a song with those levels.
int32_t NmeSongEntry(int32_t level) {
    if (level >= 0 && level < 7) return kHubSongs[level];
    for (;;) {
        const int32_t entry = (int32_t)Random(26);
        bool used = false;
        for (int32_t s : kHubSongs) used |= s == entry;
        if (!used) return entry;
    }
}

int32_t NmeSongTick(const NmeRecord* e) { return e ? e->state : 0; }

void NmeType31Think(NmeRecord* e) {
    Actor* a = &e->actor;
    if (gFrameCount == 0 || gHub.actor != a) {
        gHub.squawkTicks = 0;
        gHub.note = 0;
        gHub.badNoteLogged = 0;
        e->state = 0;
        FindSingingNode(e);
    }
    if (!NmeHasParts(e, kNeedStats | kNeedCol, "NmeType31Think")) return;
    // Counted ahead of the song's branch, so a part raised by a squawk comes down again even if a
    // song starts meanwhile.
    if (gHub.squawkTicks > 0 && --gHub.squawkTicks == 0) Lift(a, -kLift);
    const int32_t part = WorldOfLevel();
    if (e->state == 0) {
        if (IndexOf(e) == (int32_t)(gFrameCount % 20) && Random(100) < 5) {
            Sfx(e, kSquawkSample[part], 60);
            gHub.squawkTicks = kSquawkTicks[part];
            Lift(a, kLift);
        }
        const Pad& pad = ActivePad();
        const Vec3 c = NmeSphereCentre(e, 0);
        // 6400 is 80 units squared, measured from the centre of sphere 0.
        if (pad.pressed[kButB] && VecDistSq(&gHand.position, &c) < 6400.0f) StartSong(e);
        return;
    }
    // StartSong leaves 1, so the first tick here is 2 and raises the part; 3 lowers it and sounds
    // the note, and 14 stops it. Note 7 runs from tick 105 and ends the song at 119, where state
    // returns to 0.
    const uint32_t m = (uint32_t)++e->state;
    if (m % 15 == 2) Lift(a, kLift);
    if (m % 15 == 3) SingNote(e, m);
    if (m % 15 == 14) {
        if (gHub.note == 7) e->state = 0;
        StopLoopSfx(&e->loopA);
    }
}

// ---- what the behaviours share ----

bool behave::AnimJustEnded(const NmeRecord* e, int32_t n) { return AnimEnded(e->actor.anim) == (uint32_t)n + 1; }

// Gives null for a missing state, a missing table or a number outside it, so callers must test the
// result before reading a frame from it.
const AnimRange* behave::AnimRangeOf(const Actor* a, int32_t n) {
    const AnimState* s = a->anim;
    if (!s || !s->ranges || n < 0 || n >= s->animCount) return nullptr;
    return &s->ranges[n];
}

float behave::AnimDefaultSpeed(const Actor* a, int32_t n) {
    const AnimRange* r = AnimRangeOf(a, n);
    return r ? r->speed : 0.0f;
}

// Meant to be called on each tick: a loop already playing is left as it is, and new values for
// sample, volume or pitch have no effect until it has stopped.
void behave::LoopKeep(NmeRecord* e, LoopSfx* l, int16_t sample, int16_t volume, int16_t pitch) {
    if (!LoopPlaying(l)) StartLoopSfx(l, sample, volume, &e->actor.position, pitch);
}

// One step a tick, and the loop stops when the base volume falls below 1: from 100 in steps of 5
// that is the 20th call.
void behave::LoopFade(LoopSfx* l, int32_t step) {
    if (!LoopPlaying(l)) return;
    l->baseVolume -= step;
    if (l->baseVolume < 1) StopLoopSfx(l);
}

// The flags say how the centre is stored: in world space, at the actor's own position, or as an
// offset to be turned by the actor's rotation. Without collision or with a bad index the actor's
// position stands in.
Vec3 behave::NmeSphereCentre(const NmeRecord* e, int32_t i) {
    const Actor* a = &e->actor;
    if (!a->col || i < 0 || i >= kColSpheres) return a->position;
    const ColSphere& s = a->col->spheres[i];
    if (s.flags & kSphereWorldPosition) return s.centre;
    if (s.flags & kSphereCentred) return a->position;
    Vec3 w;
    VecRotateByQuat(&w, &s.centre, &a->rotation);
    return VecAdd(a->position, w);
}

bool behave::NmeHasParts(NmeRecord* e, uint8_t needs, const char* who) {
    const Actor* a = &e->actor;
    uint8_t missing = 0;
    if ((needs & kNeedCol) && !a->col) missing |= kNeedCol;
    if ((needs & kNeedAnim) && !a->anim) missing |= kNeedAnim;
    if ((needs & kNeedBeh) && !a->beh) missing |= kNeedBeh;
    if ((needs & kNeedStats) && !a->stats) missing |= kNeedStats;
    if ((needs & kNeedShad) && !a->shad) missing |= kNeedShad;
    if ((needs & kNeedModel) && !a->model) missing |= kNeedModel;
    if (!missing) return true;
    static const char* const kNames[6] = {"collision", "animation", "motion", "stats", "shadow", "model"};
    // Bit i of the mask goes with name i, so the kNeed values and this table must keep the same
    // order. partsLogged remembers what was reported, so each missing part is logged once per
    // enemy although the check runs again and again.
    for (int i = 0; i < 6; i++)
        if ((missing & (1 << i)) && !(e->partsLogged & (1 << i)))
            DebugPrintf("%s: enemy %d has no %s record, its behaviour waits\n", who, IndexOf(e), kNames[i]);
    e->partsLogged |= missing;
    return false;
}
