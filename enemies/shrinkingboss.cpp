// The shrinking boss and its young: the big creature's body and the height it floats at, its
// knock-down, charge, daze, slams and return flight; the young ones' catch, pass and bite of the
// ball, their daze, and what each does to the other.
#include "enemies/shrinkingboss.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/nmebehave.h"
#include "player/ball.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

constexpr float kPiF = (float)kPi;
constexpr uint32_t kActBallTouch = 0x4000000;
constexpr uint32_t kActPopsBall = 0x100000;
constexpr uint32_t kActDeadlyTouch = 0x80000;
constexpr uint32_t kActLaunched = 0x2000;
constexpr int32_t kBossType = 40, kYoungType = 41;

// Gives -1 for an actor without animation, so no test against an animation number can match it.
int32_t Anim(const Actor* a) { return a->anim ? a->anim->current : -1; }
uint32_t Ended(const Actor* a) { return a->anim ? AnimEnded(a->anim) : 0u; }
bool At(const Actor* a, float frame) { return AnimAtFrame(frame, a); }
void Sfx(const Actor* a, int16_t sample, int16_t volume) { PlaySfxAt(sample, &a->position, volume, 128); }
using behave::AnimDefaultSpeed;
// True only on the tick ground contact begins, since wasOnGround must still be clear.
bool Landed(const NmeRecord* e) { return e->actor.col && e->actor.col->onGround && !e->wasOnGround; }

bool HasRole(int32_t index, int32_t type) { return index >= 0 && index < gNmeCount && gNmeArray[index].actor.type == type; }
bool YoungThere() { return HasRole(1, kYoungType) && HasRole(2, kYoungType); }
void WakeYoung() {
    if (YoungThere()) WakeSideEnemies();
}
void BackToNormal(NmeRecord* e, int32_t index) {
    e->list = e->normal;
    NMESetInstruction(e, index, 1);
}
bool Holds(const NmeRecord* e) { return gBall.holder == &e->actor; }
// Exactly 6.0 is not fast enough. A ball that still has a holder counts only while pickUpBlock is
// nonzero.
bool BallGoesFast() {
    return gBall.speed > kShrinkerKnockSpeed && (!gBall.holder || gPlayerBlock.pickUpBlock != 0);
}
void Boom(const Actor* a) {
    PlaySfxAt(82, &a->position, 255, 128);
    CameraShakeAt(&a->position, 10, 2000.0f, 1000.0f, 1, 2);
    EffectSmokeStar(&a->position, -25.0f);
}

// The floating creature struck by a fast ball: it drops, wobbling, then is flung back up.
void KnockedDown(NmeRecord* e) {
    // angleA is the countdown: 65 at the hit, wobbling down to 15, then 1 for the whole flight,
    // and 0 once it has landed.
    Actor* a = &e->actor;
    AnimState* s = a->anim;
    ActCol* c = a->col;
    const float R = a->beh->radius;
    if (e->angleA > 15.0f) {
        // The animation's own speed is 0 here, so the frame is moved by hand: 0.2 a tick while
        // angleA is 30 or more, then slower, about 0.11 at 16. Passing frame 106 steps back 3,
        // which repeats the wobble.
        s->frame += fminf(e->angleA / 150.0f, 0.2f);
        e->angleA -= 1.0f;
        if (s->frame > 106.0f) {
            s->frame -= 3.0f;
            PlaySfxAt(80, &a->position, 50, 128);
        }
        return;
    }
    a->flags |= kActNoLimit;
    // The exact comparison works because 65 is counted down in whole steps. Setting angleA to 1
    // below makes this launch happen once, 50 ticks after the hit.
    if (e->angleA == 15.0f) {
        a->velocity.y = 8.0f;
        a->velocity.z = -10.0f;
        s->frame = 113.2f;
        a->flags |= kActGravity;
        e->angleA = 1.0f;
        c->spheres[0].targetRadius = 25.0f * c->spheres[kShrinkerBodySphere].targetRadius / R;
    }
    // World collision was switched off by the hover and comes back only when it falls, so the rise
    // cannot be taken for a landing. The landing test below needs this flag as well.
    if (a->velocity.y < 0.0f) a->flags |= kActHitsWorld;
    if (At(a, 116.0f)) Boom(a);
    if (Landed(e) && (a->flags & kActHitsWorld)) {
        SetAnimSpeed(a, AnimDefaultSpeed(a, 11));
        PlayAnim(a, 6, 1, 1, 0.0f);
        // Zero allows the next knock-down, because the hover accepts a ball hit only at angleA 0.
        e->angleA = 0.0f;
    }
}

void Charge(NmeRecord* e) {
    Actor* a = &e->actor;
    a->flags |= kActNoLimit | kActPopsBall | kActDeadlyTouch;
    const Vec3& torso = a->col->spheres[1].centre;
    Vec3 d = {gHand.position.x - torso.x, 0.0f, gHand.position.z - torso.z};
    const float h = WrapAngle(atan2f(d.x, d.z));
    // It steers only while the hand is within a quarter turn of its facing; once the hand is
    // behind, it just runs on.
    if (AngleDiffAbs(a->angles.y, h) < kPiF / 2.0f) {
        a->targetAngles.y = h;
        VecNormalize(&d);
        // Adding twice the unit direction bends the course, and the length is then replaced by
        // speed. Moving at 6 along z with the hand along x gives (2, 6), a turn of about 18
        // degrees; at 2 it would be 45, so a faster charge is easier to dodge.
        Vec3 v = {a->velocity.x + 2.0f * d.x, 0.0f, a->velocity.z + 2.0f * d.z};
        VecNormalize(&v);
        const float speed = 1.1f * a->beh->accel + a->speed;
        a->velocity.x = v.x * speed;
        a->velocity.z = v.z * speed;
    } else {
        AccelerateActor(a, a->beh->accel, 30.0f);
    }
    if (At(a, 185.0f)) Boom(a);
}

void Dazed(NmeRecord* e) {
    Actor* a = &e->actor;
    ColSphere& body = a->col->spheres[kShrinkerBodySphere];
    // state counts the dazed ticks, and the test is for equality, so it has to be 0 when a daze
    // begins. Both ways out that leave the boss alive reset it.
    if (++e->state == 80) {
        e->state = 0;
        ClearAnimQueue(a);
        BackToNormal(e, 1);
        WakeYoung();
    }
    if (!(e->flags & kNmeTouched)) return;
    Sfx(a, 117, 100);
    if (a->stats) a->stats->health--;
    // Only the target shrinks; the think routine eases the real radius after it. From the starting
    // half of beh->radius, one slam leaves a quarter, which ends as scale 0.02 instead of 0.04.
    body.targetRadius -= a->beh->radius / 4.0f;
    e->statsCounter = 20;
    // The killing slam returns before the hand is thrown back and before the young are woken.
    if (a->stats && a->stats->health <= 0) {
        NmeKill(e);
        e->state = 1;
        return;
    }
    e->state = 0;
    e->list = e->normal;
    PlayAnim(a, 4, 0, 0, 0.0f);
    NMESetInstruction(e, 1, 1);
    gHand.velocity.y = 7.0f;
    gHand.velocity.z = 6.0f;
    gHand.flags |= kActNoLimit | kActLaunched;
    gHand.groundDrag = gHandGroundDrag;
    WakeYoung();
}

void ReturnFlight(NmeRecord* e) {
    Actor* a = &e->actor;
    a->flags &= ~kActHitsWorld;
    a->col->onGround = 0;
    a->targetAngles.y = 0.0f;
    // The smaller it is, the faster it flies: 4 units a tick at full scale, 5.2 at scale 0.04.
    const float v = (kShrinkerModelScale - a->scale.x) * 30.0f + 4.0f;
    Vec3 d = VecSub(e->target, a->position);
    const float dist = VecLength(d);
    a->velocity = {0.0f, 0.0f, 0.0f};
    // Within one step it snaps to the target, which prevents overshooting and keeps the division
    // below away from a zero distance. The instruction is let run out only when the animation has
    // ended too.
    if (dist <= v) {
        a->position = e->target;
        if (Ended(a) != 0) e->timeLeft = 1;
        return;
    }
    a->position = {a->position.x + d.x / dist * v, a->position.y + d.y / dist * v, a->position.z + d.z / dist * v};
}

void Chase(NmeRecord* e) {
    Actor* a = &e->actor;
    if (At(a, 32.0f)) PlaySfxAt(82, &a->position, 50, 128);
    a->flags |= kActNoLimit;
    if (e->current.kind != kNmeFollowPlayer) NmeTurnTowards(e, &gHand.position, 0.0f, 1);
    const Vec3 middle = {0.0f, 0.0f, 140.0f};
    const bool passed = gHand.position.z < e->target.z - 10.0f;
    // The chase also ends when it is more than 180 from a point 140 along z, but only after 30
    // frames. Index 6 is left out because that is the instruction requested below.
    const bool strayed = e->framesInInstruction > 30 && a->position.y > -100.0f && e->index != 6 &&
                         VecDistXZ(&a->position, &middle) > 180.0f;
    if (!passed && !strayed) return;
    // Looping is switched off and the queue emptied so that the current animation can finish and
    // 13, then the looping 15, can follow.
    a->anim->loop = 0;
    ClearAnimQueue(a);
    PlayAnim(a, 13, 0, 1, 0.0f);
    PlayAnim(a, 15, 1, 1, 0.0f);
    NMESetInstruction(e, 6, 1);
}

// The young one's partner: the other of enemies 1 and 2, when it is one of the young too.
NmeRecord* Partner(const NmeRecord* e) {
    const int32_t own = (int32_t)(e - gNmeArray);
    if (own != 1 && own != 2) return nullptr;
    // 3 - own turns 1 into 2 and 2 into 1. Callers must accept null, as the partner may be
    // missing.
    return HasRole(3 - own, kYoungType) ? &gNmeArray[3 - own] : nullptr;
}

void Catch(NmeRecord* e, NmeRecord* partner) {
    Actor* a = &e->actor;
    // The grab is possible only up to frame 75 plus one step of the animation; after that the
    // catch has missed.
    if (!Holds(e) && a->anim->frame <= a->anim->speed + 75.0f) {
        if (partner) {
            // The catcher's partner gets state 1, which makes it turn towards the ball as the next
            // receiver. If it was the one holding the ball, it is also sent back to its normal
            // list.
            partner->state = 1;
            partner->coolDown = 70;
            if (Holds(partner)) BackToNormal(partner, 4);
        }
        const Vec3 none = {0.0f, 0.0f, 0.0f};
        NmeGrab(e, &none, 2, kInsTargetBall | kInsHoldAtSphere);
    }
    AccelerateActor(a, a->beh->accel, a->beh->runSpeed);
    // Sphere 1 is shrunk to nothing during the catch; the think routine puts it back to 15 in any
    // other animation.
    a->col->spheres[1].targetRadius = 0.0f;
}

void YoungSlammed(NmeRecord* e, NmeRecord* partner) {
    Actor* a = &e->actor;
    // Without the ball a slam dazes it, and angleA holds the length of the daze. With the ball it
    // only loses the ball, which pops up while both young drop their pass states.
    if (!Holds(e)) {
        e->coolDown = 170;
        ClearAnimQueue(a);
        a->anim->loop = 0;
        PlayAnim(a, 11, 0, 0, 0.0f);
        PlayAnim(a, 6, 1, 1, 0.0f);
        PlayAnim(a, 1, 0, 1, 0.0f);
        e->angleA = (float)kYoungDazeTicks;
        return;
    }
    e->state = 0;
    if (partner) partner->state = 0;
    NmeReleaseBall();
    if (partner && partner->attackFrames == 0) BackToNormal(partner, 1);
    gBall.velocity.y = 7.0f;
    PushActorAlongYawOf(a, &gBall, -3.0f, 30.0f);
}

}  // namespace

void ShrinkingBossLevel() {
    if (gFrameCount != 0) return;
    if (!HasRole(0, kBossType)) DebugPrintf("shrinking boss: enemy 0 is not the boss\n");
    for (int32_t i = 1; i <= 2; i++)
        if (!HasRole(i, kYoungType)) DebugPrintf("shrinking boss: enemy %d is not one of its young, they are left out\n", i);
}

void NmeType40Think(NmeRecord* e) {
    // The radius must be positive because the sizes below are divided by it.
    if (!e || !e->actor.col || !e->actor.beh || !e->actor.anim || e->actor.beh->radius <= 0.0f) return;
    Actor* a = &e->actor;
    ActCol* c = a->col;
    const float R = a->beh->radius;
    ColSphere& body = c->spheres[kShrinkerBodySphere];
    if (gFrameCount == 1) {
        body.radius = body.targetRadius = R / 2.0f;
    } else {
        // The radius closes a quarter of the gap each tick, at most 1 unit: a gap of 8 moves it by
        // 1, a gap of 2 by 0.5.
        body.radius += fmaxf(-1.0f, fminf(1.0f, (body.targetRadius - body.radius) / 4.0f));
    }
    // This still uses last tick's scale, as the new one is set just below. Scale 0.04 gives a
    // height of 35, scale 0.02 gives 52.5.
    e->target.y = (kShrinkerModelScale - a->scale.y) * 875.0f;  // the smaller, the higher it floats
    const float s = body.radius / R * kShrinkerModelScale;
    a->scale = {s, s, s};
    if (a->shad) a->shad->size = 0.8f * body.radius;
    c->spheres[1].targetRadius = 20.0f * body.targetRadius / R;
    if (e->statsCounter != 0) e->statsCounter--;
    if (gFrameCount % 50 == 0 && Random(20) < 5) Sfx(a, (int16_t)(115 + Random(2)), 100);
    // These flags last one tick: the knock-down, charge and chase set what they need again, so a
    // deadly touch ends with its animation.
    a->flags &= ~(kActNoLimit | kActPopsBall | kActDeadlyTouch);
    // Read once, so an animation started by one act below is handled by its own act on the next
    // tick.
    const int32_t anim = Anim(a);
    if (anim == 8 && At(a, 172.0f)) Sfx(a, 82, 150);
    if (anim == 10) {
        a->velocity = {0.0f, 0.0f, 0.0f};
        AccelerateActor(a, 2.0f, 20.0f);
    }
    if (anim == 5) {
        a->position.y = (kShrinkerModelScale - a->scale.y) * 875.0f;
        if (At(a, 67.0f) || At(a, 79.0f)) PlaySfxAt(80, &a->position, 50, 128);
        a->velocity.y = 0.0f;
        a->flags &= ~(kActGravity | kActHitsWorld);
        c->onGround = 0;
        // angleA must be 0, or a ball still touching it would restart the knock-down.
        if (e->angleA == 0.0f && (a->flags & kActBallTouch) && BallGoesFast()) {
            Sfx(a, 117, 100);
            e->coolDown = -300;
            a->anim->loop = 0;
            e->angleA = (float)kShrinkerKnockTimer;
            PlayAnim(a, 11, 0, 0, 0.0f);
            a->anim->speed = 0.0f;
            a->anim->frame = 103.0f;
        }
    } else if (anim == 11) {
        KnockedDown(e);
    } else {
        // Every animation but the hover and the knock-down gets gravity and collision back. The
        // return flight clears collision again, so it has to be called after this.
        a->flags |= kActGravity | kActHitsWorld;
    }
    if (anim == 1) c->spheres[0].targetRadius = 32.0f * body.targetRadius / R;
    if (anim == 12) Charge(e);
    if (anim == 6) Dazed(e);
    if (anim == 7) ReturnFlight(e);
    if (anim == 9) Chase(e);
}

void NmeType41Think(NmeRecord* e) {
    if (!e || !e->actor.col || !e->actor.beh || !e->actor.anim) return;
    Actor* a = &e->actor;
    NmeRecord* partner = Partner(e);
    if (gFrameCount == 1) {
        e->effectTicks[2] = 10000;  // it starts out under a frog spell
        // Enemy 1 starts with state 1 and is the first to watch the ball; enemy 2 starts with 2.
        e->state = (int32_t)(e - gNmeArray);
    }
    if (e->effectTicks[2] > 0) return;
    if (gFrameCount < 500 && e->current.kind == kNmeFollowPlayer) e->timeLeft = 1;
    if (gFrameCount % 50 == 0 && Random(20) < 5) Sfx(a, (int16_t)(78 + Random(2)), 100);
    if (e->list == e->attack && e->current.kind == kNmePlayAnim && e->timeLeft == -1) {
        if (a->anim->loop) a->anim->loop = 0;
        if (a->anim->queueCount == 0) PlayAnim(a, 9, 1, 1, 0.0f);
    }
    if (HandHoldingBall() && e->coolDown < 2) e->coolDown = 2;
    const int32_t anim = Anim(a);
    if (anim == 10) Catch(e, partner);
    else a->col->spheres[1].targetRadius = 15.0f;
    if (!Holds(e)) {
        // State 1 marks the one waiting for the ball. The other is sent back to its normal list if
        // it is found standing.
        if (e->state == 1 && e->wait == 0) NmeTurnTowards(e, &gBall.position, 0.0f, 1);
        else if (e->state != 1 && e->current.kind == kNmeStand) BackToNormal(e, 1);
    } else if (e->coolDown != 16) {
        // The bite needs 130 frames in the instruction and then a lucky draw each tick, so its
        // moment varies. Both states are cleared because the pass is over.
        if (e->framesInInstruction >= kYoungBiteFrames && Random(5) == 0) {
            a->anim->loop = 0;
            ClearAnimQueue(a);
            PlayAnim(a, 12, 0, 1, 0.0f);
            PlayAnim(a, 0, 0, 1, 0.0f);
            PlayAnim(a, 9, 1, 1, 0.0f);
            e->state = 0;
            if (partner) partner->state = 0;
            BackToNormal(e, 1);
            e->coolDown = 70;
            e->wait = 2;
        }
    } else {
        BackToNormal(e, 1);
    }
    const bool slammed = (e->flags & kNmeTouched) != 0;
    // A slam during the daze (6) or its renewal (4) is not a new hit; the daze block below deals
    // with the first.
    if (slammed && anim != 6 && anim != 4) YoungSlammed(e, partner);
    if (anim == 11 || anim == 1 || anim == 6) {
        if (Ended(a) == 2) PlayAnim(a, 9, 1, 0, 0.0f);
        // Held at 2 throughout the slam's animations, which keeps it from turning to the ball,
        // since that needs wait to be 0.
        e->wait = 2;
    }
    // The state test makes the ball pop once, though the frame stays above 88 for several ticks.
    // Holder and carrier are cleared before the pop.
    if (anim == 12 && a->anim->frame > 88.0f && gBallState != kBallPopped) {
        gBall.holder = nullptr;
        gBallCarrier = nullptr;
        Sfx(a, 81, 150);
        PopBall();
    }
    if (anim == 6) {
        const Vec3 ahead = {0.0f, 0.0f, -12.0f};
        Vec3 turned;
        VecRotateY(&turned, &ahead, a->angles.y);
        const Vec3 at = {a->position.x + turned.x, a->position.y + turned.y + 5.0f, a->position.z + turned.z};
        NmeStunStars(&at);
        e->angleA -= 1.0f;
        // The daze loops until its loop flag is cleared here, which lets the queued animation 1
        // follow.
        if (e->angleA <= 0.0f) a->anim->loop = 0;
        // Another slam while dazed restarts the daze at 200 ticks, twice the first length.
        if (slammed) {
            if (e->list == e->attack) {
                NMEResumeNormal(e);
                NMESetInstruction(e, e->index, 0);
            }
            PlayAnim(a, 4, 0, 0, 0.0f);
            PlayAnim(a, 6, 1, 1, 0.0f);
            PlayAnim(a, 1, 0, 1, 0.0f);
            e->angleA = (float)kYoungDazeAgainTicks;
        }
    }
}
