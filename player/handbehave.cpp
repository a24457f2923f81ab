// What the hand does each tick in its current state: the steps every state shares, then the
// state's own walking, jumping, carrying, throwing, ducking, ledge and landing behaviour.
#include <cmath>

#include "audio/sound.h"
#include "core/levels.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "player/platcarry.h"
#include "world/anim.h"
#include "world/effects.h"

namespace {

// Runs one tick of the hand's state machine. UpdateHandState calls CommonBefore, moves a ledge
// grip with its platform, switches on the state, and ends with CommonAfter whatever the state did.
// The state functions work by changing the velocities, flags and animations of gHand and gBall,
// and pass control on through SetHandState, WriteHandState or ResetHandToIdle. They time
// themselves by gPlayerBlock.ticksInState, by animation frames passed and by gHandStateHold. Many
// return right after a change of state, so the old state's remaining steps do not act on the new
// one.
float SpeedCap() { return gHand.beh ? gHand.beh->speedCap : 14.0f; }
float HandMass() { return gHand.beh ? gHand.beh->mass : 10.0f; }
// Used as a divisor, so a missing record or a mass of zero or less counts as 5.
float BallMass() { return gBall.beh && gBall.beh->mass > 0.0f ? gBall.beh->mass : 5.0f; }

// The fast hand pants while it runs, its pitch wandering between 160 and 200.
void FastPant() {
    PlayerBlock& pb = gPlayerBlock;
    LoopSfx& pant = pb.rotorSound;
    if (AnimPlays(58) || AnimPlays(1)) {
        pant.baseVolume = 100;
        if (!pant.buffer) {
            StartLoopSfx(&pant, 129, 100, &gHand.position, 180);
        } else if (gFrameCount % 10 == 0) {
            int32_t p = pant.pitch;
            const int32_t a = p + (int32_t)Random(13) - 6;
            const int32_t v = a < 160 ? 160 : a;
            if (v >= 200) {
                p = 200;
            } else {
                const int32_t b = p + (int32_t)Random(13) - 6;
                p = b < 160 ? 160 : b;
            }
            pant.pitch = (uint16_t)p;
        }
    } else if (pant.buffer) {
        // Fades out instead of cutting off: from 100 the volume loses 10 a tick and the loop stops
        // on the tenth.
        pant.baseVolume -= 10;
        if (pant.baseVolume < 1) StopLoopSfx(&pant);
    }
}

void CommonBefore() {
    PlayerBlock& pb = gPlayerBlock;
    if (PowerUp(kPowFast) && HandState() != HS_ROTOR) FastPant();
    // Read once, so every rule below applies to the state the tick began with.
    const int16_t s = HandState();
    const bool frozen = gHandTransitionsFrozen != 0;
    // Gravity is off for an unfrozen pose, for an airborne throw wind-up, and for an airborne lost
    // ball until animation 50 plays. In every other case it is set again here each tick, so
    // clearing the flag elsewhere does not last past this call.
    if ((s == HS_POSE && !frozen) || (!OnGround() && (s == HS_THROW_WINDUP || (s == HS_BALL_LOST && !AnimPlays(50)))))
        gHand.flags &= ~kActGravity;
    else
        gHand.flags |= kActGravity;
    // The two wind-ups are left out, so they keep whatever turn rate was set before them.
    if (s != HS_SLAP_WINDUP && s != HS_THROW_WINDUP && gHand.beh)
        gHand.beh->maxTurn = gLevel == kLevelSpaceBoss2 ? 0.5f : s == HS_ROTOR ? 0.2f : 0.6f;
    if (s == HS_BOUNCE || s == HS_ROTOR) gHand.flags |= kActHalfGravity;
    else gHand.flags &= ~kActHalfGravity;
    if (s == HS_SLAM_DIVE) gHand.flags |= 0x200u;
    else gHand.flags &= ~0x200u;
    if (s != HS_BOUNCE) pb.bounceArmed = 0;
    if (pb.spellBlock > 0) pb.spellBlock--;
    // While the ball is carried, bounced or about to be slapped, the ball does the colliding for
    // the pair. The hand's own collisions go off and it takes over the ball's contacts, so ground
    // tests on the hand answer for what the ball touches.
    if (s == HS_HOLD_BALL || s == HS_SLAP_WINDUP || s == HS_BOUNCE) {
        gHand.flags &= ~(kActHitsActors | kActHitsWorld);
        if (gHand.col && gBall.col) {
            gHand.col->platformNow = gBall.col->platformNow;
            gHand.col->platformBefore = gBall.col->platformBefore;
            gHand.col->touchedNow = gBall.col->touchedNow;
            gHand.col->touchedBefore = gBall.col->touchedBefore;
            gHand.col->onGround = gBall.col->onGround;
        }
    } else if (pb.dyingTicks == 0 && s != HS_POSE) {
        gHand.flags |= kActHitsActors | kActHitsWorld;
    }
    if (s == HS_HOLD_BALL && !(gHand.flags & 0x2000u)) gBall.flags &= ~kActNoLimit;
    if (pb.pickUpBlock != 0) {
        pb.pickUpBlock--;
        // Undoes the decrement while B stays down, so the block on picking up runs out only once
        // the button is let go. Holding the ball or being a rotor lets it run regardless.
        if (gBall.holder != &gHand && s != HS_ROTOR && Held(kButB)) pb.pickUpBlock++;
    }
    // HS_FROG_B is left out because FrogHop uses bounceCount as its own counter while on the
    // ground.
    if (OnGroundByte() == 1 && s != HS_FROG_B) {
        pb.bounceCount = 0;
        pb.airJumpUsed = 0;
    }
    // One counter serves two delayed releases: the ball the hand holds comes first, then whatever
    // holds the hand. With neither, the counter is dropped so it cannot act on a later grip.
    if (pb.letGoTicks != 0 && gBall.holder == &gHand) {
        if (--pb.letGoTicks == 0) gBall.holder = nullptr;
    } else if (pb.letGoTicks != 0 && gHand.holder) {
        if (--pb.letGoTicks == 0) gHand.holder = nullptr;
    } else {
        pb.letGoTicks = 0;
    }
}

void Idle() {
    PlayerBlock& pb = gPlayerBlock;
    if (pb.idleTicks > 400 && NormalControl()) {
        if (AnimPlays(42)) {
            if (Random(50) < 25 || PowerUp(kPowSticky)) {
                PlayAnim(&gHand, 6, 0, 0, 1.0f);
                PlayAnim(&gHand, 26, 0, 1, 0.0f);
            } else {
                PlayAnim(&gHand, 11, 0, 0, 0.0f);
                PlayAnim(&gHand, 70, 0, 1, 0.0f);
                PlayAnim(&gHand, 11, 0, 1, -0.66f);
                PlayAnim(&gHand, 42, 1, 1, 0.0f);
                gHand.targetAngles.y = WrapAngle(gCameraYaw + 3.14159265f);
            }
            pb.idleTicks = 0;
        }
    } else {
        // The branch above takes every count over 400 under normal control, so this one is reached
        // only while control is not normal.
        if (pb.idleTicks > 600) {
            PlayAnim(&gHand, 7, 0, 0, 0.0f);
            PlayAnim(&gHand, 42, 1, 1, 0.0f);
            pb.idleTicks = 0;
        }
        if (AnimPlays(26) && AnimPassedFrame(&gHand, 328.0f)) HandSample(164, 90, (int16_t)(120 + Random(16)));
    }
    // Every 30th frame there is a chance of animation 26 being played two or three times over.
    if (gFrameCount % 30 == 0 && Random(10) < 4) {
        PlayAnim(&gHand, 26, 0, 1, 0.0f);
        PlayAnim(&gHand, 26, 0, 1, 0.0f);
        if (Random(10) < 5) PlayAnim(&gHand, 26, 0, 1, 0.0f);
    }
}

void Walk() {
    PlayerBlock& pb = gPlayerBlock;
    const int16_t s = HandState();
    // After a skid the hand faces its target at once for the first ticks instead of turning round
    // gradually.
    if (PrevHandState() == HS_SKID && pb.ticksInState < 3) gHand.angles.y = gHand.targetAngles.y;
    const bool queued = gHand.anim && gHand.anim->queued[0] != kAnimQueueEmpty;
    // While an animation is queued, or 80 or 52 plays, the gait is neither chosen nor stored. The
    // change is then still seen, and its animation started, on the first tick after. Pushing
    // ignores the queue.
    if ((!queued || s == HS_PUSH) && !AnimPlays(80) && !AnimPlays(52)) {
        // Uses the distance really covered since the last tick and not the velocity, so a hand
        // that is blocked does not run on the spot.
        Vec3 d = {gHand.position.x - gHand.prevPosition.x, gHand.position.y - gHand.prevPosition.y,
                  gHand.position.z - gHand.prevPosition.z};
        float dist;
        if (Sticky()) dist = VecLength(d);
        else if (!OnGround() && InForceZone()) dist = VecLengthXZ(d);
        else dist = VecLength(d);
        if (PowerUp(kPowFast)) dist *= 1.5f;
        int8_t gait;
        float speed;
        if (pb.jetFlags & 1) {
            gait = 2;
            speed = 1.0f;
        } else if (dist == 0.0f) {
            // Standing still is gait -1, which starts no animation and sets no speed.
            gait = -1;
            speed = 0.0f;
        } else if (dist < 1.6f || Sticky()) {
            gait = 0;
            // Animation speed follows the distance: 0.5 gives 2.0, and from 0.7 on it stays at
            // 2.8. In the middle gait 1.6 gives 0.72, and from 2.45 on it stays at 1.4.
            speed = std::fmin(4.0f * dist, 2.8f);
        } else if (dist >= 3.5f || (gHand.stats && gHand.stats->waterState == 3)) {
            gait = 2;
            speed = 1.0f;
        } else {
            gait = 1;
            speed = std::fmin((dist - 0.7f) * 0.8f, 1.4f);
        }
        if (s == HS_PUSH) {
            // Sliding along the wall pushed against.
            const CollisionTriangle* best = nullptr;
            // Looks for the contact closest to a vertical wall, the one with the smallest upward
            // part of its normal. The start of 2 is larger than any unit normal can give, so the
            // first contact is taken.
            float bestY = 2.0f;
            if (gHand.col)
                for (CollisionTriangle* t : gHand.col->contactTriangle)
                    if (t && std::fabs(t->normal.y) < bestY) {
                        bestY = std::fabs(t->normal.y);
                        best = t;
                    }
            if (best) {
                const float dot = best->normal.x * pb.wantedDir.x + best->normal.z * pb.wantedDir.z;
                // When the wanted direction runs along the face the dot is near zero, and velocity
                // and heading are left as they were.
                if (std::fabs(dot) > 0.01f) {
                    gHand.velocity.x = best->normal.x * dot;
                    gHand.velocity.z = best->normal.z * dot;
                    gHand.targetAngles.y = WrapAngle(std::atan2(gHand.velocity.x, gHand.velocity.z));
                    const float h = VecLengthXZ(best->normal);
                    gHand.targetAngles.x = std::atan2(best->normal.y, h);
                }
            }
        } else {
            static const int kGaitAnims[3] = {24, 12, 58};
            // The animation starts only when the gait changes, since starting it each tick would
            // hold it at its beginning. The speed below is renewed each tick.
            if (gait != pb.gait && !queued && gait >= 0) PlayAnim(&gHand, (uint32_t)kGaitAnims[gait], 1, 0, 0.0f);
            if (PowerUp(kPowFast)) speed *= 1.5f;
            if (gait >= 0) SetAnimSpeed(&gHand, speed);
        }
        pb.gait = gait;
    }
    HandFootstepSounds();
}

void Jump() {
    PlayerBlock& pb = gPlayerBlock;
    const float s = HandSizeFactor();
    const int16_t prev = PrevHandState();
    if (!gBall.holder && gHand.velocity.y < 0.0f && prev != HS_ON_BALL) {
        const float below = gHand.position.y - gBall.position.y;
        // Steers a falling hand towards a ball beneath it. For a hand radius of 13 and a ball
        // radius of 9 this works between 22 and 48 above the ball, adding 15 percent of the
        // sideways gap to the velocity each tick.
        if (below > HandRadius() + BallRadius() && below < 3.0f * HandRadius() + BallRadius() &&
            VecDistXZ(&gHand.position, &gBall.position) < BallRadius() + 10.0f) {
            gHand.velocity.x += 0.15f * (gBall.position.x - gHand.position.x);
            gHand.velocity.z += 0.15f * (gBall.position.z - gHand.position.z);
        }
    }
    if (pb.ticksInState > 1 && gBall.holder == &gHand) gBall.holder = nullptr;
    // Holding A makes the jump higher: 1.2 in each of ticks 1 to 4, so up to 4.8 more at size
    // factor 1.
    if (pb.ticksInState >= 1 && pb.ticksInState <= 4 && prev != HS_SLAM_DIVE && Held(kButA) && NormalControl())
        gHand.velocity.y += 1.2f * s;
    // One extra jump per flight. CommonBefore clears airJumpUsed on the ground, and a hand falling
    // faster than 13 is refused.
    if (Pressed(kButA) && !OnGround() && pb.ticksInState > 1 && NormalControl() && pb.airJumpUsed == 0 && gHand.velocity.y >= -13.0f) {
        HandSample((int16_t)(251 + Random(4)), 100, 128);
        PlayAnim(&gHand, 66, 0, 0, 1.4f);
        // The old horizontal speed is wiped and a quarter of it is given back with the opposite
        // sign: 8 becomes a push of -2.
        const float back = HorizSpeed(&gHand) * 0.25f;
        gHand.velocity.x = gHand.velocity.z = 0.0f;
        AccelerateActor(&gHand, -back, SpeedCap());
        gHand.velocity.y = 8.0f * s;
        pb.airJumpUsed = 1;
    }
}

void HoldBall() {
    PlayerBlock& pb = gPlayerBlock;
    // A ball floating over deep water: the hand climbs onto it.
    if ((gBall.flags & kActFloats) && gBall.stats && gBall.stats->waterState && gBall.shad &&
        gBall.shad->drop > BallRadius() + 11.0f) {
        DropBall();
        SetHandState(HS_ON_BALL);
        return;
    }
    if (Pressed(kButL) && NormalControl()) {
        SetHandState(HS_ON_BALL);
        return;
    }
    // Tests for exactly 400, so the pose is tried on one tick and not on every tick after it.
    if (pb.idleTicks == 400 && NormalControl()) {
        SetHandState(HS_VICTORY);
        return;
    }
    if (AnimEndedWord() && Random(500) < 10) PlayAnim(&gHand, 57, 0, 0, 0.0f);
    if (gBall.beh) gBall.beh->runSpeed = BallCarrySpeed();
    // Keeps the hand's sphere just larger than the ball it is wrapped round.
    if (gHand.col) gHand.col->spheres[0].targetRadius = BallRadius() + 0.05f;
    if (pb.ticksInState > 10 && !PowerUp(kPowVanish)) {
        // The sideways gap allowed grows with the ball. Radius 12 gives 3 + 0.5, so 16.5 with the
        // 13 below; radius 8 gives -1, so 12.
        float reach = BallRadius() - 9.0f;
        if (reach > 0.0f) reach += std::fmin(reach / 2.0f, 0.5f);
        // The ball has been torn away sideways: the hand takes the ball's velocity, skids and lets
        // go.
        if (VecDistXZ(&gHand.position, &gBall.position) > reach + 13.0f && !PowerUp(kPowFast)) {
            gHand.velocity = gBall.velocity;
            SetHandState(HS_SKID);
            gHandStateHold = 10;
            DropBall();
            return;
        }
        // The limit is 5 above the larger of 9 and the ball's radius: 14 for radius 6, 17 for
        // radius 12. Beyond it the ball has dropped away below the hand and the two go on as a
        // bounce.
        if (gHand.position.y - gBall.position.y > std::fmax(9.0f - BallRadius(), 0.0f) + BallRadius() + 5.0f) {
            SetHandState(HS_BOUNCE);
            gHand.velocity.y = gBall.velocity.y;
        }
    }
}

// Serves both the real ball and the aiming ghost, so the preview follows the same rule. For a hand
// and an actor of mass 10, k is 5.25 and the upward speed 10.5. The upward part is written after
// the push, and the final clamp covers the sum.
void ThrowBall(Actor* a) {
    a->velocity = gHand.velocity;
    const float k = HandMass() / (a->beh && a->beh->mass > 0.0f ? a->beh->mass : 5.0f) * 5.25f;
    const float cap = a->beh ? a->beh->speedCap : 14.0f;
    PushActorAlongYawOf(&gHand, a, k, cap);
    a->velocity.y = 2.0f * k;
    ClampActorSpeed(a, cap);
}

// Flatter than a throw: for equal masses the push is 14 forward and 5.25 up, and a heavier ball
// gets less of both.
void SlapBall(Actor* a) {
    a->velocity = gHand.velocity;
    const float m = a->beh && a->beh->mass > 0.0f ? a->beh->mass : 5.0f;
    a->velocity.y = HandMass() * 5.25f / m;
    PushActorAlongYawOf(&gHand, a, HandMass() * 14.0f / m, a->beh ? a->beh->speedCap : 14.0f);
}

// A preview of where the ball would go: a ghost of it, thrown or slapped the same way.
Actor* StartAimGhost() {
    PlayerBlock& pb = gPlayerBlock;
    // The ghost starts at rest. The caller gives it its velocity through ThrowBall or SlapBall.
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    Effect* ghost = EffectSpawn(13, &gBall.position, &still, nullptr, nullptr);
    pb.aimGhost = ghost;
    if (!ghost) return nullptr;
    Actor& a = ghost->actor;
    // Copies the record's contents and not the pointer, so the ghost has the ball's mass and
    // limits in a record of its own.
    if (a.beh && gBall.beh) *a.beh = *gBall.beh;
    // Without kActHitsActors the ghost passes through actors and shows the path past them.
    a.flags = (gBall.flags | 0x80u | 0x40000000u) & ~kActHitsActors;
    a.holder = &gHand;
    if (a.col && gBall.col) {
        a.col->spheres[0].radius = gBall.col->spheres[0].radius;
        a.col->spheres[0].targetRadius = gBall.col->spheres[0].targetRadius;
    }
    a.groundDrag = gBall.groundDrag;
    const bool throwing = HandState() == HS_THROW_WINDUP;
    ghost->sprite.r = 255;
    // Orange marks a throw and white a slap.
    ghost->sprite.g = throwing ? 128 : 255;
    ghost->sprite.b = throwing ? 0 : 255;
    return &a;
}

// One ghost at a time: the next waits until the last effect is no longer in use, the delay is zero
// and the wind-up has lasted more than 20 ticks.
bool GhostDue() {
    const PlayerBlock& pb = gPlayerBlock;
    return pb.ticksInState > 20 && !(pb.aimGhost && pb.aimGhost->inUse) && pb.aimGhostDelay == 0;
}

void Throw() {
    PlayerBlock& pb = gPlayerBlock;
    // A counter already at zero means there is nothing left to throw. Otherwise the ball leaves on
    // the tick the counter reaches zero: with a delay of 3, on the third call.
    if (pb.actionDelay == 0 || --pb.actionDelay != 0) return;
    PlayAnim(&gHand, 67, 0, 0, 0.5f);
    PlayAnim(&gHand, 42, 1, 1, 0.0f);
    gHandStateHold = 12;
    ThrowBall(&gBall);
    RollObject(&gBall, gBall.velocity.x, gBall.velocity.z);
    gHand.velocity.y = HandMass() / 10.0f * (7.0f * gGravity + gHand.velocity.y);
    DropBall();
    HandSample(167, 100, 128);
    if (PowerUp(kPowBoomer)) gBallBoomerReturn = 1;
}

void Slap() {
    PlayerBlock& pb = gPlayerBlock;
    if (pb.actionDelay != 0) {
        // Both are held still until the blow. SlapBall starts from the hand's velocity, so
        // clearing it first means the slap carries no earlier movement, unlike a throw.
        gHand.velocity = gBall.velocity = {0.0f, 0.0f, 0.0f};
        if (--pb.actionDelay == 0) {
            SlapBall(&gBall);
            HandSample(171, 100, 128);
            DropBall();
            gHandStateHold = 7;
            RollObject(&gBall, gBall.velocity.x, gBall.velocity.z);
            if (PowerUp(kPowBoomer)) gBallBoomerReturn = 1;
        }
        return;
    }
    if (AnimEndedNow(71)) ResetHandToIdle();
}

void Skid() {
    PlayerBlock& pb = gPlayerBlock;
    gHand.groundDrag = 0.85f;
    if (pb.ticksInState < 4 && !(pb.jetFlags & 1)) {
        Vec3 below = {gHand.position.x, gHand.position.y - 10.0f, gHand.position.z};
        EffectSmokeRing(&below, 2, 0.0f);
    }
    // The first condition that holds wins and the later ones are not evaluated, which matters
    // because testing a condition can have side effects.
    if (HandStateCondition(HS_HOLD_BALL)) SetHandState(HS_HOLD_BALL);
    else if (HandStateCondition(HS_JUMP)) SetHandState(HS_JUMP);
    else if (AnimEndedNow(61)) ResetHandToIdle();
    else if (HandStateCondition(HS_LEDGE_HANG_BACK)) SetHandState(HS_LEDGE_HANG_BACK);
}

void ReleaseBallState() {
    PlayerBlock& pb = gPlayerBlock;
    gHand.groundDrag = 0.8f;
    // The factors multiply. Past 20 ticks with a ball larger than 9 they come to 1.05 x 1.1 x 1.1,
    // about 1.27, before any water or power-up factor.
    float k = 1.0f;
    if (pb.ticksInState > 14) k *= 1.05f;
    if (gHand.stats && (gHand.stats->waterState == 2 || gHand.stats->waterState == 3)) k *= 1.4f;
    if (PowerUp(kPowHercules) || BallRadius() > 9.0f) k *= 1.1f;
    if (PowerUp(kPowHercules) && PowerUp(kPowBeach)) k *= 1.05f;
    if (PowerUp(kPowBeach)) k *= 1.1f;
    if (pb.ticksInState > 20 && BallRadius() > 9.0f) k *= 1.1f;
    gHand.velocity.x *= k;
    gHand.velocity.z *= k;
    if ((InForceZone() || InWater()) && gHandStateHold == 0) WriteHandState(HS_JUMP);
}

void OnBall() {
    PlayerBlock& pb = gPlayerBlock;
    static const float kLeft[6] = {934.1f, 942.0f, 950.0f, 1079.1f, 1084.0f, 1088.0f};
    static const float kRight[6] = {937.0f, 946.0f, 954.0f, 1082.0f, 1086.0f, 1090.0f};
    // Shared by both loops, so at most one step is heard in a tick.
    bool stepped = false;
    for (float f : kLeft)
        if (!stepped && AnimPassedFrame(&gHand, f)) {
            HandSample(148, 120, (int16_t)(110 + Random(40)));
            stepped = true;
        }
    for (float f : kRight)
        if (!stepped && AnimPassedFrame(&gHand, f)) {
            HandSample(149, 120, (int16_t)(110 + Random(40)));
            stepped = true;
        }
    if (gBall.beh && gHand.beh) gBall.beh->runSpeed = gHand.beh->runSpeed;
    // A ball afloat in water cannot be picked up with L, nor does the hand come off it by the
    // distance test below.
    const bool floats = (gBall.flags & kActFloats) && gBall.stats && gBall.stats->waterState;
    if (Pressed(kButL) && NormalControl() && !floats) {
        SetHandState(HS_HOLD_BALL);
        return;
    }
    if (Held(kButZ) && NormalControl()) {
        JumpBackOffBall();
        return;
    }
    if (!Held(kButA) && NormalControl()) pb.bounceCount = 0;
    // The hand comes off when it is more than 1 above the two radii together, or by the ball's
    // vertical speed. The first ticks and any hold are exempt, so that getting on is not undone at
    // once.
    if (gHandStateHold == 0 && pb.ticksInState > 1 && !floats &&
        (gHand.position.y - gBall.position.y > HandRadius() + BallRadius() + 1.0f || gBall.velocity.y > 3.0f * gGravity)) {
        // Off the ball, the walk's entry, then the airborne state.
        SetHandState(HS_WALK);
        if (!OnGround()) WriteHandState(HS_JUMP);
        DropBall();
        gHand.velocity.y = gBall.velocity.y;
        gBall.holder = nullptr;
        return;
    }
    RollObject(&gBall, gBall.velocity.x, gBall.velocity.z);
    // The hand faces against the roll, half a turn from the ball's heading.
    if (HorizSpeed(&gBall) > 0.1f) gHand.targetAngles.y = WrapAngle(std::atan2(gBall.velocity.x, gBall.velocity.z) + 3.14159265f);
    // The hand stands on the ball and not on the world, so its ground contact is set by hand.
    if (gHand.col) gHand.col->onGround = 1;
    const float d = std::sqrt((gBall.position.x - gBall.prevPosition.x) * (gBall.position.x - gBall.prevPosition.x) +
                              (gBall.position.z - gBall.prevPosition.z) * (gBall.position.z - gBall.prevPosition.z));
    if (d >= 0.1f) {
        // Gait 3 means rolling and -1 still. Walk uses 0 to 2 for its moving gaits, so coming from
        // one of those always starts the right animation here.
        if (pb.gait != 3) {
            if (AnimPlays(42)) {
                PlayAnim(&gHand, 2, 0, 0, -0.6f);
                PlayAnim(&gHand, 0, 1, 1, 0.0f);
            } else {
                PlayAnim(&gHand, 0, 1, 0, 0.0f);
            }
        }
        pb.gait = 3;
        // Animation 2 leads into the roll and is left to finish before the speed chooses between 0
        // and 1.
        if (!AnimPlays(2)) {
            if (d > 3.5f && !AnimPlays(1)) PlayAnim(&gHand, 1, 1, 0, 0.0f);
            else if (d <= 3.5f && !AnimPlays(0)) PlayAnim(&gHand, 0, 1, 0, 0.0f);
            // Each animation has its own scale: a distance of 3 plays 0 at speed 1.5, a distance
            // of 6 plays 1 at speed 1.
            SetAnimSpeed(&gHand, AnimPlays(0) ? d / 2.0f : d / 6.0f);
        }
    } else {
        if (pb.gait != -1) {
            PlayAnim(&gHand, 2, 0, 0, 0.0f);
            PlayAnim(&gHand, 42, 1, 1, 0.0f);
        }
        pb.gait = -1;
    }
}

void Cartwheel() {
    PlayerBlock& pb = gPlayerBlock;
    // Kept between ticks and set back to 3.5 at tick 3, so each cartwheel starts with the full
    // push.
    static float sPush = 3.5f;
    const int16_t t = pb.ticksInState;
    if (t == 3) {
        sPush = 3.5f;
        SetHandRadiusNow(6.5f);
    }
    // Eighteen pushes, each 5 percent weaker than the last: 3.5, 3.325 and so on down to about
    // 1.46. The radius is halved before them and restored to 13 at tick 22.
    if (t >= 4 && t <= 21) {
        AccelerateActor(&gHand, sPush, 14.0f);
        if (gHand.beh) gHand.beh->speedCap = 35.0f;
        sPush *= 0.95f;
    }
    if (t == 22) SetHandTargetRadius(13.0f);
    if (t == 4) {
        gHand.velocity.y += 6.0f;
        HandSample((int16_t)(255 + Random(2)), 100, 138);
    }
    // Drops any turn still pending, so the hand ends facing the way it came out.
    if (AnimEndedWord() && OnGround()) gHand.targetAngles.y = gHand.angles.y;
}

// The slope of the grabbed edge, seen from one side of it.
float EdgeSlope(bool facingOut) {
    const CollisionTriangle* t = gPlayerBlock.ledgeTriangle;
    // The edge index must be 0 to 2. Edge 2 joins vertex 2 back to vertex 0, hence the remainder
    // below.
    if (!t || gLedgeEdge < 0 || gLedgeEdge > 2) return 0.0f;
    const Vec3& a = t->vertices[gLedgeEdge];
    const Vec3& b = t->vertices[(gLedgeEdge + 1) % 3];
    const float len = VecDistXZ(&a, &b);
    return facingOut ? WrapAngle(std::atan2(b.y - a.y, len)) : std::atan2(a.y - b.y, len);
}

void LedgeHangBack() {
    PlayerBlock& pb = gPlayerBlock;
    gHand.targetAngles.z = EdgeSlope(true);
    gHand.velocity = {0.0f, 0.0f, 0.0f};
    // Halves the sideways gap to the grip each tick, 8 to 4 to 2. The height is not pulled here.
    gHand.position.x += (gGripPoint.x - gHand.position.x) * 0.5f;
    gHand.position.z += (gGripPoint.z - gHand.position.z) * 0.5f;
    if (pb.ticksInState > 20 && AnimEndedNow(18) && Random(200) < 10) PlayAnim(&gHand, 18, 0, 0, 0.0f);
    // A platform may tilt during the grip. Once the floor leans more than about 23 degrees the
    // hand lets go.
    if (pb.ledgeTriangle && pb.ledgeTriangle->normal.y <= 0.92f) SetHandState(HS_LEDGE_DROP);
    // A hanging hand counts as grounded, which keeps the airborne rules from taking hold of it.
    if (gHand.col) gHand.col->onGround = 1;
}

void LedgeGrab() {
    PlayerBlock& pb = gPlayerBlock;
    gHand.targetAngles.z = EdgeSlope(false);
    gHand.velocity.y = 0.0f;
    pb.probeB.position.y -= pb.ledgeDrop;
    // Ten ticks of easing onto the grip, height faster than the sides: after them about 11 percent
    // of the sideways gap is left and under 1 percent of the height.
    if (pb.ticksInState < 11) {
        gHand.position.x += (gGripPoint.x - gHand.position.x) * 0.2f;
        gHand.position.z += (gGripPoint.z - gHand.position.z) * 0.2f;
        gHand.position.y += (gGripPoint.y - gHand.position.y) * 0.4f;
    }
    if (pb.ledgeTriangle && pb.ledgeTriangle->normal.y <= 0.92f) SetHandState(HS_LEDGE_DROP);
}

void LedgeDrop() {
    PlayerBlock& pb = gPlayerBlock;
    const int16_t t = pb.ticksInState;
    const bool fromHang = PrevHandState() == HS_LEDGE_HANG_BACK;
    // The sphere grows by a quarter of what is missing, at most sphereStep a tick. It starts only
    // after the push at tick 3, so the hand is already leaving the ledge as it swells.
    if (t > 3 && gHand.col) {
        ColSphere& sp = gHand.col->spheres[0];
        float step = (sp.targetRadius - sp.radius) * 0.25f;
        const float max = gHand.beh ? gHand.beh->sphereStep : 10.0f;
        if (step > max) step = max;
        if (step < -max) step = -max;
        sp.radius += step;
    }
    if (fromHang && (t == 4 || t == 5)) AccelerateActor(&gHand, 1.0f, SpeedCap());
    if (t == 3) {
        SetHandTargetRadius(13.0f);
        gHand.flags |= kActGravity;
        // The sign depends on which way the hand faced the ledge: forwards after hanging with its
        // back to it, backwards otherwise.
        AccelerateActor(&gHand, fromHang ? 4.0f : -4.0f, SpeedCap());
    }
}

void Lob() {
    PlayerBlock& pb = gPlayerBlock;
    const int16_t t = pb.ticksInState;
    // For the first ticks the ball rises by 2 a tick with no gravity or speed of its own, while
    // the hand slows down. Tick 5 gives it gravity back and throws it.
    if (t <= 4) {
        gBall.flags &= ~kActGravity;
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        gBall.position.y += 2.0f;
        gHand.velocity.x *= 0.9f;
        gHand.velocity.y *= 0.9f;
        gHand.velocity.z *= 0.9f;
    } else if (t == 5) {
        gBall.flags |= kActGravity;
        HandSample(168, 100, 128);
        gBall.angles.y = gBall.targetAngles.y = gHand.angles.y;
        DropBall();
        // The mass is taken as at least 5, which caps the rise at 27 for a hand of mass 10. A ball
        // of mass 10 gets 13.5.
        gBall.velocity = {0.0f, HandMass() * 13.5f / std::fmax(BallMass(), 5.0f), 0.0f};
        if (gBall.col) gBall.col->contactTriangle[0] = nullptr;
        AccelerateActor(&gBall, HandMass() * 3.0f / BallMass(), gBall.beh ? gBall.beh->speedCap : 14.0f);
        RollObject(&gBall, gBall.velocity.x, gBall.velocity.z);
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        // Makes Z look long released, so the press that made the lob does not act again. The block
        // of 10 ticks keeps the hand from catching the ball straight back.
        HandPad()->held[kButZ] = 0;
        HandPad()->ticksSincePress[kButZ] = 1000;
        pb.pickUpBlock = 10;
        if (PowerUp(kPowBoomer)) gBallBoomerReturn = 1;
    } else if (HandStateCondition(HS_WALK)) {
        SetHandState(HS_WALK);
    }
}

void CastSpell() {
    PlayerBlock& pb = gPlayerBlock;
    const int32_t spell = gPlayerStats.castSpell;
    if (spell != 15) {
        gHand.velocity.x *= 0.6f;
        gHand.velocity.y *= 0.6f;
        gHand.velocity.z *= 0.6f;
    }
    if (PrevHandState() == HS_JUMP && pb.ticksInState < 30) gHand.velocity.y = 0.0f;
    bool fire = false;
    int16_t type = 1;
    // The spell's range sets both the moment and the projectile type: 0 to 2 fire at tick 10, 3 to
    // 6 when the animation passes frame 561, and -1 and 7 to 14 at tick 8. Any other number, such
    // as 15, fires nothing here.
    if (spell >= 0 && spell <= 2) {
        fire = pb.ticksInState == 10;
        type = 0;
    } else if (spell >= 3 && spell <= 6) {
        fire = AnimPassedFrame(&gHand, 561.0f);
        type = 2;
    } else if (spell == -1 || (spell >= 7 && spell <= 14)) {
        fire = pb.ticksInState == 8;
    }
    if (fire) {
        HandSample(176, 100, 128);
        if (gHandHooks.fireProjectiles) gHandHooks.fireProjectiles(&gHand, type, 1);
        gHand.targetAngles.y = gHand.angles.y;
    }
}

void Pose() {
    HandFootstepSounds();
    if ((AnimPlays(13) || AnimPlays(23)) && gHand.anim && gHand.anim->ranges) {
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        const AnimRange& r = gHand.anim->ranges[gHand.anim->current];
        // The pose ends at 60 percent of the animation: with a range of 100 to 150, once the frame
        // is past 130.
        if (gHand.anim->frame > r.first + 0.6f * (float)(r.last - r.first)) {
            PlayAnim(&gHand, 42, 1, 1, 0.0f);
            WriteHandState(HS_IDLE);
        }
    }
}

void BallLost() {
    UpdateThoughtBubble();
    // The bubble's update can move the hand to another state, and the rest must not run then.
    if (HandState() != HS_BALL_LOST) return;
    if (AnimEndedNow(50)) {
        ResetHandToIdle();
        return;
    }
    const bool stillThinking = (gPlayerBlock.hintMode == 0 && (Held(kButB) || gBallState == 2)) ||
                               (gPlayerBlock.hintMode == 1 && Held(kButR));
    // Ends the looping animation 49 and plays 50, whose end brings the hand back to idle through
    // the test above.
    if (!stillThinking && AnimPlays(49)) {
        if (gHand.anim) gHand.anim->loop = 0;
        PlayAnim(&gHand, 50, 0, 0, 1.0f);
        PlayAnim(&gHand, 42, 1, 1, 0.0f);
    }
}

void Victory() {
    PlayerBlock& pb = gPlayerBlock;
    const bool frozen = gHandTransitionsFrozen != 0;
    // Requires the loop to be on and then switches it off, so the exit animation is chosen once.
    // The pose ends after 62 ticks, on stick movement without R, or after 25 ticks while
    // transitions are frozen.
    if ((AnimPlays(64) || AnimPlays(14)) && gHand.anim && gHand.anim->loop &&
        (pb.ticksInState > 62 || (Stick() != 0.0f && !Held(kButR)) || (frozen && pb.ticksInState > 25))) {
        const bool was64 = AnimPlays(64);
        gHand.anim->loop = 0;
        if (!frozen) {
            if (was64) PlayAnim(&gHand, 65, 0, 1, 0.0f);
            else PlayAnim(&gHand, 16, 0, 1, -0.66f);
        } else {
            PlayAnim(&gHand, 3, 0, 1, 1.2f);
        }
    }
    if (!frozen && (AnimEndedNow(65) || (AnimEndedNow(16) && !AnimPlays(14)) || (Stick() > 5.0f && AnimPlays(65)))) {
        WriteHandState(HS_HOLD_BALL);
        pb.ticksInState = 0;
    }
    if (AnimPassedFrame(&gHand, 1289.0f)) HandSample(148, 120, (int16_t)(100 + Random(56)));
    if (AnimPassedFrame(&gHand, 1293.0f)) HandSample(149, 120, (int16_t)(100 + Random(56)));
}

void Bounce() {
    PlayerBlock& pb = gPlayerBlock;
    const float s = HandSizeFactor();
    const bool floats = (gBall.flags & kActFloats) && gBall.stats && gBall.stats->waterState && gBall.shad &&
                        gBall.shad->drop > BallRadius() + 11.0f;
    if (floats) {
        gBall.velocity.x *= 0.4f;
        gBall.velocity.y *= 0.4f;
        gBall.velocity.z *= 0.4f;
        SetHandState(HS_ON_BALL);
        return;
    }
    // The hand follows the ball softly, taking 15 percent of its vertical speed each tick: with
    // the hand at 0 and the ball at -10 it gets -1.5.
    if (gHand.position.y - gBall.position.y > 14.0f) gHand.velocity.y = 0.85f * gHand.velocity.y + 0.15f * gBall.velocity.y;
    // The hit comes on letting go of the buttons. A press arms it at the end of this function, so
    // a later tick is the earliest it can land. Mode 2 looks at A alone.
    const bool wanted = (gControlMode == 2 && pb.bounceArmed && !Held(kButA)) ||
                        (pb.bounceArmed && !Held(kButB) && gControlMode != 0 && !Held(kButA));
    if (wanted && VecDist(&gHand.position, &gBall.position) < 7.0f * s + BallRadius() && gBall.velocity.y < s) {
        if (gControlMode != 2) HandSample(172, 100, 128);
        // The mass counts as 10 to 15, so at size factor 1 the upward hit is between 8.4 and 5.6.
        // The downward hit ignores mass.
        const float m = std::fmin(std::fmax(BallMass(), 10.0f), 15.0f);
        gBall.velocity.y = gBall.col && (gBall.col->contactFlags & kContactEdgeAbove) ? 84.0f * s / m : -15.0f * s;
        gBall.prevVelocity.y = gBall.velocity.y;
        pb.bounceArmed = 0;
        if (pb.lastTickState == HS_BOUNCE) {
            const bool nearFloor = gBall.shad && gBall.shad->drop >= 0.0f && gBall.shad->drop < 30.0f;
            PlayAnim(&gHand, 27, 0, 0, nearFloor ? 2.2f : 1.2f);
        }
    }
    if ((Pressed(kButA) || Pressed(kButB)) && gControlMode != 0) pb.bounceArmed = 1;
}

void SlapLoose() {
    PlayerBlock& pb = gPlayerBlock;
    if (PowerUp(kPowVanish) || (PowerUp(kPowBoomer) && gBallBoomerReturn > 49)) {
        if (VecDistXZ(&gHand.position, &gBall.position) > 10.0f)
            gHand.targetAngles.y = HeadingTo(gHand.position, gBall.position);
    }
    // Lowers the pitch by 0.24 a tick until it lies between 4.0 and 5.9: 6.1 goes to 5.86 and
    // stays there.
    if (gHand.angles.x > 5.9f || gHand.angles.x < 4.0f) gHand.angles.x = gHand.targetAngles.x = WrapAngle(gHand.angles.x - 0.24f);
    const float dy = gBall.position.y - gHand.position.y;
    if (std::fabs(dy) < 15.0f && VecDistXZ(&gHand.position, &gBall.position) < HandRadius() + BallRadius() - 18.0f) {
        HandSample(171, 70, 138);
        WriteHandState(HS_THROW_WINDUP);
        // Records by hand where the wind-up came from. UpdateHandState tests for it and, after
        // three ticks counted from the reset below, goes on to hold the ball.
        if (gHand.stats) gHand.stats->prevHandState = HS_SLAP_LOOSE;
        pb.ticksInState = 0;
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        return;
    }
    if (!CanSlapBall()) {
        gBall.holder = nullptr;
        ResetHandToIdle();
        return;
    }
    const float hx = gHand.position.x - gBall.position.x, hz = gHand.position.z - gBall.position.z;
    if (dy < 60.0f && hx * hx + hz * hz < 250.0f) {
        // Draws the two together, harder the smaller the height gap. At a gap of 30, k is 0.25:
        // each covers a quarter of the sideways gap and the ball comes down 15. Both use hx and hz
        // taken before the moves, so neither step upsets the other.
        const float k = (60.0f - dy) / 120.0f;
        gBall.position.x += k * hx;
        gBall.position.z += k * hz;
        gBall.position.y -= 2.0f * k * dy;
        gHand.position.x -= k * hx;
        gHand.position.z -= k * hz;
    }
}

void Slide() {
    PlayerBlock& pb = gPlayerBlock;
    if (HandStateCondition(HS_LEDGE_GRAB)) {
        SetHandState(HS_LEDGE_GRAB);
        return;
    }
    if (pb.steepSlide == 1) return;
    if (pb.ticksInState == 4) SetAnimSpeed(&gHand, 0.0f);
    const float speed = HorizSpeed(&gHand);
    // Also keeps the division by speed below away from zero.
    if (speed <= 0.1f || !gHand.col) return;
    const CollisionTriangle* first = gHand.col->contactTriangle[0];
    if (!first || OnGround()) {
        gHand.targetAngles.y = WrapAngle(std::atan2(gHand.velocity.x, gHand.velocity.z));
    } else {
        gHand.targetAngles.y = WrapAngle(std::atan2(first->normal.x, first->normal.z));
        if (speed < 5.0f && AngleDiffAbs(gHand.angles.y, gHand.targetAngles.y) <= 0.1) {
            // Adds 1.5 to a slow slide that already faces down the slope: speed 3 is scaled by 1.5
            // to 4.5.
            const float k = (speed + 1.5f) / speed;
            gHand.velocity.x *= k;
            gHand.velocity.z *= k;
        }
    }
    if (first) {
        // Steps back from the hand's centre along the normal, so the dust rises near the point of
        // contact.
        const float r = 0.88f * HandRadius();
        Vec3 at = {gHand.position.x - first->normal.x * r + ((float)Random(7) - 3.0f), gHand.position.y - first->normal.y * r,
                   gHand.position.z - first->normal.z * r + ((float)Random(7) - 3.0f)};
        Vec3 v = {gHand.velocity.x / 1.4f, 2.0f, gHand.velocity.z / 1.4f};
        EffectSpawn(0, &at, &v, nullptr, nullptr);
    }
}

void FrogHop() {
    PlayerBlock& pb = gPlayerBlock;
    gHand.groundDrag = 0.9f;
    // Counts the ticks since the last hop, which sets it to 1. Zero means no hop yet, and the
    // count stays there.
    if (pb.bounceCount != 0) pb.bounceCount++;
    if (OnGround() && pb.lastOnGround == 0) {
        gHand.velocity.x *= 0.25f;
        gHand.velocity.z *= 0.25f;
    }
    if (AnimPassedFrame(&gHand, 5.0f)) {
        HandSample(218, 50, 118);
        gHand.velocity.y = 3.0f;
        ThrustActor(&gHand, 4.0f, SpeedCap());
        pb.bounceCount = 1;
    }
    // Plays 15 again with the speed's sign turned, so successive runs alternate in direction.
    if (AnimEndedWord() && gHand.anim) PlayAnim(&gHand, 15, 0, 0, -gHand.anim->speed);
}

void FrogJump() {
    gHand.groundDrag = 0.9f;
    const bool queued = gHand.anim && gHand.anim->queued[0] != kAnimQueueEmpty;
    if (OnGround() && !queued && AnimPlays(7) && gHand.anim->ranges && gHand.anim->frame > gHand.anim->ranges[7].first + 5) {
        HandSample(218, 100, 118);
        PlayAnim(&gHand, 8, 0, 1, 0.0f);
    }
}

void CommonAfter() {
    PlayerBlock& pb = gPlayerBlock;
    // A ball that falls too far is lost.
    if (gBallLossTimer == 0) {
        const uint8_t cf = gBall.col ? gBall.col->contactFlags : 0;
        // Two ways to lose the ball: a fast impact on something other than just an actor after
        // more than 18 ticks of falling, or more than 40 ticks whatever it touches. The timer set
        // below keeps this from starting twice.
        if ((gBallFallTicks > 18 && cf != 0 && cf != kContactActor && gBall.prevVelocity.y < -14.25f) || gBallFallTicks > 40) {
            gBallLossTimer = 30;
            gBallState = 2;
            StartLoopSfx(&pb.fallSound, 276, 100, &gHand.position, 140);
        }
    }
    // True on the landing tick alone, since the previous tick must have been off the ground. A
    // carried ball or a change of form makes no landing.
    if (OnGroundByte() == 1 && pb.lastOnGround == 0 && gBall.holder != &gHand && !pb.changedForm) {
        const float pv = gHand.prevVelocity.y;
        if (pv < -7.0f) {
            if (gHand.velocity.y == -15.0f) {
                PlayAnim(&gHand, 80, 0, 0, 0.0f);
                PlayAnim(&gHand, 42, 1, 1, 0.0f);
                // 1000 + 80 holds the state for as long as animation 80 plays.
                gHandStateHold = 1080;
            }
            if (!(pb.jetFlags & 1)) {
                Vec3 below = {gHand.position.x, gHand.position.y - 10.0f, gHand.position.z};
                EffectSmokeRing(&below, 4, 0.0f);
            }
        }
        // The volume follows the speed of the fall: 5 gives 75, and about 8.5 or more gives the
        // full 128.
        HandSample(154, (int16_t)std::fmin(std::fmax(-15.0f * pv, 0.0f), 128.0f), 128);
    }
    // The ball's own landing raises dust, but not on water-like ground.
    if (gBall.col && gBall.col->onGround == 1 && gBall.col->onGroundBefore == 0 && gBall.prevVelocity.y < -10.0f) {
        // One contact on any surface but 5 is enough, and a ball with no contact triangle raises
        // no dust.
        bool dry = false;
        for (const CollisionTriangle* t : gBall.col->contactTriangle) dry = dry || (t && t->surface != 5);
        if (dry) {
            const Vec3 at = {gBall.position.x, gBall.position.y - 0.8f * BallRadius(), gBall.position.z};
            const Vec3 still = {0.0f, 0.0f, 0.0f};
            EffectSpawn(0, &at, &still, nullptr, nullptr);
        }
    }
}

}  // namespace

void UpdateHandState() {
    CommonBefore();
    PlayerBlock& pb = gPlayerBlock;
    // A ledge that moves takes the grip on it along, as it takes the hand.
    const int16_t hs = HandState();
    if (pb.ledgePlatform && (hs == HS_LEDGE_GRAB || hs == HS_LEDGE_HANG_BACK || hs == HS_LEDGE_CLIMB || hs == HS_LEDGE_CLIMB_BACK))
        CarryOnPlatform(&gGripPoint, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, pb.ledgePlatform, pb.ledgePlatform);
    // Reads the state again rather than reusing a value from before the shared steps.
    switch (HandState()) {
        case HS_IDLE: Idle(); break;
        case HS_WALK:
        case HS_PUSH: Walk(); break;
        case HS_JUMP: Jump(); break;
        case HS_HOLD_BALL: HoldBall(); break;
        case HS_THROW: Throw(); break;
        case HS_SLAP_WINDUP:
            if (Held(kButZ) && NormalControl()) {
                HandPad()->latch[kButA] = 1;
                SetHandState(HS_HOLD_BALL);
                PlayAnim(&gHand, 72, 0, 0, -1.0f);
            } else {
                // The hand is put back on its grip and stopped each tick, so aiming does not
                // drift.
                SnapHandToGrip();
                gHand.velocity = {0.0f, 0.0f, 0.0f};
                if (GhostDue())
                    if (Actor* ghost = StartAimGhost()) SlapBall(ghost);
            }
            break;
        case HS_SLAP:
        case HS_SLAP_BOUNCE: Slap(); break;
        case HS_SKID: Skid(); break;
        case HS_DUCK:
            gHand.velocity.x *= 0.8f;
            gHand.velocity.y *= 0.8f;
            gHand.velocity.z *= 0.8f;
            break;
        case HS_RELEASE_BALL: ReleaseBallState(); break;
        case HS_THROW_WINDUP:
            gHand.velocity.x *= 0.5f;
            gHand.velocity.y *= 0.5f;
            gHand.velocity.z *= 0.5f;
            // Coming from SlapLoose this state is only a short catch, and it passes on to holding
            // the ball instead of waiting for a throw.
            if (PrevHandState() == HS_SLAP_LOOSE && pb.ticksInState > 3) {
                SetHandState(HS_HOLD_BALL);
                PlayAnim(&gHand, 68, 0, 0, -1.0f);
            } else {
                if (!OnGround()) {
                    if (gFrameCount % 2 == 0) {
                        const float dx = (float)Random(11) - 5.0f, dz = (float)Random(11) - 5.0f;
                        const Vec3 at = {gHand.position.x + dx, gHand.position.y - 22.0f, gHand.position.z + dz};
                        if (Effect* e = EffectSpawn(7, &at, &gHand.velocity, nullptr, nullptr)) {
                            e->actor.flags |= 0x41u;
                            e->actor.groundDrag = 0.6f;
                        }
                    }
                    // With gravity already off from CommonBefore, clearing the vertical speed
                    // makes the hand hover while it aims.
                    gHand.velocity.y = 0.0f;
                }
                if (Held(kButZ) && NormalControl()) {
                    HandPad()->latch[kButB] = 1;
                    SetHandState(HS_HOLD_BALL);
                    PlayAnim(&gHand, 68, 0, 0, -1.0f);
                } else if (GhostDue()) {
                    if (Actor* ghost = StartAimGhost()) ThrowBall(ghost);
                }
            }
            break;
        case HS_LAND:
            if (AnimEndedWord()) ResetHandToIdle();
            break;
        case HS_SLAM_DIVE:
            // Hangs for the first ticks, then falls at a fixed 14. Setting the speed each tick
            // keeps gravity from adding to it.
            gHand.velocity.y = pb.ticksInState < 3 ? 0.0f : -14.0f;
            if (!(gHand.flags & 0x2000u)) {
                gHand.velocity.x *= 0.5f;
                gHand.velocity.z *= 0.5f;
            }
            break;
        case HS_SLAM_LAND:
            if (pb.ticksInState == 3) {
                PlayAnim(&gHand, 63, 0, 0, 1.0f);
                PlayAnim(&gHand, 42, 1, 1, 0.0f);
                gHandStateHold = 6;
            }
            SetHandTargetRadius(HandLandsOnBall() ? 11.0f : 13.0f);
            break;
        case HS_ON_BALL: OnBall(); break;
        case HS_CRAWL:
            if (AnimPassedFrame(&gHand, 275.0f)) HandSample(257, 80, (int16_t)(100 + Random(56)));
            break;
        case HS_CARTWHEEL: Cartwheel(); break;
        case HS_LEDGE_CLIMB_BACK:
            if (pb.ticksInState == 10) gHand.targetAngles.y = WrapAngle(gHand.targetAngles.y + 3.14159265f);
            // The push changes sign as the hand turns round at tick 10, so it keeps moving towards
            // the same side.
            AccelerateActor(&gHand, pb.ticksInState <= 10 ? -0.2f : 0.2f, SpeedCap());
            if (AnimEndedWord()) ResetHandToIdle();
            break;
        case HS_LEDGE_HANG_BACK: LedgeHangBack(); break;
        case HS_LEDGE_GRAB: LedgeGrab(); break;
        case HS_LEDGE_CLIMB:
            if (AnimPassedFrame(&gHand, 825.0f)) HandSample(154, 90, 128);
            // Covers 40 percent of what is left each tick: a gap of 10 becomes 6, then 3.6.
            gHand.position.x += (gGripPoint.x - gHand.position.x) * 0.4f;
            gHand.position.y += (gGripPoint.y - gHand.position.y) * 0.4f;
            gHand.position.z += (gGripPoint.z - gHand.position.z) * 0.4f;
            if (AnimEndedNow(34)) ResetHandToIdle();
            break;
        case HS_LEDGE_DROP: LedgeDrop(); break;
        case HS_HURT:
            if (AnimEndedNow(41)) WriteHandState(HS_JUMP);
            break;
        case HS_LOB: Lob(); break;
        case HS_CAST_SPELL: CastSpell(); break;
        case HS_SLIDE: Slide(); break;
        case HS_FROG:
            if (AnimPassedFrame(&gHand, 35.0f) && Random(50) < 5) HandSample(218, 100, 118);
            // On the landing tick three quarters of the sideways speed is lost, so hops do not run
            // into each other.
            if (OnGround() && pb.lastOnGround == 0) {
                gHand.velocity.x *= 0.25f;
                gHand.velocity.z *= 0.25f;
            }
            break;
        case HS_POSE: Pose(); break;
        case HS_BALL_LOST: BallLost(); break;
        case HS_VICTORY: Victory(); break;
        case HS_FROG_Z: UpdateTongue(); break;
        case HS_BOUNCE: Bounce(); break;
        case HS_SLAP_LOOSE: SlapLoose(); break;
        case HS_FROG_A: FrogJump(); break;
        case HS_FROG_B: FrogHop(); break;
        case HS_ROTOR: UpdateRotor(); break;
        case HS_SUMMON_BALL: UpdateSummon(); break;
        case HS_RIDE: UpdateRide(); break;
        case HS_GRAB_CREATURE: UpdateCreature(); break;
        // States without a case, such as HS_STAND_UP or HS_CATCH_BOUNCE, get only the shared
        // steps.
        default: break;
    }
    // Runs even when the state has just changed, so landings and a lost ball are noticed on every
    // tick.
    CommonAfter();
}
