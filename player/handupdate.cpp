// The hand's tick: its counters, falls and fall damage, the knock-out, the state's behaviour,
// the hold, turning to the ground, the search for the next state and the next tick's speeds.
#include <cmath>

#include "audio/sound.h"
#include "core/vecops.h"
#include "player/catapult.h"
#include "core/levels.h"
#include "core/maths.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "world/anim.h"
#include "world/gems.h"
#include "world/platforms.h"

namespace {

// ApplyGravityAndCollide stops an ordinary fall at -15 a tick, so passing -14.25 means nearly full
// falling speed. A fall through water is held to -3.75 and does not reach it.
constexpr float kFastFall = -14.25f;

// TurnActorAngle halves its step only for turn mode 1, so the mode is borrowed for this one call
// and the roll eases in. It must be put back: IntegrateActor also turns each axis whose mode is
// not zero, and a 1 left here would turn the roll a second time in the physics step.
void TurnRoll() {
    if (!gHand.beh) return;
    const uint8_t keep = gHand.beh->turnMode[2];
    gHand.beh->turnMode[2] = 1;
    TurnActorAngle(&gHand, 2);
    gHand.beh->turnMode[2] = keep;
}

void RollWithTurn() {
    const int16_t s = HandState();
    if (s == HS_WALK && HorizSpeed(&gHand) > 2.5f) {
        const float d = (float)AngleDiff(gHand.targetAngles.y, gHand.angles.y);
        // The hand leans against the turn by 0.4 of the yaw still to go: 0.5 radians gives a roll
        // of -0.2. Differences up to 0.2 give a lean of 0.08 or less and count as upright, which
        // keeps small steering corrections from rocking the hand.
        gHand.targetAngles.z = std::fabs(-0.4f * d) <= 0.08f ? 0.0f : WrapAngle(-0.4f * d);
        TurnRoll();
        return;
    }
    gHand.angularVelocity.z *= 0.5f;
    // In the two ledge states the target roll is left as it was set elsewhere; in the others it
    // goes back to upright.
    if (s != HS_LEDGE_HANG_BACK && s != HS_LEDGE_GRAB) gHand.targetAngles.z = 0.0f;
    TurnRoll();
}

// Contact flags holding the actor bit and nothing else do not count, so coming down on another
// actor alone brings no fall damage.
bool HasContact() { return gHand.col && gHand.col->contactFlags != 0 && gHand.col->contactFlags != kContactActor; }

// The landing is judged by prevVelocity, which UpdateActor saves before collision can change the
// speed. UpdateHand has to call this before Falling, which clears fallTicks once the body is on
// the ground. A sticky hand already counts from -10.5.
void FallDamage() {
    const float pv = gHand.prevVelocity.y;
    if (!((Sticky() && pv < -10.5f) || pv < kFastFall) || !HasContact()) return;
    const int16_t f = gPlayerBlock.fallTicks;
    if (OnBouncyPlatform()) return;
    // A landing after 8 counted ticks costs nothing, 9 to 16 take the lighter call and 17 or more
    // the heavier one.
    if (f >= 17) HurtHand(2, -1);
    else if (f >= 9) HurtHand(2, 1);
}

void Sounds() {
    PlayerBlock& pb = gPlayerBlock;
    if (pb.fallSound.buffer) {
        UpdateLoopSfx(&pb.fallSound);
        // Sample 160 is the loop that Falling starts; it stops at water or ground, but plays on
        // while the hand is dying. Another sample in this slot fades by one volume step a tick, so
        // a volume of 40 lasts 40 ticks.
        if (pb.fallSound.sample == 160) {
            if (pb.dyingTicks == 0 && (InWater() || OnGround())) StopLoopSfx(&pb.fallSound);
        } else if (--pb.fallSound.baseVolume <= 0) {
            StopLoopSfx(&pb.fallSound);
        }
    }
    if (pb.rotorSound.buffer) {
        UpdateLoopSfx(&pb.rotorSound);
        if (HandState() != HS_ROTOR && !PowerUp(kPowFast)) StopLoopSfx(&pb.rotorSound);
    }
}

// Mass and flag are written anew each tick, so leaving a ledge state brings back 10 or 18 without
// any exit code. A mass set elsewhere lasts only until the next call.
void Mass() {
    const int16_t s = HandState();
    if (!gHand.beh) return;
    if (gLevel == kLevelSpaceBoss2 || s == HS_LEDGE_HANG_BACK || s == HS_LEDGE_GRAB) {
        gHand.beh->mass = 999999.0f;
        gHand.flags |= 0x10000000u;
    } else {
        gHand.flags &= ~0x10000000u;
        gHand.beh->mass = PowerUp(kPowHercules) ? 18.0f : 10.0f;
    }
}

void Falling() {
    PlayerBlock& pb = gPlayerBlock;
    // The fall is measured on whatever carries the hand: the held ball first, then a holder, and
    // the hand itself only when there is neither.
    Actor* body = HandHoldingBall() ? &gBall : gHand.holder ? gHand.holder : &gHand;
    const int16_t s = HandState();
    const bool bodyOnGround = body->col && body->col->onGround;
    const bool slideFloor = s == HS_SLIDE && gHand.shad && gHand.shad->drop >= 0.0f;
    const float pv = body->prevVelocity.y;
    if (slideFloor || s == HS_ROTOR || bodyOnGround || (pv >= kFastFall && (!Sticky() || pv >= -10.5f))) {
        // During the dying countdown the camera flag keeps its value, and Dying clears fallTicks
        // itself.
        if (pb.dyingTicks == 0) {
            pb.fallTicks = 0;
            gCameraFallFlag = 0;
        }
        return;
    }
    pb.fallTicks++;
    // From the 16th counted tick a hand falling by itself is forced into the jump state with its
    // air jump spent. The block runs again on each further tick of the fall, hence the buffer test
    // before starting the loop.
    if (body == &gHand && pb.fallTicks > 15) {
        if (!pb.fallSound.buffer) StartLoopSfx(&pb.fallSound, 160, 100, &gHand.position, 128);
        if (!pb.changedForm) PlayAnim(&gHand, 5, 1, 0, 0.0f);
        pb.airJumpUsed = 1;
        WriteHandState(HS_JUMP);
        pb.gait = -1;
        gCameraFallFlag = 1;
    }
}

void Dying() {
    PlayerBlock& pb = gPlayerBlock;
    // Animation 5 is the one Falling starts for a long fall, so this swaps it for the landing one.
    if (gHand.col && (gHand.col->contactFlags & 3) && AnimPlays(5)) PlayAnim(&gHand, 38, 0, 0, 0.0f);
    // UpdateHand takes this 1 down to 0 right after, which sets alpha to 100 outside the space
    // boss level: the dying hand does not blink.
    gPlayerStats.blinkTicks = 1;
    pb.fallTicks = 0;
    if (--pb.dyingTicks == 0) LoseLife();
    // UpdateHand returns before its own call while dyingTicks is set, so the figures are moved
    // from here.
    UpdatePowerUpFigures();
    if (gHand.col && gHand.col->contactTriangle[0] && pb.dyingTicks < 70) {
        CollisionTriangle* top = nullptr;
        int32_t index = 0;
        HighestContact(&gHand, &top, &index);
        if (top) {
            // Without this flag UpdateActor would rebuild the rotation from the angles at its end
            // and undo the slerp below, which lays the hand onto the surface by a tenth of the
            // remaining turn each tick.
            gHand.flags |= kActQuatSpin;
            Quat flat;
            QuatFromYawAndNormal(&gHand, &flat, &top->normal);
            Quat out;
            QuatSlerp(&gHand.rotation, &flat, 0.1f, &out);
            gHand.rotation = out;
        }
    }
}

// Turning to face the target yaw in the states that hold their orientation.
void Yaw() {
    const int16_t s = HandState();
    // The states GroundTilt tilts are all in this list and need to stay in it: the flag set here
    // makes the quaternion the master, and without it UpdateActor overwrites the tilt with the
    // plain angles.
    const bool turns = s == HS_DUCK || s == HS_CRAWL || s == HS_POSE || s == HS_GRAB_CREATURE || s == HS_HOLD_BALL ||
                       s == HS_SLAP_WINDUP || s == HS_BALL_LOST || Sticky();
    if (turns) {
        gHand.flags |= kActQuatSpin;
        // IntegrateActor turns no angles for an actor with this flag, so the yaw has to be turned
        // here.
        TurnActorAngle(&gHand, 1);
    } else {
        gHand.flags &= ~kActQuatSpin;
    }
}

void GroundTilt() {
    const int16_t s = HandState();
    const bool tilts = s == HS_DUCK || s == HS_CRAWL || s == HS_HOLD_BALL || s == HS_SLAP_WINDUP || (s == HS_POSE && !gHand.holder);
    if (tilts) {
        // Ducking and crawling follow the hand's own contacts; in the other tilting states it is
        // the ball's contacts that give the ground.
        Actor* base = (s == HS_DUCK || s == HS_CRAWL) ? &gHand : &gBall;
        CollisionTriangle* floor = nullptr;
        int32_t index = 0;
        HighestContact(base, &floor, &index);
        // Without a contact the first slot's age counts the ticks in the air.
        const int32_t slot = index >= 0 && index < kMaxContacts ? index : 0;
        if (base->col && base->col->contactAge[slot] > 1) {
            if (!floor || floor->normal.y <= 0.0f) {
                Vec3 up = {0.0f, 1.0f, 0.0f};
                QuatFromYawAndNormal(&gHand, &gHandTargetQuat, &up);
                gHand.targetAngles.x = 0.0f;
            } else {
                Vec3 fwd0 = {0.0f, 0.0f, 1.0f}, fwd;
                VecRotateY(&fwd, &fwd0, gHand.angles.y);
                const double dot = floor->normal.x * fwd.x + floor->normal.z * fwd.z;
                // The dot product is the sine of the slope along the heading. Facing +z on a
                // normal of (0, 0.866, 0.5) gives 0.5, and a quarter turn less acos(0.5) is 0.524,
                // a pitch of 30 degrees downhill.
                gHand.targetAngles.x = WrapAngle((float)(1.5707963267948966 - SafeAcos(dot)));
                QuatFromYawAndNormal(&gHand, &gHandTargetQuat, &floor->normal);
            }
            TurnActorAngle(&gHand, 0);
        }
        const float rate = gHand.beh ? gHand.beh->maxTurn : 0.6f;
        Quat out;
        QuatTurnTowardAlt(&gHand.rotation, &gHandTargetQuat, 1.5f * rate, &out);
        gHand.rotation = out;
        return;
    }
    if (s != HS_PUSH && s != HS_ROTOR && s != HS_THROW_WINDUP && s != HS_SLAP_LOOSE &&
        ((!(gHand.flags & 0x2000u) && !gPlayerBlock.catapult) || s == HS_HOLD_BALL))
        gHand.targetAngles.x = PowerUp(kPowFast) && AnimPlays(58) ? 5.5f : 0.0f;
    // Keeping the target equal to the present rotation means a tilting state starts from where the
    // hand is, not from a target left by an earlier tilt.
    gHandTargetQuat = gHand.rotation;
}

// The sticky hand keeps to whatever it walks on, turning to the surface it pushes against least.
void StickToSurface() {
    PlayerBlock& pb = gPlayerBlock;
    TurnActorAngle(&gHand, 1);
    CollisionTriangle* best = nullptr;
    float bestDot = 200000.0f;
    if (gHand.col)
        for (CollisionTriangle* t : gHand.col->contactTriangle) {
            if (!t) continue;
            // The lowest product wins, so the surface facing most directly against the wanted
            // direction is taken. Walking over a floor straight into a wall gives 0 for the floor
            // and -1 for the wall, so the hand goes over to the wall. With no wanted direction all
            // products are 0 and the last filled slot wins.
            const float d = VecDot(t->normal, pb.wantedDir);
            if (d <= bestDot) {
                bestDot = d;
                best = t;
            }
        }
    // No contact counts as a surface of its own here: best is null on both ticks, the count goes
    // on, and the hand turns upright.
    pb.stickyFloorTicks = best == pb.stickyFloor ? pb.stickyFloorTicks + 1 : 0;
    pb.stickyFloor = best;
    if (pb.stickyAirTicks == 6) {
        pb.stickyFloor = nullptr;
        pb.stickyFloorTicks = 0;
    }
    Quat tilt;
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    QuatFromYawAndNormal(&gHand, &tilt, pb.stickyFloor ? &pb.stickyFloor->normal : &up);
    Quat out;
    // The blend grows with the time on one surface: nothing on the first tick, 0.16 on the next,
    // and the full tilt from a count of 7.
    QuatSlerp(&gHand.rotation, &tilt, std::fmin(0.16f * pb.stickyFloorTicks, 1.0f), &out);
    gHand.rotation = out;
    if (Pressed(kButZ)) {
        EndPowerUp(kPowSticky);
        HandPad()->ticksSincePress[kButZ] = 6;
        HandPad()->latch[kButZ] = 1;
    }
}

// The vanishing ball stays with the hand, shrunk away or parked out of the world.
void VanishBall() {
    PlayerBlock& pb = gPlayerBlock;
    if (!PowerUp(kPowVanish) || !gBall.col) return;
    // Slopes returns early for a ball held with letGoTicks at 0, so outside sticky movement this
    // pair also keeps new slides from starting.
    gBall.holder = &gHand;
    pb.letGoTicks = 0;
    if (gBallBoomerReturn == 0 && HandHoldingBall()) {
        // GrowSpheres takes off a quarter of the radius each tick, so a radius of 9 needs 16 ticks
        // to get below the 0.1 tested further down. Until then the shrinking ball is kept on the
        // hand.
        gBall.col->spheres[0].targetRadius = 0.0f;
        DropBall();
        ResetHandToIdle();
    }
    if (gBall.col->spheres[0].radius > 0.1f) {
        if (gBall.col->spheres[0].targetRadius == 0.0f) gBall.position = gHand.position;
    } else {
        gBall.position = {-10000.0f, -10000.0f, -10000.0f};
    }
}

void Slopes() {
    PlayerBlock& pb = gPlayerBlock;
    const int16_t s = HandState();
    if (Sticky() && !(s == HS_BALL_LOST && !AnimPlays(50))) {
        StickToSurface();
        return;
    }
    if (s == HS_ROTOR || s == HS_GRAB_CREATURE || s == HS_RIDE || pb.changedForm || InWater() || HandHoldingBall()) return;
    if (gBall.holder == &gHand && pb.letGoTicks == 0) return;
    if (!gHand.col || !gHand.col->contactTriangle[0]) return;
    if (HandStateAllowed(s, HS_IDLE) && HandStateCondition(HS_IDLE)) return;
    CollisionTriangle* floor = gHand.shad ? gHand.shad->floor : nullptr;
    if (floor && floor->normal.y > 0.0f) {
        for (CollisionTriangle* t : gHand.col->contactTriangle) {
            if (!t) continue;
            const float dot = VecDot(t->normal, floor->normal);
            // The floor below the shadow counts only if the hand really touches it, or touches a
            // plane within about 18 degrees of it, such as the next triangle of the same slope.
            if (t == floor || dot > 0.95f) {
                CheckHandSlide(floor);
                break;
            }
        }
    }
}

// In the grid level the target yaw keeps to eight directions.
void SnapYawToGrid() {
    int32_t m = (int32_t)(gHand.targetAngles.y * 1000.0f);
    const int32_t step = 785;
    // Adding half a step before the whole-number division rounds to the nearest multiple of 0.785,
    // about an eighth of a turn. A target of 1.0 becomes 1392 / 785 = 1 step, or 0.785.
    m = step * ((m + 392) / step);
    gHand.targetAngles.y = WrapAngle((float)m / 1000.0f);
}

// The strong hand's wobble as it grows.
void GrowWobble() {
    static const float kWobble[11] = {0.0f, 0.07f, 0.082f, 0.09f, 0.082f, 0.07f, 0.057f, 0.046f, 0.055f, 0.063f, 0.07f};
    PlayerBlock& pb = gPlayerBlock;
    // Shrinking plays the table mirrored about 0.06: an entry of 0.082 becomes 0.038. The step
    // must stay within 0 to 10 to index the table.
    const float s = pb.growShrinking ? 0.12f - kWobble[pb.growStep] : kWobble[pb.growStep];
    gHand.scale = {s, s, s};
    // Going back to 0 ends the wobble, as UpdateHand calls this only for a step other than 0. The
    // table's first entry is therefore not shown.
    if (++pb.growStep > 10) pb.growStep = 0;
    SetHandRadiusNow(13.0f);
    if (gHand.shad) gHand.shad->size = HandRadius() * 0.6f;
}

void IdleCount() {
    PlayerBlock& pb = gPlayerBlock;
    const bool busy = !OnGround() || Stick() != 0.0f || Held(kButA) || Held(kButB) || Held(kButZ) || Held(kButR) ||
                      Held(kButL) || gCameoRunning;
    pb.idleTicks = busy ? 0 : (int16_t)(pb.idleTicks + 1);
}

// Runs after the state search, so lastTickState and lastGait hold what the tick ended with.
void EndOfTick() {
    PlayerBlock& pb = gPlayerBlock;
    pb.lastGait = pb.gait;
    pb.lastTickState = HandState();
    const uint32_t ground = OnGroundByte();
    // Counts ticks without a change, in the air as well as on the ground.
    pb.sameGroundTicks = ground == pb.lastOnGround ? pb.sameGroundTicks + 1 : 0;
    pb.lastOnGround = ground;
    // HandOnGround waits for this to pass 2 before it records a safe point.
    pb.ticksInState++;
    if (Sticky()) pb.stickyAirTicks = gHand.col && gHand.col->contactTriangle[0] ? 0 : pb.stickyAirTicks + 1;
    if (gBall.holder != &gHand) {
        // Only a free ball is counted; while the hand is its holder the count keeps its last
        // value.
        const bool resting = (gBall.col && (gBall.col->onGround || gBall.col->contactTriangle[0])) || gBall.velocity.y >= -14.25f;
        gBallFallTicks = resting ? 0 : (int16_t)(gBallFallTicks + 1);
    }
}

void NextTickSpeeds() {
    if (!gHand.beh) return;
    // Starting from the plain values each tick keeps the factors from piling up. Order matters
    // where powers meet: hercules and fast together give an acceleration of 35, but the run speed
    // is the 10 of fast.
    float accel = 5.0f, run = 7.0f;
    if (PowerUp(kPowHercules)) {
        accel *= 2.8f;
        run = 10.5f;
    }
    if (PowerUp(kPowFast)) {
        run = 10.0f;
        accel *= 2.5f;
    }
    if (PowerUp(kPowSticky)) run /= 3.0f;
    const int16_t s = HandState();
    if (s == HS_SLIDE) run *= 3.0f;
    if (gPlayerBlock.jetFlags & 1) accel *= 2.5f;
    if (s == HS_CRAWL) {
        const float f = gHand.anim ? gHand.anim->frame : 0.0f;
        // A crawl moves only during frames 270 to 280 of its animation. On other frames, or with
        // no animation, it brakes by half each tick.
        if (f < 270.0f || f > 280.0f) {
            accel = run = 0.0f;
            gHand.velocity.x *= 0.5f;
            gHand.velocity.z *= 0.5f;
        } else {
            run = 1.0f;
        }
    }
    gHand.beh->accel = accel;
    gHand.beh->runSpeed = run;
}

// The ledge tests' probes: A 5 ahead of the hand, B 18 ahead and 3 up.
void PlaceProbes() {
    PlayerBlock& pb = gPlayerBlock;
    // The offsets turn with the yaw alone, so tilting the hand does not move the probes.
    const Vec3 a = {0.0f, 0.0f, 5.0f}, b = {0.0f, 3.0f, 18.0f};
    Vec3 ta, tb;
    VecRotateY(&ta, &a, gHand.angles.y);
    VecRotateY(&tb, &b, gHand.angles.y);
    pb.probeA.position = VecAdd(gHand.position, ta);
    pb.probeB.position = VecAdd(gHand.position, tb);
}

}  // namespace

int16_t gBallFallTicks = 0;

int32_t OnBouncyPlatform() {
    const Platform* p = gHand.col ? gHand.col->platformNow : nullptr;
    return p && p->bounceBoost != 0.0f;
}

void CountDownHandHold() {
    // The value carries its own kind of wait. Below 1000 it counts ticks; 1000 to 1999 waits for
    // animation h - 1000 to end or be replaced; 2000 waits for ground or a force zone. Above 2000
    // it counts down to that wait: 2030 is 30 ticks and then a landing. At 0 the state search is
    // free again.
    int16_t& h = gHandStateHold;
    if (h >= 1000 && h < 2000) {
        if (CurrentAnim() != h - 1000 || AnimEndedWord() != 0) h = 0;
    } else if (h > 2000) {
        h--;
    } else if (h == 2000) {
        if (OnGroundByte() == 1 || InForceZone()) h = 0;
    } else if (h > 0) {
        h--;
    }
}

void CheckHandSlide(CollisionTriangle* t) {
    if (!t) return;
    const float* row = SurfaceRow(t);
    // A larger slope value makes the surface slide sooner: with 1 the normal's y must be 0.75 or
    // less, about 41 degrees, and with 6 about 0.958, near 17 degrees. Surfaces with a slide value
    // below 1 do not start a slide.
    if (row[kSurfSlide] < 1.0f || t->normal.y > 1.0f - 0.25f / row[kSurfSlope]) return;
    PlayerBlock& pb = gPlayerBlock;
    if (HandState() == HS_SLIDE) {
        // UpdateHand counts the hold down before Slopes runs, so renewing it to 1 here blocks the
        // state search for this tick. The slide lasts as long as this renewal goes on.
        gHandStateHold = 1;
        return;
    }
    // The two flags are opposites only for a slope value of 1. With a value of 2, a normal of 0.4
    // sets both.
    pb.gentleSlide = 0.5f / row[kSurfSlope] < t->normal.y ? 1 : 0;
    pb.steepSlide = t->normal.y <= 0.5f ? 1 : 0;
    SetHandState(HS_SLIDE);
}

void TriggerPlatformsUnderHand() {
    Platform* p = gHand.col ? gHand.col->platformNow : nullptr;
    if (!p || !p->path || (p->path->wait != -1 && p->path->wait != -2)) return;
    if (!p->coupling) {
        // The slam test has to read the wait before it is set to 1 below; after that the path no
        // longer counts as waiting.
        if (HandState() == HS_SLAM_DIVE && p->path->wait == -1) {
            p->pathStopFlags |= 2;
            p->pathStopFlags &= (int16_t)~0x800;
        }
        p->path->wait = 1;
    }
}

namespace {

// A held power-up circling the hand: placed beside it, turning, shrinking away as it runs out.
void CircleHand(Actor* figure, float turn, float shrinkBelow, float shrink) {
    if (!figure->model) return;
    const float bob = 5.0f * SinWave(4.0f, 0.0f, (int32_t)gFrameCount) + 3.0f;
    const Vec3 off0 = {20.0f, bob, 0.0f};
    Vec3 off;
    // The figure's own yaw also sets its place on the circle, so one step of turn both spins it
    // and carries it round: 0.3 a tick makes a circle in about 21 ticks. The spell and fast
    // figures have opposite signs and circle opposite ways.
    VecRotateY(&off, &off0, -figure->angles.y);
    figure->position = VecAdd(gHand.position, off);
    figure->angles.y = WrapAngle(figure->angles.y + turn);
    EulerToQuat(&figure->rotation, &figure->angles.x);
    const int32_t kind = figure->type - 1000;
    // A figure whose type is outside 1000 to 1014 has no timer; it reads as 0 and starts shrinking
    // at once.
    const int32_t timer = kind >= 0 && kind < 15 ? gPlayerStats.powerUpTimers[kind] : 0;
    if (timer < shrinkBelow) {
        figure->scale.x = std::fmax(figure->scale.x - shrink, 0.0f);
        figure->scale.y = std::fmax(figure->scale.y - shrink, 0.0f);
        figure->scale.z = std::fmax(figure->scale.z - shrink, 0.0f);
    }
}

}  // namespace

void UpdatePowerUpFigures() {
    PlayerBlock& pb = gPlayerBlock;
    CircleHand(&pb.spellActor, 0.3f, 25.0f, 0.008f);
    CircleHand(&pb.fastActor, -0.3f, 30.0f, 0.01f);
    Actor& blades = pb.bladesActor;
    if (!blades.model) return;
    const Actor* carrier = blades.holder ? blades.holder : &gHand;
    // The offset is subtracted from the carrier's position, so for the hand the blades sit 22
    // below and 3 ahead, and for another carrier 19.8 above and 9.9 ahead, before pitch and yaw
    // are applied.
    const Vec3 along0 = carrier == &gHand ? Vec3{0.0f, 22.0f, -22.0f * 0.13636f} : Vec3{0.0f, -22.0f * 0.9f, -22.0f * 0.45f};
    Vec3 pitched, along;
    VecRotateAxis(&pitched, &along0, carrier->angles.x, 0);
    VecRotateY(&along, &pitched, carrier->angles.y);
    blades.position = VecSub(carrier->position, along);
    blades.angles.y = WrapAngle(blades.angles.y - pb.rotorLift);
}

// The order is part of the rules. Fall damage and the knock-out read fallTicks before Falling
// changes it, the hold is counted down before the state search, and the speeds come last because
// they depend on the state just chosen.
void UpdateHand() {
    PlayerBlock& pb = gPlayerBlock;
    if (!gHand.stats) return;
    PlaceProbes();
    UpdateSlamShock();
    if (gHandHooks.standingRule) gHandHooks.standingRule();
    RollWithTurn();
    FallDamage();
    if (pb.fallTicks > 16 && gHand.shad && gHand.shad->drop < 0.0f) KnockOutHand(2);
    Sounds();
    Mass();
    const uint8_t firstSurface = gHand.col && gHand.col->contactTriangle[0] ? gHand.col->contactTriangle[0]->surface : 0;
    if (InWater() || firstSurface == 5) pb.wetTicks = 100;
    else if (pb.wetTicks) pb.wetTicks--;
    if (!(HandState() == HS_BALL_LOST && pb.dyingTicks == 0)) RemoveThoughtBubble();
    if (pb.sneezeTicks > 0) {
        pb.sneezeTicks--;
        if (Random(35) < 11 && gHandHooks.fireProjectiles) gHandHooks.fireProjectiles(&gHand, 17, 0);
    }
    // With no direction wanted, a hand in the air loses 30 percent of its sideways speed each
    // tick: 10 becomes 7, then 4.9.
    if (!OnGround() && !(gHand.flags & 0x2000u) && HandState() != HS_SLIDE && !pb.changedForm && pb.wantedDir.x == 0.0f &&
        pb.wantedDir.y == 0.0f && pb.wantedDir.z == 0.0f) {
        gHand.velocity.x *= 0.7f;
        gHand.velocity.z *= 0.7f;
    }
    if (pb.haltTicks && --pb.haltTicks == 0) gHand.holder = nullptr;
    if (pb.aimGhostDelay) pb.aimGhostDelay--;
    if (pb.growStep != 0) GrowWobble();
    if (pb.dyingTicks) Dying();
    if (gPlayerStats.blinkTicks) {
        gPlayerStats.blinkTicks--;
        // Testing bit 2 hides the hand for two ticks and shows it for two. The last counts, 1 and
        // 0, both show it, so a blink ends with the hand visible.
        if (gLevel != kLevelSpaceBoss2) gHand.alpha = (gPlayerStats.blinkTicks & 2) ? 0 : 100;
    }
    if (gPlayerControlLock) gPlayerControlLock--;
    Falling();
    // Dying has already done its share of the tick. On the tick its countdown reaches 0 this test
    // fails and the rest runs as usual.
    if (pb.dyingTicks) return;
    for (int k = 0; k < 3; k++) {
        // The third hit effect is the frog's: its end brings the hand back.
        if (pb.hitEffectTicks[k] > 0 && --pb.hitEffectTicks[k] == 0 && k == 2 && pb.changedForm) RevertHandForm();
    }
    if (pb.hitEffectTicks[2]) UpdateHandTransform();
    const int16_t s0 = HandState();
    // HoldHandOnItsPlatform makes this platform the hand's floor while it is set, so it is dropped
    // outside the three states that use it; otherwise the hand would go on being carried by it.
    if (s0 != HS_SUMMON_BALL && s0 != HS_LEDGE_HANG_BACK && s0 != HS_LEDGE_CLIMB_BACK) pb.carrierPlatform = nullptr;
    TriggerPlatformsUnderHand();
    UpdateHandCatapult();
    UpdateHandState();
    UpdatePowerUpFigures();
    VanishBall();
    CountDownHandHold();
    Yaw();
    GroundTilt();
    Slopes();
    if (gLevel == kLevelAtlantisBonus) SnapYawToGrid();
    // A hold that ran out earlier in this tick lets the search run at once, unless Slopes has
    // renewed it in between.
    if (gHandStateHold == 0) SearchHandStates();
    IdleCount();
    EndOfTick();
    NextTickSpeeds();
}
