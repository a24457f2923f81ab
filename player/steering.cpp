// The player's steering: the pause request, the hand or the ball pushed relative to the camera,
// the ball rolled under a standing hand, and the first-person look mode.
#include "player/steering.h"

#include <cmath>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/keyboard.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "core/view.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "world/actors.h"

// Turns the active pad's input into a pause request, a first-person look or a push on the hand,
// the ball or a ridden actor. PlayerCameraControl drives it all: it tries the pause, stops if
// control is locked, handles entering and leaving the look, then either runs LookMode or picks a
// steering routine by the hand's state. Steering works by changing velocity; SteerHand and
// SteerBall also leave that change in gPlayerBlock.wantedDir, which is zeroed in look mode and in
// states that are not steered. Pushes follow the camera's yaw, so stick up means away from the
// camera.
bool (*gPauseRefusedHook)() = nullptr;
void (*gPauseOpenedHook)() = nullptr;
uint8_t gPauseBlocked = 0;
// Set while the eye swings back before the look ends; LookMode clears it once the angles have
// arrived.
uint32_t gLookReturning = 0;
float gLookSavedYaw = 0.0f;

namespace {

// Pitches wrap through zero, so the allowed range is from the low limit up to a full turn and on
// from 0 to the high limit; the band between the two is the forbidden part.
constexpr float kLookPitchHigh = 0.6f, kLookPitchLow = 4.962389f;


bool Pressed(const Pad& p, int b) { return p.pressed[b] != 0; }

// A press that ends the look is used up, so that it does nothing else this tick.
void Consume(Pad& p, int b) {
    p.latch[b] = 1;
    p.held[b] = 0;
    p.pressed[b] = 0;
    // A huge count makes the press read as long past, where 0 would read as fresh.
    p.ticksSincePress[b] = 999999;
}

// Where the eye stands in look mode for a pitch and a yaw.
Vec3 LookEye(float pitch, float yaw) {
    Vec3 o{0.0f, 12.0f, -15.0f}, a, b;
    // Pitch goes first, while the offset still lies along the axes; yaw then swings the tilted
    // offset round the hand.
    VecRotateAxis(&a, &o, -pitch, 0);
    VecRotateY(&b, &a, yaw);
    return VecAdd(gHand.position, b);
}

void TryPause() {
    // A fade runs from the tick it is asked for, while its level is still 0: a pause opened then
    // would stay open over the next level's start, whose drawing waits for it to close.
    if (gDemoMode == 2 || gPauseMenuOpen.load() || gFadeLevel.load() != 0 || gFadeTarget.load() != 0 || gPauseBlocked)
        return;
    const Pad& p = ActivePad();
    if (!Pressed(p, kButStart) && !gKeyEscapePressed) return;
    // Asked only once a press is known, and before the sound and the menu. A refusal leaves the
    // Escape flag set, since it is cleared only when the menu opens.
    if (gPauseRefusedHook && gPauseRefusedHook()) return;
    PlaySfx(179, 120, 128, 128);
    gPauseMenuOpen = 1;
    gKeyEscapePressed = 0;
    if (gPauseOpenedHook) gPauseOpenedHook();
}

bool MayLook() {
    const int16_t s = HandState();
    if (s == 40 || gLevel == 40) return false;
    const CollisionTriangle* sticky = gPlayerBlock.stickyFloor;
    // Clinging to a wall or a ceiling rules the look out, as there the floor's normal does not
    // point upward.
    if (sticky && sticky->normal.y <= 0.0f) return false;
    const bool onGround = gHand.col && gHand.col->onGround;
    // A held ball that floats counts as being down, so the hand can look around while holding it
    // in water.
    const bool ballDown = gBall.col && (gBall.col->onGround || (gBall.stats && gBall.stats->waterState));
    if (!(onGround || s == 24 || s == 25 || (HandHoldingBall() && ballDown))) return false;
    return gControlMode == 1 || gControlMode == 2;
}

void LookEntryAndExit(Pad& p) {
    ActBeh* eye = gCameraEye.beh;
    if (gControlMode != 0) {
        if (MayLook() && Pressed(p, kButCUp)) {
            // The yaw is saved before the camera changes over, because LookMode turns the eye back
            // to it on the way out.
            gLookSavedYaw = gCameraYaw;
            gLookReturning = 0;
            EnterCameraLook();
        }
        return;
    }
    // Turn mode 2 means the eye has reached its place, so presses made while it is still flying in
    // do not end the look, nor does a second press restart the return.
    if (eye && eye->turnMode[1] == 2 && !gLookReturning &&
        (Pressed(p, kButCDown) || Pressed(p, kButCUp) || Pressed(p, kButA) || Pressed(p, kButB) || Pressed(p, kButZ))) {
        gLookReturning = 1;
        eye->maxTurn = 0.5f;
        for (int b : {kButCDown, kButA, kButB, kButZ}) Consume(p, b);
    }
}

void LookMode(const Pad& p) {
    gPlayerBlock.wantedDir = {0.0f, 0.0f, 0.0f};
    ActBeh* eye = gCameraEye.beh;
    if (!eye) return;
    Actor& e = gCameraEye;
    if (gLookReturning) {
        e.targetAngles.x = 6.0f;
        e.targetAngles.y = gLookSavedYaw;
        // Both angles must come within 0.1 radian; until then the eye keeps moving by the step at
        // the end of this method.
        if (AngleDiffAbs(e.angles.x, 6.0f) < 0.1 && AngleDiffAbs(e.angles.y, gLookSavedYaw) < 0.1) {
            LeaveCameraLook();
            gLookReturning = 0;
            return;
        }
    } else if (eye->turnMode[1] == 2) {
        const float keptPitch = e.targetAngles.x, keptYaw = e.targetAngles.y;
        // Stick values are scaled to radians per tick: a deflection of 80 turns the target by 0.1.
        e.targetAngles.y = WrapAngle(e.targetAngles.y - float(p.stickX) / 800.0f);
        float pitch = WrapAngle(e.targetAngles.x - float(p.stickY) / 800.0f);
        // A pitch that enters the forbidden band stops at the end it came from: from 0.55, a step
        // to 0.65 is cut to 0.6, while from 5.0 a step to 4.9 is raised to the low limit.
        if (pitch > kLookPitchHigh && pitch < kLookPitchLow) pitch = keptPitch > 2.8559933f ? kLookPitchLow : kLookPitchHigh;
        e.targetAngles.x = pitch;
        gHand.alpha = 0;
        if (HandHoldingBall()) gBall.alpha = 0;
        if (e.col) {
            const Vec3 to = LookEye(e.targetAngles.x, e.targetAngles.y);
            Vec3 d = VecSub(to, e.position);
            VecNormalize(&d);
            for (int i = 0; i < kMaxContacts; i++) {
                const CollisionTriangle* t = e.col->contactTriangle[i];
                // A clearly negative dot product means the eye would move into a surface it
                // already touches. The targets go back to the current angles and the return skips
                // this tick's move.
                if (t && VecDot(t->normal, d) < -0.1f) {
                    e.targetAngles.x = e.angles.x;
                    e.targetAngles.y = e.angles.y;
                    (void)keptYaw;
                    return;
                }
            }
        }
    } else if (eye->turnMode[1] == 1) {
        const Vec3 at = LookEye(e.angles.x, e.angles.y);
        const float d = VecDist(&at, &e.position);
        // Within 20 units the eye counts as arrived and the stick takes over from the next tick.
        // Farther out the turn rate grows as the distance shrinks: 0.1 at 200 units, and the full
        // 0.2 from 100 inward.
        if (d < 20.0f) {
            eye->maxTurn = 0.1f;
            eye->turnMode[1] = 2;
        } else {
            e.targetAngles.y = gHand.angles.y;
            e.targetAngles.x = 6.07f;
            eye->maxTurn = fminf(20.0f / d, 0.2f);
        }
    }
    const Vec3 at = LookEye(e.angles.x, e.angles.y);
    Vec3 step = VecSub(at, e.position);
    const float len = VecLength(step);
    // The eye moves at most 16 units a tick, toward the place that fits its current angles and not
    // its targets, so position follows the turn. A shorter step is taken whole, which also avoids
    // dividing by a zero length.
    if (len > 16.0f) step = {step.x * 16.0f / len, step.y * 16.0f / len, step.z * 16.0f / len};
    e.position = VecAdd(e.position, step);
}

bool Slippery(const CollisionTriangle* t, float* glide) {
    *glide = t ? SurfaceRow(t)[kSurfGlide] : 1.0f;
    return *glide > 1.0f;
}

// The speed limit on the actor's first contact, and the push scaled for a slippery one.
float SurfaceLimit(const Actor* a, float run, Vec3* p) {
    const CollisionTriangle* t = a->col ? a->col->contactTriangle[0] : nullptr;
    if (!t) return run;
    float glide;
    // With a glide of 1 or less only the limit changes: 0.5 halves the run speed and leaves the
    // push alone.
    if (!Slippery(t, &glide)) return glide * run;
    *p = {p->x / (glide / 2.0f), p->y / (glide / 2.0f), p->z / (glide / 2.0f)};
    // On a slippery surface the push weakens as the glide grows while the limit rises: a glide of
    // 4 halves the push and allows 4/3 of the run speed.
    return glide * run / 3.0f;
}

bool SlidingSurface(const CollisionTriangle* t) { return t && SurfaceRow(t)[kSurfSlide] != 0.0f; }

void SteerHand(const Pad& p, float yaw) {
    const int16_t s = HandState();
    ActBeh* b = gHand.beh;
    if (!b || b->mass == 0.0f) return;  // a hand not yet set up is not steered
    // The push starts along z and is then turned to the steering yaw. With accel 1, mass 10 and a
    // magnitude of 90 its length is 1 * 10 / 10 * 90 / 180 = 0.5.
    Vec3 push{0.0f, 0.0f, b->accel * 10.0f / b->mass * p.magnitude / 180.0f}, t;
    VecRotateY(&t, &push, yaw);
    push = t;
    const float before = VecLengthXZ(gHand.velocity);
    if (s == 31) push = {push.x * 0.8f, 0.0f, push.z * 0.8f};
    if (s == 35) {
        Vec3 d{gHand.velocity.x, 0.0f, gHand.velocity.z};
        const CollisionTriangle* c0 = gHand.col ? gHand.col->contactTriangle[0] : nullptr;
        if (c0 && (gPlayerBlock.gentleSlide || gPlayerBlock.steepSlide)) d = {c0->normal.x, 0.0f, c0->normal.z};
        VecNormalizeXZ(&d);
        // Only the part of the push across the slide is kept, so the stick can steer it but
        // neither speed it up nor brake it. Sliding along z, a push of (3, 0, 4) has f = 4 and
        // becomes (3, 0, 0), then (1.2, 0, 0) by the 0.4 for pushing forward.
        const float f = d.x * push.x + d.z * push.z;
        push = {push.x - d.x * f, 0.0f, push.z - d.z * f};
        const float k = f > 0.0f ? 0.4f : 0.7f;
        push = {push.x * k, 0.0f, push.z * k};
    }
    if (s == 33) {
        const float k = gPlayerBlock.rotorLift / gGravity;
        push = VecScale(push, k);
        if (HandHoldingBall() && gBall.beh) {
            // A held ball makes the push weaker, counting at half its mass: hand 10 and ball 20
            // give 10 / (10 + 10) = 0.5.
            const float m = b->mass / (gBall.beh->mass / 2.0f + b->mass);
            push = VecScale(push, m);
        }
    }
    const CollisionTriangle* first = gHand.col ? gHand.col->contactTriangle[0] : nullptr;
    float limit = b->runSpeed;
    if (!first) {
        if (s == 36) {
            Actor* c = gPlayerBlock.ridden;
            // The ridden actor is steered only well clear of the floor. The height comes from its
            // shadow record, so without one this test cannot hold the push back.
            if (!c || (c->col && c->col->onGround) || (c->shad && c->shad->drop < c->radius + 8.0f)) return;
            AccelerateActor(c, 0.3f * VecLengthXZ(push), c->beh ? c->beh->runSpeed : 0.0f);
            return;
        }
    } else {
        limit = SurfaceLimit(&gHand, b->runSpeed, &push);
    }
    const CollisionTriangle* ground = gPlayerBlock.stickyFloor;
    if (!ground && first) {
        CollisionTriangle* hi = nullptr;
        int32_t idx = 0;
        HighestContact(&gHand, &hi, &idx);
        // Contacts steeper than 60 degrees are not ground; against them the push is added to the
        // velocity as it is.
        if (hi && hi->normal.y > 0.5f) ground = hi;
    }
    const Vec3 v0 = gHand.velocity;
    const float amount = VecLength(push);
    if (!ground) {
        gHand.velocity = VecAdd(v0, push);
    } else if (amount != 0.0f) {
        // Negative when the push runs into the slope. The amount below works out as amount + np /
        // 3, so uphill is weaker and downhill stronger: 3 with np = -1.5 gives 2.5. A sliding
        // surface uses np / 2 and feels the slope more.
        const float np = VecDot(ground->normal, push);
        if (!(gHand.flags & kActSticky)) {
            if (!SlidingSurface(ground)) {
                PushActorAlongSurface(&gHand, &ground->normal, (np / (3.0f * amount) + 1.0f) * amount, b->runSpeed, yaw, 0);
            } else {
                PushActorAlongSurface(&gHand, &ground->normal, (np / (2.0f * amount) + 1.0f) * amount, b->runSpeed, yaw, 0);
                gHand.velocity = {gHand.velocity.x - ground->normal.x * gGravity, gHand.velocity.y - ground->normal.y * gGravity,
                                  gHand.velocity.z - ground->normal.z * gGravity};
            }
        } else {
            PushActorAlongSurface(&gHand, &ground->normal, amount, b->runSpeed, gHand.targetAngles.y, 1);
        }
    }
    gPlayerBlock.wantedDir = amount != 0.0f ? VecSub(gHand.velocity, v0)
                                            : Vec3{0.0f, 0.0f, 0.0f};
    if (amount != 0.0f) gHand.groundDrag = gHandGroundDrag;
    // A start from rest is not clamped on its first tick, and state 35 is left out so that a slide
    // can outrun the limit.
    if (s != 35 && before != 0.0f) ClampHorizSpeed(&gHand, limit, before);
}

}  // namespace

Vec3 BallPush(const Pad& p, float divisor) {
    const ActBeh* hb = gHand.beh;
    const ActBeh* bb = gBall.beh;
    if (!hb || !bb || bb->mass == 0.0f) return {0.0f, 0.0f, 0.0f};
    // The hand's accel scales the ball's push, with 0.5 as the neutral value: a hand at 1 doubles
    // it.
    const float K = (hb->accel / 0.5f) * bb->accel * 10.0f / bb->mass;
    const float c = gCameraYaw;
    const float sx = float(p.stickX), sy = float(p.stickY);
    // At a camera yaw of 0 the sines are 0 and 1, so stick up pushes along +z and stick right
    // along -x.
    Vec3 push{0.32f * K * (sy * sinf(c) - sx * sinf(c + float(kPi) / 2.0f)) / divisor, 0.0f,
              0.32f * K * (sy * cosf(c) - sx * cosf(c + float(kPi) / 2.0f)) / divisor};
    // A slow ball gets a quarter more push, which helps it start rolling.
    if (VecLengthXZ(gBall.velocity) <= 2.0f) push = {push.x * 1.25f, 0.0f, push.z * 1.25f};
    return push;
}

namespace {

void SteerBall(const Pad& p) {
    const int16_t s = HandState();
    Vec3 push = BallPush(p, 120.0f);
    const float before = VecLengthXZ(gBall.velocity);
    float limit = gBall.beh ? gBall.beh->runSpeed : 13.0f;
    if (gBall.col && gBall.col->contactTriangle[0]) limit = SurfaceLimit(&gBall, limit, &push);
    const Vec3 v0 = gBall.velocity;
    const float amount = VecLength(push);
    if (s == 3 && gBall.col && gBall.col->contactTriangle[0]) {
        CollisionTriangle* ground = nullptr;
        int32_t idx = 0;
        HighestContact(&gBall, &ground, &idx);
        // On a steep surface that does not slide, the push stays horizontal and leaves the
        // vertical speed alone.
        if (!ground || (ground->normal.y <= 0.3f && !SlidingSurface(ground))) {
            gBall.velocity = {v0.x + push.x, v0.y, v0.z + push.z};
        } else if (amount != 0.0f) {
            gBall.targetAngles.y = gHand.targetAngles.y;
            const float np = VecDot(ground->normal, push);
            PushActorAlongSurface(&gBall, &ground->normal, (np / (3.0f * amount) + 1.0f) * amount,
                                  (gBall.beh ? gBall.beh->runSpeed : 13.0f) * 10.0f, gHand.targetAngles.y, 0);
            if (SlidingSurface(ground))
                gBall.velocity = {gBall.velocity.x - ground->normal.x * gGravity, gBall.velocity.y - ground->normal.y * gGravity,
                                  gBall.velocity.z - ground->normal.z * gGravity};
        }
    } else {
        gBall.velocity = {v0.x + push.x, v0.y, v0.z + push.z};
    }
    gPlayerBlock.wantedDir = VecSub(gBall.velocity, v0);
    if (amount != 0.0f) gHand.groundDrag = gHandGroundDrag;
    if (before != 0.0f) ClampHorizSpeed(&gBall, limit, before);
}

void RollBallUnderHand(const Pad& p) {
    Vec3 push = BallPush(p, 180.0f);
    // The sign is turned round here, and the easy branch subtracts it again: a push of +0.2 adds
    // 0.2 on easy, where the ball follows the stick, and -0.2 otherwise, where it rolls the
    // opposite way.
    push = {-push.x, 0.0f, -push.z};
    const float before = VecLengthXZ(gBall.velocity);
    if (CurrentSlot()->difficulty == kEasy) gBall.velocity = {gBall.velocity.x - push.x, gBall.velocity.y, gBall.velocity.z - push.z};
    else gBall.velocity = {gBall.velocity.x + push.x, gBall.velocity.y, gBall.velocity.z + push.z};
    if (!gBall.beh) return;
    ClampHorizSpeed(&gBall, gBall.beh->speedCap, before);
    const float run = gBall.beh->runSpeed, now = VecLengthXZ(gBall.velocity);
    // The stick cannot carry the ball past its run speed, but a ball that was already faster is
    // not pulled down to it and answers only to speedCap.
    if (before <= run && now > run) {
        gBall.velocity.x *= run / now;
        gBall.velocity.z *= run / now;
    }
}

bool HeadingHeld(int16_t s, const Pad& p) {
    switch (s) {
        case 41: case 28: case 8: case 24: case 25: case 7: case 35: case 44: return true;
        case 38: return gHand.col && !gHand.col->onGround;
        case 32: return gPlayerStats.spellKind == 15;
        case 5:
        // Two readings above 5 are needed before the heading changes, so a single stray one does
        // not turn the hand.
        case 11: return !(p.magnitude > 5.0f && p.prevMagnitudes[0] > 5.0f);
        default: return false;
    }
}

}  // namespace

float SteeringYaw(const Pad& p) { return WrapAngle(gCameraYaw - p.angle); }

void PlayerCameraControl() {
    TryPause();
    if (gPlayerControlLock != 0) return;
    Pad& p = ActivePad();
    LookEntryAndExit(p);
    // Read after LookEntryAndExit, so a change of mode made there counts in the same tick.
    if (gControlMode == 0) {
        LookMode(p);
        return;
    }
    const int16_t s = HandState();
    float angle = p.angle;
    if (p.magnitude < 5.0f) {
        // With the stick at rest the target becomes the present heading, which stops a turn
        // halfway.
        if (s == 5 || s == 11) gHand.targetAngles.y = gHand.angles.y;
    } else {
        // On a level ceiling the heading is worked out afresh with the stick's x negated; the same
        // angle feeds the steering yaw below.
        if (gPlayerBlock.stickyFloor && gPlayerBlock.stickyFloor->normal.y == -1.0f)
            angle = (float)atan2(-double(p.stickX), double(p.stickY));
        if (!HeadingHeld(s, p)) gHand.targetAngles.y = WrapAngle(gCameraYaw - angle);
        // The turn rate follows the stick: 0.6 at a magnitude of 80, 0.3 at 40.
        if ((s == 5 || s == 11) && gHand.beh) gHand.beh->maxTurn = p.magnitude / 80.0f * 0.6f;
        gHand.groundDrag = gHandGroundDrag;
    }
    const float yaw = WrapAngle(gCameraYaw - angle);
    // The threshold of 5 above governs heading only; steering runs for smaller deflections too,
    // and a zero push still gets the speed clamp.
    switch (s) {
        case 1: case 2: case 18: case 21: case 29: case 31: case 33: case 35: case 36: SteerHand(p, yaw); break;
        case 3:
        case 14: SteerBall(p); break;
        case 20: RollBallUnderHand(p); break;
        default:
            if (!(gHand.flags & kActNoLimit)) ClampHorizSpeed(&gHand, gHand.beh ? gHand.beh->runSpeed : 10000.0f, 10000.0f);
            gPlayerBlock.wantedDir = {0.0f, 0.0f, 0.0f};
            break;
    }
}
