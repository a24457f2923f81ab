// Entering a hand state: the previous state, the collision radius, the hold, the animations,
// the sounds and the counters each state starts from.
#include <cmath>

#include "audio/sound.h"
#include "core/maths.h"
#include "core/jalloc.h"
#include "core/vecops.h"
#include "player/decals.h"
#include "render/lights.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "world/actorlist.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

void Anim(int n, float speed = 0.0f) { PlayAnim(&gHand, (uint32_t)n, 0, 0, speed); }
void AnimLoop(int n, float speed = 0.0f) { PlayAnim(&gHand, (uint32_t)n, 1, 0, speed); }
// Then and ThenLoop queue an animation behind the one playing, where Anim and AnimLoop start it at
// once. The entries below pair them: a one-off movement first, then the loop it settles into.
void Then(int n, float speed = 0.0f) { PlayAnim(&gHand, (uint32_t)n, 0, 1, speed); }
void ThenLoop(int n, float speed = 0.0f) { PlayAnim(&gHand, (uint32_t)n, 1, 1, speed); }
void Hold(int16_t h) { gHandStateHold = h; }
void Radius(float r) { SetHandTargetRadius(r); }
void RunSpeed(float s) {
    if (gHand.beh) gHand.beh->runSpeed = s;
}
bool BallHeldByHand() { return gBall.holder == &gHand; }

void EnterIdle() {
    const int16_t prev = PrevHandState();
    if (AnimPlays(61)) {
        // A skid still playing is slowed to two thirds and allowed to finish before the idle loop,
        // so the hand doesn't snap upright.
        SetAnimSpeed(&gHand, 0.666f);
        ThenLoop(42);
    } else if (prev == HS_PUSH) {
        Anim(52);
        ThenLoop(42);
    } else if (!(gHand.anim && gHand.anim->queued[0] == 42)) {
        // Reached only when loop 42 isn't already first in the queue. A landing, for instance,
        // queued it behind animation 45, and that is left to play out. Animation 7 also gets to
        // finish, with anything else waiting behind it cleared.
        if (AnimPlays(7)) {
            ClearAnimQueue(&gHand);
            ThenLoop(42);
        } else {
            AnimLoop(42);
        }
    }
    Radius(13.0f);
}

void EnterWalk() {
    PlayerBlock& pb = gPlayerBlock;
    // Up to 400 idle ticks the walk loop starts directly, or after the end of a push. After a
    // longer rest animation 7 plays first, and gait starts at 0 instead of -1.
    if (pb.idleTicks <= 400) {
        if (PrevHandState() == HS_PUSH) {
            // Twice the animation's own speed, so a stored 0.5 plays at 1.0. The count is checked
            // because a changed model may have fewer than 53 animations; the fallback is 0, the
            // helpers' default.
            const float speed = gHand.anim && gHand.anim->ranges && gHand.anim->animCount > 52 ? gHand.anim->ranges[52].speed * 2.0f : 0.0f;
            Anim(52, speed);
            ThenLoop(24);
        } else {
            AnimLoop(24);
        }
        pb.gait = -1;
    } else {
        Anim(7, 1.0f);
        ThenLoop(24);
        pb.gait = 0;
    }
    Radius(13.0f);
}

// The upward speed is set once and then replaced or added to by the special cases below, so their
// order matters. The base is 7 at full size and 3.5 at half size.
void EnterJump() {
    PlayerBlock& pb = gPlayerBlock;
    const float s = HandSizeFactor();
    const int16_t prev = PrevHandState();
    RunSpeed(7.0f);
    // Coming off the ball, it must be let go before the jump. A ball in water is also pushed down
    // at 5.
    if (prev == HS_ON_BALL) {
        pb.spellBlock = 5;
        if (gBall.stats && gBall.stats->waterState != 0) gBall.velocity.y = -5.0f;
        DropBall();
    }
    pb.airJumpUsed = 0;
    ClearAnimQueue(&gHand);
    Anim(44);
    gHand.velocity.y = 7.0f * s;
    const bool ballSquashes = gBall.beh && gBall.beh->squashGain != 0.0f;
    // A slam dive that meets a squashy ball instead of the ground springs off it: the ball is
    // flattened along the vertical and the rise becomes 15 instead of 7.
    if (prev == HS_SLAM_DIVE && !OnGround() && ballSquashes) {
        Vec3 up = {0.0f, 1.0f, 0.0f};
        SquashActor(&gBall, &up, 10.0f, 10.0f);
        gHand.velocity.y = 15.0f * s;
        PlaySfxAt(19, &gBall.position, 100, 128);
    }
    Radius(13.0f);
    HandSample((int16_t)(249 + Random(2)), 110, 130);
    Hold(1);
    gHand.groundDrag = gHandGroundDrag;
    if (pb.lastTickState == HS_ON_BALL && ballSquashes) {
        gHand.velocity.x = gHand.velocity.z = 0.0f;
        // Repeated jumps from the ball rise higher. With the count starting at 0, full-size jumps
        // reach 7, 8.2, 9.4 and then 10.6, where the limit of 3 holds it. The sound uses the count
        // after it is raised, so the first bounce plays at volume 70 and pitch 110.
        gHand.velocity.y += 1.2f * pb.bounceCount;
        if (pb.bounceCount < 3) pb.bounceCount++;
        PlaySfxAt(19, &gBall.position, (int16_t)(50 + 20 * pb.bounceCount), (int16_t)(100 + 10 * pb.bounceCount));
    }
    if (OnBouncyPlatform()) {
        // The same build-up for bouncy platforms, in steps of 2 up to a count of 4: 7, 9, 11, 13
        // and then 15. EnterLand resets the count on ordinary ground.
        gHand.velocity.y += 2.0f * pb.platformJumps;
        if (pb.platformJumps < 4) pb.platformJumps++;
    }
}

void EnterHoldBall() {
    PlayerBlock& pb = gPlayerBlock;
    gBallReturnsToHand = 1;
    const int16_t prev = PrevHandState();
    // After a bounce catch the hand already has the ball, so the pick-up steps are skipped and
    // just the radius, the counters and gravity are set.
    if (prev != HS_CATCH_BOUNCE) {
        // The ball gets back its speed from before the contact, and the hand then copies it, so a
        // catch carries the ball's motion on into the hand.
        gBall.velocity = gBall.prevVelocity;
        UpdateHandOnBall();
        // A boomer ball that has been returning for 50 ticks or more is slowed to 35 percent
        // before the hand takes its speed. The counter is cleared further down, so it has to be
        // read here.
        if (PowerUp(kPowBoomer) && gBallBoomerReturn > 49) {
            gBall.velocity.x *= 0.35f;
            gBall.velocity.y *= 0.35f;
            gBall.velocity.z *= 0.35f;
        }
        gHand.velocity = gBall.velocity;
        if (prev != HS_SUMMON_BALL) Anim(54);
        Hold(4);
        gBall.holder = &gHand;
        HandShadowHeld(20);
        gCamera.lookAtSpeed = 0.0f;
        gCamera.lookAtHold = 1;
    }
    pb.letGoTicks = 0;
    // The sphere is fitted just outside the ball, 0.05 wider, and written directly, so the scaling
    // in SetHandRadius isn't applied to a radius that already fits.
    if (gHand.col) gHand.col->spheres[0].targetRadius = BallRadius() + 0.05f;
    gBallBoomerReturn = 0;
    gBall.flags |= kActGravity;
}

void EnterSkid() {
    gHand.groundDrag = 0.85f;
    LockPlayerControl(8);
    Hold(8);
    Anim(61);
    Radius(13.0f);
    gHand.targetAngles.y = gHand.angles.y;
    HandSample(150, 50, 128);
}

void EnterDuck() {
    if (PrevHandState() == HS_CRAWL) {
        // Back from a crawl the hand is already low. Ending the loop is enough; running the rest
        // would play the duck animation and lock control again.
        if (gHand.anim) gHand.anim->loop = 0;
        return;
    }
    Anim(36);
    SetHandRadiusNow(4.0f);
    // Holds of this form are 1000 plus the number of the animation just started, here 36. If the
    // animation changes, the hold must change with it.
    Hold(1036);
    LockPlayerControl(8);
    RunSpeed(17.0f);
}

void EnterReleaseBall() {
    PlayerBlock& pb = gPlayerBlock;
    gHand.groundDrag = 0.8f;
    Anim(53, 0.6f);
    Hold(5);
    Vec3 back = {0.0f, 0.0f, -1.0f}, dir;
    VecRotateY(&dir, &back, gHand.angles.y);
    bool wallBehind = false;
    if (gHand.col) {
        for (CollisionTriangle* t : gHand.col->contactTriangle) {
            // A contact counts as a wall when its surface is steep (normal.y under 0.7) and faces
            // against the backward direction. A wall squarely behind gives 1.0 here, a floor fails
            // the first test, and a wall to the side gives about 0.
            if (t && t->normal.y < 0.7f && -(t->normal.x * dir.x + t->normal.z * dir.z) > 0.2f) wallBehind = true;
        }
    }
    if (wallBehind) {
        // With a wall behind, the backward thrust would drive the hand into it, so a smaller push
        // based on the ball's yaw is used instead.
        PushActorAlongYawOf(&gHand, &gBall, 4.0f, gBall.beh ? gBall.beh->speedCap : 14.0f);
    } else {
        ThrustActor(&gHand, -10.0f, gHand.beh ? gHand.beh->speedCap : 14.0f);
        gHand.velocity.y += 1.0f;
    }
    DropBall();
    pb.spellBlock = 10;
}

void EnterStandUp() {
    const int16_t prev = PrevHandState();
    // Straight out of a duck the animation, the hold and the small hop are skipped, unless crawl
    // animation 35 is playing. The speed, air damping and drag below are restored either way,
    // because ducking and crawling change them.
    if (prev != HS_DUCK || gPlayerBlock.lastTickState != HS_DUCK || gPlayerBlock.ticksInState > 3 || AnimPlays(35)) {
        Anim(37);
        ThenLoop(42);
        Hold(6);
        gHand.velocity.y += 4.0f;
        // The sphere starts again at 1 and has 13 as its target, so the hand does not rise at full
        // width straight away.
        if (gHand.col) gHand.col->spheres[0].radius = 1.0f;
        Radius(13.0f);
    }
    RunSpeed(7.0f);
    if (gHand.beh) gHand.beh->airDamp = 0.8f;
    gHand.groundDrag = gHandGroundDrag;
}

void EnterBounce() {
    PlayerBlock& pb = gPlayerBlock;
    gBall.holder = &gHand;
    pb.letGoTicks = 0;
    HandShadowHeld(30);
    Anim(55);
    if (gHand.col) {
        // The ground contact is wiped so that OnGround reads false from here on, and a bouncing
        // hand isn't taken for one standing on the floor.
        gHand.col->platformNow = gHand.col->platformBefore = nullptr;
        gHand.col->contactTriangle[0] = nullptr;
        gHand.col->onGround = 0;
    }
    if (gBall.col && gBall.col->contactTriangle[0] && gBall.col->contactTriangle[0]->normal.y > 0.1f) {
        // The ball is launched only off a surface that faces at least slightly upwards. Its mass
        // is limited to 10 to 15, so at full size the speed lies between 8.4 for light balls and
        // 5.6 for heavy ones.
        const float m = gBall.beh ? std::fmin(std::fmax(gBall.beh->mass, 10.0f), 15.0f) : 10.0f;
        gBall.velocity.y = 84.0f * HandSizeFactor() / m;
    }
    if (gBall.beh) gBall.beh->runSpeed = BallDribbleSpeed();
    Radius(12.0f);
}

void EnterLand() {
    PlayerBlock& pb = gPlayerBlock;
    if (OnBouncyPlatform()) {
        // The jump is entered from inside the landing, before platformJumps is cleared; that is
        // how the count survives from one bounce to the next.
        SetHandState(HS_JUMP);
        return;
    }
    pb.platformJumps = 0;
    // Makes a Z press from before the landing look 100 ticks old, so code that asks how recent it
    // was won't treat it as new.
    HandPad()->ticksSincePress[kButZ] = 100;
    if (PrevHandState() == HS_RELEASE_BALL) HandSample(154, 90, 128);
    Anim(45, 0.8f);
    ThenLoop(42);
    // With A held, the landing neither holds the hand nor slows it. Otherwise it is held for 3
    // ticks, and with the stick at rest it also loses 30 percent of its sideways speed.
    if (!Held(kButA)) {
        if (Stick() == 0.0f) {
            gHand.velocity.x *= 0.7f;
            gHand.velocity.z *= 0.7f;
        }
        Hold(3);
    }
    if (OnGround()) {
        AddHandFootprint(4);
        AddHandFootprint(-4);
    }
}

void EnterSlamLand() {
    if (OnGround()) AddHandFootprint(0);
    Hold(3);
    // With this jet flag set, the slam ends by stopping the fall; the sound, the smoke ring and
    // the rebound are left out.
    if (gPlayerBlock.jetFlags & 1) {
        gHand.velocity.y = 0.0f;
        return;
    }
    if (gHand.col && gHand.col->contactFlags != 0) {
        HandSample(166, 100, 128);
        Vec3 below = {gHand.position.x, gHand.position.y - 10.0f, gHand.position.z};
        EffectSmokeRing(&below, 8, 4.0f);
        MakeFootprint();
        // Comes last, so the effects of the slam still show. The jump entry then replaces the hold
        // of 3 with its own.
        if (OnBouncyPlatform()) SetHandState(HS_JUMP);
    }
}

void EnterOnBall() {
    PlayerBlock& pb = gPlayerBlock;
    const int16_t prev = PrevHandState();
    if (gBall.beh && gBall.beh->squashGain != 0.0f) {
        // The volume follows the fall speed: landing at -50 gives 150, and anything slower than
        // -25 gives the minimum of 100. It uses the previous velocity, since the contact may
        // already have changed the present one.
        PlaySfxAt(19, &gBall.position, (int16_t)(std::fmax(-2.0f * gHand.prevVelocity.y, 50.0f) + 50.0f), 128);
        Vec3 up = {0.0f, 1.0f, 0.0f};
        SquashActor(&gBall, &up, std::fabs(gHand.velocity.y / 25.0f), 10.0f);
    }
    // After a slam landing its own animation goes on; otherwise the landing animation plays.
    if (prev != HS_SLAM_LAND) {
        Anim(45);
        ThenLoop(42);
    }
    gBall.holder = &gHand;
    pb.letGoTicks = 0;
    pb.gait = -1;
    if (prev != HS_JUMP) Hold(15);
    HandShadowHeld(30);
    // The share of the hand's sideways speed that is handed to the ball. With both masses at 10 it
    // is about 0.67, and with a ball of 20 about 0.33. Balls lighter than 10 count as 10, which
    // keeps the share from growing without bound.
    const float k = (gHand.beh ? gHand.beh->mass : 10.0f) / (std::fmax(gBall.beh ? gBall.beh->mass : 10.0f, 10.0f) * 1.5f);
    gBall.velocity.x += gHand.velocity.x * k;
    gBall.velocity.z += gHand.velocity.z * k;
    SetHandRadiusNow(13.0f);
}

void EnterCartwheel() {
    Anim(29, 0.8f);
    Hold(1029);
    Radius(17.0f);
    gHand.velocity = {0.0f, 0.0f, 0.0f};
}

void EnterHurt() {
    DropBall();
    Hold(2003);
    Anim(41, 0.5f);
    // The ball states fade the hand's shadow out, so it is brought back here.
    HandShadowFree();
}

// The cast's two lights, red turning about x and green about y.
void SpellLights(float fade, int16_t countdown) {
    auto* red = static_cast<Light*>(Jalloc((int32_t)sizeof(Light), 1, "Light"));
    auto* green = static_cast<Light*>(Jalloc((int32_t)sizeof(Light), 1, "Light"));
    if (!red || !green) return;
    SetupLight(red, 255, 50, 50, 255, 80, 80, 0.0f, 0.0f, fade);
    red->turnRate[0] = 0.7f;
    SetupLight(green, 50, 255, 50, 80, 255, 80, 0.0f, 0.0f, fade);
    green->turnRate[1] = 1.0f;
    for (Light* l : {red, green}) {
        l->type = 2;
        l->countdown = countdown;
        AddLight(l);
    }
}

void EnterCastSpell() {
    PlayerBlock& pb = gPlayerBlock;
    const int32_t spell = gPlayerStats.castSpell;
    float fade = 4.0f;
    int16_t countdown = 15;
    if (spell >= 0 && spell <= 2) {
        PlaySpellSound();
        Anim(47);
        fade = 8.0f;
        countdown = 10;
    } else if (spell == 15) {
        // Without the cheat bit or the unlocked moves, this spell does nothing more: no sound,
        // animation or hold.
        if (!((gCheatMask & 1u) || gHandMovesUnlocked)) return;
        // Too few gems turn the cast into a hint: the flag is set first, then the ball-lost state
        // is entered, which opens the thought bubble.
        if (gPlayerStats.gems < (int32_t)gGemTotal) {
            pb.hintMode = 1;
            SetHandState(HS_BALL_LOST);
            return;
        }
        Anim(13);
        gHand.targetAngles.y = gCameraYaw;
        // Written directly, so the previous state stays the one from before the cast.
        WriteHandState(HS_POSE);
        Hold(1013);
        LockPlayerControl(20);
        gHand.velocity.x *= 0.5f;
        gHand.velocity.y *= 0.5f;
        gHand.velocity.z *= 0.5f;
        return;
    } else if (spell == -1 || (spell >= 7 && spell <= 14)) {
        PlaySpellSound();
        Anim(25, 1.0f);
        fade = 8.0f;
        countdown = 1;
    } else {
        PlaySpellSound();
        Anim(59, 0.6f);
    }
    // The same 1000-plus-animation form as in the duck, read from the hand because the branches
    // above start different animations: 47 gives 1047.
    Hold((int16_t)(1000 + CurrentAnim()));
    SpellLights(fade, countdown);
}

void EnterBallLost() {
    if (gPlayerBlock.ridden && gHandHooks.releaseHand) gHandHooks.releaseHand();
    Anim(48);
    ThenLoop(49);
    EnterThoughtBubble();
}

void EnterVictory() {
    const bool frozen = gHandTransitionsFrozen != 0;
    // A frozen hand gets the second pose without a random draw. Otherwise a draw of 20 or more out
    // of 50 picks the first.
    if (!frozen && Random(50) >= 20) {
        Radius(10.0f);
        Anim(16);
        ThenLoop(14);
    } else {
        Radius(19.0f);
        Anim(56);
        ThenLoop(64);
    }
    gPlayerBlock.idleTicks = 0;
}

void EntryEffects(int16_t s) {
    PlayerBlock& pb = gPlayerBlock;
    switch (s) {
        case HS_IDLE: EnterIdle(); break;
        case HS_WALK: EnterWalk(); break;
        case HS_JUMP: EnterJump(); break;
        case HS_HOLD_BALL: EnterHoldBall(); break;
        case HS_THROW:
            Hold(10);
            pb.actionDelay = 1;
            HandShadowFree();
            break;
        case HS_SLAP_WINDUP:
            Anim(72, 1.0f);
            ThenLoop(73);
            Radius(8.0f);
            break;
        case HS_SLAP:
            Anim(71, 1.0f);
            Hold(3);
            gBall.angles = gHand.angles;
            pb.actionDelay = 1;
            pb.spellBlock = 10;
            Radius(13.0f);
            HandShadowFree();
            break;
        case HS_SKID: EnterSkid(); break;
        case HS_DUCK: EnterDuck(); break;
        case HS_RELEASE_BALL: EnterReleaseBall(); break;
        case HS_STAND_UP: EnterStandUp(); break;
        case HS_THROW_WINDUP:
            // From a held ball the wind-up starts at once. From other states it is queued behind
            // the present animation and the hand is slowed, to 30 percent sideways and 0
            // vertically.
            if (PrevHandState() == HS_HOLD_BALL) {
                Anim(68, 0.7f);
            } else {
                Then(68, 2.0f);
                gHand.velocity.y = 0.0f;
                gHand.velocity.x *= 0.3f;
                gHand.velocity.z *= 0.3f;
            }
            // In the air gravity is switched off, so the hand doesn't fall while it winds up.
            if (!OnGround()) gHand.flags &= ~kActGravity;
            pb.bounceArmed = 0;
            Hold(4);
            Radius(19.0f);
            break;
        case HS_SKID_FALL:
            Anim(44);
            Radius(13.0f);
            break;
        case HS_BOUNCE: EnterBounce(); break;
        case HS_CATCH_BOUNCE:
            Anim(28, 0.7f);
            Hold(1028);
            if (gHand.col) gHand.col->spheres[0].targetRadius = BallRadius() + 0.05f;
            break;
        case HS_SLAP_BOUNCE:
            Anim(71, 1.0f);
            Hold(9);
            pb.bounceArmed = 0;
            gBall.angles = gHand.angles;
            // During a bounce the ball can be away from the hand, so it is brought to the hand
            // before being slapped.
            gBall.position = gHand.position;
            pb.actionDelay = 1;
            pb.spellBlock = 10;
            Radius(13.0f);
            HandShadowFree();
            break;
        case HS_LAND: EnterLand(); break;
        case HS_SLAM_DIVE:
            HandSample(168, 100, 128);
            Anim(62, 2.0f);
            Hold(4);
            Radius(16.0f);
            break;
        case HS_SLAM_LAND: EnterSlamLand(); break;
        case HS_ON_BALL: EnterOnBall(); break;
        case HS_CRAWL:
            AnimLoop(35);
            gHand.groundDrag = 0.2f;
            if (gHand.beh) gHand.beh->airDamp = 0.2f;
            break;
        case HS_CARTWHEEL: EnterCartwheel(); break;
        case HS_LEDGE_CLIMB_BACK:
            HandSample(152, 120, 128);
            Anim(19);
            HandShadowFree();
            SetHandRadiusNow(13.0f);
            gHand.flags |= kActGravity;
            Hold(20);
            LockPlayerControl(20);
            break;
        case HS_LEDGE_HANG_BACK:
            SetHandRadiusNow(2.0f);
            gHand.velocity = {0.0f, 0.0f, 0.0f};
            Hold(20);
            Anim(60);
            Then(18);
            HandShadowHeld(30);
            break;
        case HS_LEDGE_GRAB:
            HandSample((int16_t)(257 + Random(4)), 100, 128);
            SetHandRadiusNow(2.0f);
            // SetHandState has just cleared this flag for the new state, so the probe meets the
            // world again only because it is set here, after that.
            pb.probeB.flags |= kActHitsWorld;
            Anim(31);
            ThenLoop(33);
            Hold(20);
            pb.probeB.angles.y = gHand.targetAngles.y;
            gHand.velocity = {0.0f, 0.0f, 0.0f};
            // The grip moves a fifth of the way towards the hand, level only: grip x 100 with the
            // hand at 110 becomes 102.
            gGripPoint.x = 0.8f * gGripPoint.x + 0.2f * gHand.position.x;
            gGripPoint.z = 0.8f * gGripPoint.z + 0.2f * gHand.position.z;
            break;
        case HS_LEDGE_CLIMB:
            HandSample((int16_t)(257 + Random(4)), 100, 128);
            Anim(34);
            ThenLoop(42);
            Radius(13.0f);
            gGripPoint = pb.probeB.position;
            gGripPoint.y += 16.0f;
            Hold(10);
            break;
        case HS_LEDGE_DROP:
            HandShadowFree();
            pb.ledgePlatform = pb.carrierPlatform = nullptr;
            // From a backward hang the hand is pushed forwards to clear the ledge, from a normal
            // grip backwards.
            if (PrevHandState() == HS_LEDGE_HANG_BACK) {
                AccelerateActor(&gHand, 4.0f, gHand.beh ? gHand.beh->speedCap : 14.0f);
                Anim(17);
            } else {
                AccelerateActor(&gHand, -4.0f, gHand.beh ? gHand.beh->speedCap : 14.0f);
                Anim(32);
            }
            break;
        case HS_HURT: EnterHurt(); break;
        case HS_PUSH:
            HandSample((int16_t)(257 + Random(4)), 100, 128);
            Anim(43);
            ThenLoop(51);
            break;
        case HS_LOB:
            Hold(1046);
            CameraFollowsHand();
            gBall.velocity = gHand.velocity;
            Anim(46, 0.8f);
            break;
        case HS_SLAP_LOOSE:
            Anim(68, 2.0f);
            gHand.angles.x = gHand.targetAngles.x = 0.5f;
            Radius(19.0f);
            // The sphere takes the radius SetHandState has just computed for the actor, rather
            // than starting from its old size and moving to 19.
            if (gHand.col) gHand.col->spheres[0].radius = gHand.radius;
            gBall.holder = &gHand;
            pb.letGoTicks = 0;
            break;
        case HS_CAST_SPELL: EnterCastSpell(); break;
        case HS_ROTOR:
            Anim(68, 2.0f);
            if (gHand.col) {
                gHand.col->spheres[0].flags &= (uint16_t)~kSphereCentred;
                gHand.col->spheres[0].centre.y = -9.0f;
            }
            // The hand is turned over about x, so both the sphere's centre and the hand's position
            // are moved 9 down. The rotation is rebuilt at once to match the new angles.
            gHand.position.y -= 9.0f;
            gHand.angles.x = gHand.targetAngles.x = 3.14159265f;
            EulerToQuat(&gHand.rotation, &gHand.angles.x);
            StartLoopSfx(&pb.rotorSound, 312, 40, &gHand.position, 20);
            Radius(13.0f);
            break;
        case HS_SUMMON_BALL:
            Anim(8, 2.0f);
            HandSample(167, 100, 160);
            gBall.holder = &gHand;
            pb.letGoTicks = 0;
            gSummonPoint = gHand.position;
            // The camera is parked on a copy of the hand's position, so it stays put during the
            // summoning. SetHandState recognises this pointer at the next state change and gives
            // the camera back to the hand.
            gCameraFollowPoint = &gSummonPoint;
            gCamera.followVelocity = nullptr;
            gGripPoint = gHand.position;
            gSummonTarget = gBall.position;
            // Large balls are met higher up: a radius of 12 raises the target by 6, and a radius
            // of 9 or less leaves it at the ball's centre.
            if (BallRadius() > 9.0f) gSummonTarget.y += 2.0f * (BallRadius() - 9.0f);
            gHand.targetAngles.y = HeadingTo(gHand.position, gBall.position);
            HandPad()->latch[kButB] = 1;
            pb.carrierPlatform = gHand.col ? gHand.col->platformNow : nullptr;
            break;
        case HS_SLIDE:
            if (!pb.dyingTicks && !(gHand.flags & 0x2000u) && !pb.steepSlide) Anim(61);
            Hold(10);
            break;
        case HS_RIDE:
            AnimLoop(15, 0.7719f);
            pb.ridden = gHand.holder;
            // The camera moves over to the creature, if there is one; JumpOffRide returns it to
            // the hand.
            if (pb.ridden) {
                gHand.targetAngles.y = pb.ridden->targetAngles.y;
                gCameraFollowPoint = &pb.ridden->position;
                gCamera.followVelocity = &pb.ridden->velocity;
            }
            gHand.flags &= ~0x100u;
            break;
        case HS_FROG:
            if (BallHeldByHand()) {
                DropBall();
                ThrustActor(&gHand, -10.0f, gHand.beh ? gHand.beh->speedCap : 14.0f);
                pb.letGoTicks = 0;
                gBall.holder = nullptr;
            }
            if (gHand.col && gHand.beh) gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius = gHand.beh->radius;
            gHand.groundDrag = 0.9f;
            ThenLoop(5);
            break;
        case HS_FROG_A:
            gHand.groundDrag = 0.9f;
            if (gHand.anim) gHand.anim->current = 0;
            Anim(7);
            gHand.velocity.y = 7.0f;
            HandSample(104, 100, 118);
            AccelerateActor(&gHand, 7.0f, gHand.beh ? gHand.beh->runSpeed : 7.0f);
            Hold(5);
            if (gHand.col && gHand.col->platformNow) {
                // The platform's sideways speed is added after the hop's own, so a frog jumping on
                // a moving platform isn't left behind.
                gHand.velocity.x += gHand.col->platformNow->actor.velocity.x;
                gHand.velocity.z += gHand.col->platformNow->actor.velocity.z;
            }
            break;
        case HS_FROG_B:
            gHand.groundDrag = 0.9f;
            Anim(15, 0.9f);
            pb.bounceCount = 0;
            break;
        case HS_GRAB_CREATURE: Anim(9); break;
        case HS_BALL_LOST: EnterBallLost(); break;
        case HS_VICTORY: EnterVictory(); break;
        case HS_FROG_Z:
            HandSample(8, 100, 60);
            // Without the hook there is no tongue, and the pointer is null. The catch flag and the
            // reach are reset for the new shot in both cases.
            gHandTongue = gHandHooks.fireProjectiles ? gHandHooks.fireProjectiles(&gHand, 29, 0) : nullptr;
            gTongueCaught = 0;
            gTongueReach = 4;
            gHand.targetAngles.y = gHand.angles.y;
            break;
        default: break;
    }
}

}  // namespace

void SetHandRadiusNow(float r) {
    if (!gHand.col) return;
    SetHandRadius(&gHand.col->spheres[0].targetRadius, r);
    // The radius is copied from the target rather than from r, so it takes the scaled value. Where
    // SetHandRadius refuses to write, it takes the target already there.
    gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius;
}

void SetHandTargetRadius(float r) {
    if (gHand.col) SetHandRadius(&gHand.col->spheres[0].targetRadius, r);
}

int16_t gHandLastSample = -1;

void HandSample(int16_t sample, int16_t volume, int16_t pitch) {
    gHandLastSample = sample;
    PlaySfxAt(sample, &gHand.position, volume, pitch);
}

void CameraFollowsHand() {
    gCameraFollowPoint = &gHand.position;
    gCamera.followVelocity = &gHand.velocity;
}

void HandShadowFree() {
    if (!gHand.shad) return;
    gHand.shad->targetAlpha = 255;
    gHand.shad->alphaStep = 30;
}

void HandShadowHeld(uint8_t step) {
    if (!gHand.shad) return;
    gHand.shad->targetAlpha = 0;
    gHand.shad->alphaStep = step;
}

// The state numbers are written before the entry effects run, because an entry may itself call
// this function. A landing on a bouncy platform thus ends as a jump whose previous state is the
// landing. Code after a call should therefore not assume that s is still the state.
void SetHandState(int16_t s) {
    if (s < 0 || s >= kHandStates || !gHand.stats) return;
    PlayerBlock& pb = gPlayerBlock;
    // Done before the hold check below, so the blades end and a parked camera is freed even when
    // the change itself is then refused.
    if (HandState() == HS_ROTOR) EndPowerUp(kPowBlades);
    if (gCameraFollowPoint == &gSummonPoint) CameraFollowsHand();
    if (gHandStateHold != 0 && gCameoRunning) return;
    if (s == HS_HURT && HandHoldingBall()) DropBall();
    gHand.stats->prevHandState = gHand.stats->handState;
    gHand.stats->handState = s;
    // Back to the ordinary speed before the entry runs, because the bounce entry sets its own
    // dribbling speed over it.
    if (gBall.beh) gBall.beh->runSpeed = 13.0f;
    pb.ticksInState = 0;
    pb.probeB.flags &= ~kActHitsWorld;
    ComputeActorRadius(&gHand);
    // The ledge's platform is kept only when going into the grab or the climb, which still need
    // it.
    if (s != HS_LEDGE_GRAB && s != HS_LEDGE_CLIMB) pb.ledgePlatform = nullptr;
    EntryEffects(s);
}
