// The ball's record and level set-up, its damage (cracks, bursts, shattering), letting go, and the
// per-tick links between the hand and the ball.
#include "player/ball.h"

#include <cmath>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/gems.h"
#include "world/worldfx.h"

// Keeps the ball's shared state and moves the ball between free, carried, popped and swallowed.
// InitBall sets up a level's ball; damage then runs from DamageBall through PopBall, and on to
// ShatterBall for hard kinds, and both ways of losing the ball go through ReleaseBall, which
// starts the countdown that UpdateBallEffects turns into a lost life. UpdatePlayerLinks ties hand
// and ball together: it first moves the ball with its carrier and the hand with the creature it
// rides, then places the hand on the ball, or the ball over the hand, by the hand's state.
int8_t gBallKind = kBallRubber;
int8_t gBallPrevKind = kBallRubber;
int8_t gBallState = kBallFree;
int32_t gBallBoomerReturn = 0;
Actor* gBallCarrier = nullptr;
Vec3 gBallCarrierOffset;
int16_t gBallCarrierSphere = -1;
float gBallCarrierYaw = 0.0f;
uint8_t gBallCrackLimit = 3;
uint8_t gBallDamageFlash = 0;
int32_t gBallLossCountdown = 0;
int16_t gBallHolderRelease = 0;
int16_t gBallEnemyHold = 0;
float gBallSnow = 0.0f;
int8_t gBallUpgradeCharge = 0;
float gBallLift = 0.0f, gBallLiftTarget = 0.0f;
float gBallGrip = 0.3f, gBallGripTarget = 0.3f;
uint32_t gBallContactBits = 0;
void (*gNmeReleaseBall)() = nullptr;
void (*gNmeReleaseHand)() = nullptr;

namespace {

constexpr int kPowerUpStrength = 5;  // hercules
constexpr int kPowerUpFast = 4;
constexpr int kPowerUpVanish = 14;
constexpr uint32_t kHandCatapulted = 0x2000;

int16_t HandTicks() { return gPlayerBlock.ticksInState; }
float HandScale() { return gHand.scale.x; }
bool PowerUp(int kind) { return gPlayerStats.powerUpTimers[kind] > 0; }

// The crack pieces' fixed turns on the ball.
const AxisAngle kCrackTurns[kBallCrackPieces] = {
    {1.0f, 0.3f, 0.2f, 0.4f}, {-0.4f, 1.0f, 0.5f, 2.1f}, {0.2f, -0.6f, 1.0f, 3.7f}, {0.7f, 0.7f, -0.3f, 5.2f}};

void BallSound(int16_t sample, int16_t pitch) { PlaySfxAt(sample, &gBall.position, 100, pitch); }

void HissStart() { StartLoopSfx(&gBallHiss, 91, 100, &gBall.position, 160); }

void HandLoopStart() { StartLoopSfx(&gPlayerBlock.fallSound, 276, 100, &gHand.position, 140); }

// A collision sphere's centre in the world.
Vec3 SphereCentre(const Actor* a, int16_t i) {
    // A sphere flagged kSphereWorldPosition already holds a world position; the others hold an
    // offset, which is added without turning it by the actor's rotation.
    const ColSphere& s = a->col->spheres[i];
    if (s.flags & kSphereWorldPosition) return s.centre;
    return VecAdd(a->position, s.centre);
}

}  // namespace

void InitBall() {
    const uint8_t difficulty = CurrentSlot()->difficulty;
    // The limit counts the cracks the ball survives: with 2, the first two hits crack it and the
    // third bursts it. A difficulty other than 0 and 1 gets 2.
    gBallCrackLimit = difficulty == 0 ? 4 : difficulty == 1 ? 3 : 2;
    for (int i = 0; i < kBallCrackPieces; i++) {
        RemoveActor(&gBallCrackPieces[i]);
        AxisAngle t = kCrackTurns[i];
        Vec3 axis{t.x, t.y, t.z};
        VecNormalize(&axis);
        gBallCrackTurns[i] = {axis.x, axis.y, axis.z, t.angle};
    }
    gBallCracks = 0;
    FindBallTextures();
    InitBallPhysics(gModelScale);
    gBallKind = gBallPrevKind = kBallRubber;
    if (gBall.col) {
        ActCol* c = gBall.col;
        static const Vec3 kLumpCentres[3] = {{0.0f, 7.5f, 0.0f}, {4.0f, -2.0f, 3.0f}, {-2.0f, 0.0f, -5.5f}};
        static const float kLumpTargets[3] = {5.6f, 5.7f, 6.5f};
        for (int i = 0; i < 3; i++) {
            c->spheres[i + 1].centre = kLumpCentres[i];
            c->spheres[i + 1].radius = 4.0f;
            c->spheres[i + 1].targetRadius = kLumpTargets[i];
            gBallLumpCentres[i] = kLumpCentres[i];
        }
        // The three lump spheres are filled in but stay out of use; SetBallOverride raises the
        // count to 4 and Lumps puts it back to 1.
        c->sphereCount = 1;
    }
    if (gBall.shad) {
        gBall.shad->size = 0.85f * BallRadius();
        gBall.shad->drop = -1.0f;
    }
    gBall.lifeState = 1;
    gBallState = kBallFree;
    gBallCarrier = nullptr;
    gBallSnow = 0.0f;
    gBallOverride = 0;
    gBallUpgradeCharge = 0;
    gBallDamageFlash = 0;
    gBallLossCountdown = 0;
    gBallHolderRelease = 0;
    gBallEnemyHold = 0;
    gBallLift = gBallLiftTarget = 0.0f;
    gBallGrip = gBallGripTarget = 0.3f;
    gBallBlendCounter = 100;
    gBallCrackOffset = 0.003f;
    gBallRecall = 0;
    gBallPowerUpIcon.type = 0;
    ComputeActorRadius(&gBall);
    gBall.alpha = 100;
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    gBall.holder = nullptr;
    RegisterBallLoops();
    StopLoopSfx(&gBallHiss);
    StopLoopSfx(&gBallRolling);
    gBallRollingVolume = 0;
}

// The holder alone is not enough: DropBall leaves it set and only starts letGoTicks, so the ball
// counts as held only with that at zero and the hand in one of the listed states.
bool HandHoldingBall() {
    if (gPlayerBlock.letGoTicks != 0 || gBall.holder != &gHand) return false;
    switch (HandState()) {
        case 3: case 5: case 11: case 12: case 14: case 15: case 16: case 30: case 33: case 43: return true;
        default: return false;
    }
}

// Takes one hit. Thick snow on a snow ball takes it instead of the skin, bowling and bearing balls
// ignore it, and a crystal ball or one already at its crack limit goes to PopBall. Otherwise the
// ball gains one crack.
void DamageBall() {
    // The flash is also a grace time: a crack sets it to 60 and UpdateBallEffects takes one off
    // per run, so hits in between do nothing.
    if (gBallDamageFlash) return;
    if (gBallKind == kBallSnow && gBallSnow > 0.7f) {
        ShedSnow(1.0f, 3.0f, 1.5f);
        return;
    }
    if (gBallKind == kBallBowling || gBallKind == kBallBearing) return;
    if (gBallCracks >= gBallCrackLimit || gBallKind == kBallCrystal) {
        PopBall();
        return;
    }
    if (gBallSnow > 0.0f) ShedSnow(1.0f, 3.0f, 1.5f);
    BallSound(139, 128);
    // The count before the hit is the index of the new piece, so the first crack shows piece 0;
    // the test keeps a higher count from running past the array.
    if (gBallCracks < kBallCrackPieces) AddActor(&gBallCrackPieces[gBallCracks]);
    gBallCracks++;
    gBallDamageFlash = 60;
    if (HandHoldingBall()) SetHandState(HS_RELEASE_BALL);
    HissStart();
}

void PopBall() {
    // A second burst would start the loss countdown again and put off the lost life.
    if (gBallState == kBallPopped) return;
    if (gBallSnow > 0.0f) {
        if (gBallSnow > 0.7f) SpawnDebrisRing(&gBall, gStandardModels[kModelSnowBit], 8, 1.0f);
        EndPowerUp(11);
    }
    if (gBallKind == kBallCrystal || gBallKind == kBallBowling || gBallKind == kBallBearing) {
        ShatterBall();
        return;
    }
    gBall.flags &= ~kActHitsActors;
    gBallState = kBallPopped;
    gBall.velocity.y += 0.5f;
    BallSound(139, 128);
    HandLoopStart();
    ReleaseBall(60);
    gPlayerBlock.hintMode = 0;
    if (!gHandInvulnerable && gControlMode != 2) SetHandState(HS_BALL_LOST);
    gHand.velocity = VecScale(gHand.velocity, 0.4f);
    gBallDamageFlash = 60;
    HissStart();
}

void ShatterBall() {
    // UpdateBallEffects derives the ball's scale from this radius, so zeroing the scale alone
    // would not last; radius and target both go to zero to keep the ball gone.
    if (gBall.col) gBall.col->spheres[0].radius = gBall.col->spheres[0].targetRadius = 0.0f;
    SetBallVisible(0);
    gBall.scale = {0.0f, 0.0f, 0.0f};
    ObjectModel* bit = gStandardModels[kModelBallBit];
    if (gBallKind == kBallBowling) {
        BallSound(314, 128);
        SpawnDebrisRing(&gBall, bit, 10, 1.2f);
    } else if (gBallKind == kBallBearing) {
        BallSound(138, 150);
        SpawnDebrisRing(&gBall, bit, 8, 0.8f);
    } else {
        BallSound(138, 128);
        SpawnDebrisRing(&gBall, bit, 10, 1.0f);
    }
    ReleaseBall(30);
    gBall.flags &= ~kActHitsWorld;
    if (gBall.col) {
        for (int i = 0; i < kMaxContacts; i++) gBall.col->contactTriangle[i] = nullptr;
        gBall.col->onGround = 0;
    }
    gBallUpgradeCharge = 0;
    gBallState = kBallPopped;
    HandLoopStart();
}

// Besides blocking a new pick-up, ticks starts gBallLossCountdown, which ends in LoseLife when
// UpdateBallEffects has counted it down: 60 for a soft burst, 30 for a shattered ball. With 0 no
// countdown starts.
void ReleaseBall(uint32_t ticks) {
    gPlayerBlock.pickUpBlock = int16_t(ticks);
    gBallLossCountdown = int32_t(ticks);
    if (HandHoldingBall()) {
        gHandStateHold = 10;
        SetHandState(HS_RELEASE_BALL);
        gHand.flags &= ~kActHalfGravity;
    }
    // HandHoldingBall reads the holder, so it is cleared only after the hand has been released
    // above.
    gBall.holder = nullptr;
    if (gNmeReleaseBall) gNmeReleaseBall();
    if (gNmeReleaseHand) gNmeReleaseHand();
}

void ResetBallState(uint16_t releaseTicks) {
    gBallState = kBallFree;
    gBallCarrier = nullptr;
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    gBallCarrierOffset = {0.0f, 0.0f, 0.0f};
    // UpdateBallEffects clears the holder when this count goes from 1 to 0, so a call with 0
    // leaves the holder as it is.
    gBallHolderRelease = int16_t(releaseTicks);
    if (gBall.beh) gBall.flags |= gBall.beh->kindFlags;
}

void DropBall() {
    for (Actor* a : {&gHand, &gBall})
        if (a->shad) a->shad->targetAlpha = 255, a->shad->alphaStep = 30;
    if (gHand.col) SetHandRadius(&gHand.col->spheres[0].targetRadius, 13.0f);
    gPlayerBlock.letGoTicks = 7;
    if (gCameraFollowPoint == &gBall.position) gCameraFollowPoint = &gHand.position;
    gHand.groundDrag = gHandGroundDrag;
    // A waiting charge is lost with the ball, but a negative value is the recovery after a cast
    // and goes on counting.
    if (gBallUpgradeCharge > 0) gBallUpgradeCharge = 0;
    gBall.flags |= kActGravity;
    SetBallVisible(1);
}

// Early tests rule a landing out by state, such as a carried ball or a running teleport; the later
// ones want the hand coming down over the middle of a ball that is on the ground or in water. A
// contact noted in touchedBall stands in for the downward motion.
bool HandLandsOnBall() {
    const int16_t s = HandState();
    if (gBallSnow > 0.0f && s == HS_SLAM_DIVE) return false;
    if (gBallPlayMode && *gBallPlayMode != 0) return false;
    if (!(gBall.flags & kActHitsActors) || !gHand.col || !gBall.col) return false;
    const float r = BallRadius();
    // Falling speed lowers the bar by one tick's movement: with the ball at 0, a radius of 9 and a
    // fall of 4, a hand at height 5 or more still counts as above the ball.
    if (gHand.position.y < gBall.position.y + r + gHand.velocity.y) return false;
    if (PowerUp(kPowerUpVanish) || HandTicks() <= 1) return false;
    if ((gHand.stats && gHand.stats->teleportCountdown) || (gBall.stats && gBall.stats->teleportCountdown)) return false;
    if (gBallState == kBallCarried || gBallState == kBallSwallowed) return false;
    const bool touched = gPlayerBlock.touchedBall != 0;
    if (!(gHand.velocity.y <= 0.0f || s == HS_SLAM_LAND || touched)) return false;
    const bool inWater = gBall.stats && gBall.stats->waterState;
    if (!gBall.col->onGround && !inWater) return false;
    if (VecDistXZ(&gHand.position, &gBall.position) >= 0.8f * r) return false;
    if (touched && gBall.position.y < gHand.position.y - gHand.radius - gHand.velocity.y) return true;
    const float reach = r + gHand.radius + 5.0f + (inWater ? 3.0f : 0.0f);
    return fabsf(gHand.position.y - gBall.position.y) < reach;
}

bool BallGripPoints(Vec3* grip, Vec3* trailing) {
    const float r = BallRadius();
    // With the hand's scale and gModelScale at 0.05 this comes to r - 9: radius 12 gives 3, and
    // radius 9 gives 0, which puts the grip at the ball's centre. Below radius 4 it stays at -5.
    float z = fminf(HandScale(), 0.05f) * (fmaxf(r - 9.0f, -5.0f) / 0.0025f) * gModelScale;
    float y = 0.0f;
    if (PowerUp(kPowerUpStrength)) {
        if (r < 9.0f) y = 9.0f - r;
        z -= 2.0f;
    }
    Vec3 offset{0.0f, y, z}, turned, out;
    VecRotateAxis(&turned, &offset, -gHand.angles.x, 0);
    VecRotateY(&out, &turned, WrapAngle(gHand.angles.y + float(kPi)));
    *grip = VecAdd(gBall.position, out);
    const float mx = gBall.position.x - gBall.prevPosition.x, mz = gBall.position.z - gBall.prevPosition.z;
    const bool moved = mx != 0.0f || mz != 0.0f;
    const float moveYaw = moved ? (float)atan2((double)mx, (double)mz) : gHand.angles.y;
    VecRotateY(&out, &turned, moveYaw);
    *trailing = VecAdd(gBall.position, out);
    if (moved && AngleDiffAbs(moveYaw, gHand.angles.y) >= 1.0) return false;
    return true;
}

void SnapHandToGrip() {
    Vec3 grip, trailing;
    BallGripPoints(&grip, &trailing);
    gHand.position = grip;
}

void UpdateHandOnBall() {
    gHand.velocity.y = 0.0f;
    Vec3 grip, trailing;
    const bool ahead = BallGripPoints(&grip, &trailing);
    if ((gHand.flags & kHandCatapulted) || gPlayerBlock.catapult) {
        gHand.position = grip;
        return;
    }
    const float dot = gBall.velocity.x * (trailing.x - gHand.position.x) + gBall.velocity.z * (trailing.z - gHand.position.z);
    const bool runsAway = ahead ? dot < 0.0f : dot > 0.0f;
    const float mag = ActivePad().magnitude;
    gBallGripTarget = runsAway ? 1.0f : fminf(mag / 200.0f, 1.0f);
    gBallGrip += (gBallGripTarget - gBallGrip) * 0.25f;
    float ease = fmaxf(gBallGrip, 0.3f);
    // Any push on the pad skips the easing. With the pad at rest the target is 1 for a ball
    // running away and 0 otherwise; from 1 the grip then falls to 0.75, 0.56, 0.42 and so on, but
    // the hand still closes at least 0.3 of the gap per call.
    if (mag > 0.0f) ease = gBallGrip = gBallGripTarget = 1.0f;
    gHand.position.x += (grip.x - gHand.position.x) * ease;
    gHand.position.y += (grip.y - gHand.position.y) * ease;
    gHand.position.z += (grip.z - gHand.position.z) * ease;
    if (HandState() == HS_HOLD_BALL && gBall.col && !gBall.col->onGround && gBall.position.y > gHand.position.y &&
        gBallKind != kBallBeach)
        gHand.position.y = gBall.position.y;
}

// Adds to the ball's rotation the yaw and pitch the hand has gained since lastAngles, so a held
// ball turns along with it. Pitch goes round the hand's own side axis, which is why that axis is
// first turned by the hand's yaw.
void TurnBallWithHand() {
    const float dyaw = (float)AngleDiff(gHand.angles.y, gPlayerBlock.lastAngles.y);
    const float dpitch = (float)AngleDiff(gHand.angles.x, gPlayerBlock.lastAngles.x);
    Quat q = gBall.rotation, t, r;
    if (dyaw != 0.0f) {
        AxisAngle a{0.0f, 1.0f, 0.0f, dyaw};
        AxisAngleToQuat(&t, &a);
        QuatMultiply(&r, &q, &t);
        q = r;
    }
    if (dpitch != 0.0f) {
        Vec3 side{1.0f, 0.0f, 0.0f}, s;
        VecRotateY(&s, &side, gHand.angles.y);
        AxisAngle a{s.x, s.y, s.z, dpitch};
        AxisAngleToQuat(&t, &a);
        QuatMultiply(&r, &q, &t);
        q = r;
    }
    gBall.rotation = q;
}

namespace {

// Covers half the remaining gap per call, at most 6: from 0 toward 16.5 the lift goes 6, 11.25,
// 13.875.
void EaseLift() {
    float step = (gBallLiftTarget - gBallLift) * 0.5f;
    if (step > 6.0f) step = 6.0f;
    if (step < -6.0f) step = -6.0f;
    gBallLift += step;
}

// The hand comes onto its grip in x and z for a ball of another size than the standard.
bool EaseOntoGrip() {
    if (fabsf(BallRadius() - 9.0f) <= 0.2f) return false;
    // UpdateHandOnBall also changes the hand's height and stops its vertical speed; both are put
    // back, so only x and z move. A true result tells HoldBallOverhead to leave the ball's x and z
    // alone.
    const float y = gHand.position.y, vy = gHand.velocity.y;
    UpdateHandOnBall();
    gHand.position.y = y;
    gHand.velocity.y = vy;
    return true;
}

}  // namespace

// The hand's animation picks the lift and its target, and the lift then places the ball: exactly 0
// means held against the hand by a turned offset, any other value straight above or below it by
// that height.
void HoldBallOverhead() {
    const float b = PowerUp(kPowerUpStrength) ? 14.5f : 16.5f;
    // The part of the radius beyond the standard ball's. A radius of 12 at a gModelScale of 0.05
    // gives 3, so a full lift is 0.85 * 3 + 16.5 = 19.05.
    const float r = BallRadius() - 9.0f * gModelScale / 0.05f;
    const AnimState* an = gHand.anim;
    const int16_t anim = an ? an->current : -1;
    bool gripped = false;
    float hand = gHand.col ? gHand.col->spheres[0].targetRadius : 0.0f;
    switch (anim) {
        case 3: gBallLift -= 0.5f; break;
        case 14: {
            Vec3 side{1.0f, 0.0f, 0.0f}, s;
            VecRotateY(&s, &side, gHand.angles.y);
            gBall.spin = {s.x, s.y, s.z, -4.05f / fmaxf(gBall.radius, 0.1f)};
            EaseLift();
            break;
        }
        case 16:
        case 65:
            if (anim == 16) {
                gBall.spin.angle *= 0.8f;
                // Played forward, the lift starts anew as the animation passes frame 1285; played
                // backward, it sinks again from frame 1286 down.
                if (an->speed >= 0.0f && AnimPassedFrame(&gHand, 1285.0f)) {
                    gBallLift = 0.0f;
                    gBallLiftTarget = (b - 3.0f) + 0.9f * r;
                } else if (an->speed < 0.0f && an->frame <= 1286.0f) {
                    gBallLiftTarget = 0.0f;
                    hand = gBall.col ? gBall.col->spheres[0].targetRadius + 0.05f : hand;
                }
            } else {
                gBallLiftTarget = 0.0f;
                hand = gBall.col ? gBall.col->spheres[0].targetRadius + 0.05f : hand;
            }
            gripped = EaseOntoGrip();
            EaseLift();
            break;
        case 56:
            if (an->frame >= 413.0f) {
                if (gBallLift != gBallLiftTarget) {
                    EaseLift();
                    gBall.spin.x = 0.0f, gBall.spin.y = 1.0f, gBall.spin.z = 0.0f;
                    if (gBall.spin.angle <= 0.01f) BallSound(168, 128);
                    gBall.spin.angle = 2.0f;
                }
            } else {
                gBallLift = 0.0f;
                gBallLiftTarget = 0.85f * r + b;
            }
            break;
        case 64:
            // CastBallUpgrade sets the charge to -20, so one charge is cast once although this
            // case can run on many calls.
            if (gBallUpgradeCharge > 0) CastBallUpgrade();
            gBallLiftTarget = 0.85f * r + b;
            EaseLift();
            break;
        default: gBallLift = 0.0f; break;
    }
    if (gHand.col && hand != gHand.col->spheres[0].targetRadius) gHand.col->spheres[0].targetRadius = hand;
    if (gBallLift == 0.0f) {
        Vec3 offset{0.0f, 0.0f, r - (PowerUp(kPowerUpStrength) ? 2.0f : 0.0f)}, t, o;
        VecRotateAxis(&t, &offset, 1.0f - gHand.angles.x, 0);
        VecRotateY(&o, &t, WrapAngle(gHand.angles.y + float(kPi)));
        if (!gripped) {
            gBall.position.x = gHand.position.x - o.x;
            gBall.position.z = gHand.position.z - o.z;
        }
        gBall.position.y = gHand.position.y - o.y;
    } else {
        if (!gripped) {
            gBall.position.x = gHand.position.x;
            gBall.position.z = gHand.position.z;
        }
        gBall.position.y = gHand.position.y + gBallLift;
    }
    TurnBallWithHand();
    // Outside HS_VICTORY a spin angle set by the cases above is thrown away here.
    if (HandState() != HS_VICTORY) gBall.spin.angle = 0.0f;
}

bool CameraShouldFollowBall() {
    if (gBallPlayMode && *gBallPlayMode != 0) return false;
    const int16_t s = HandState();
    return s == HS_HOLD_BALL || s == HS_SLAP_WINDUP || s == HS_BOUNCE || s == HS_CATCH_BOUNCE;
}

float BallDribbleSpeed() {
    static const float kDribble[7] = {8.0f, 7.0f, 8.0f, 7.0f, 6.0f, 8.0f, 5.0f};
    return kDribble[gBallKind >= 0 && gBallKind < 7 ? gBallKind : 0];
}

float BallCarrySpeed() {
    if (PowerUp(kPowerUpFast)) return 14.0f;
    return gBallKind == kBallCrystal ? 8.4f : 7.0f;
}

namespace {

// The carried ball follows its carrier.
void FollowCarrier() {
    Actor* c = gBallCarrier;
    if (!c) return;
    // A release count left running would make the ball forget its holder in the middle of the
    // carry.
    gBallHolderRelease = 0;
    if (gBallCarrierSphere < 0) {
        // Type 30 works the other way round: it sits on top of the ball and takes its place from
        // it, while the ball takes over the carrier's horizontal velocity.
        if (c->type == 30) {
            c->position.x = gBall.position.x;
            c->position.z = gBall.position.z;
            gBall.velocity.x = c->velocity.x;
            gBall.velocity.z = c->velocity.z;
            c->velocity.y = gBall.velocity.y;
            c->position.y = gBall.position.y + BallRadius() + c->radius - 5.0f;
        } else {
            Vec3 o;
            VecRotateY(&o, &gBallCarrierOffset, c->angles.y);
            gBall.position.x += (c->position.x + o.x - gBall.position.x) * 0.5f;
            gBall.position.y += (c->position.y + o.y - gBall.position.y) * 0.5f;
            gBall.position.z += (c->position.z + o.z - gBall.position.z) * 0.5f;
        }
    } else if (c->col && gBallCarrierSphere < kColSpheres) {
        Vec3 o;
        VecRotateByQuat(&o, &gBallCarrierOffset, &c->rotation);
        const Vec3 s = SphereCentre(c, gBallCarrierSphere);
        gBall.position = {s.x + o.x + c->velocity.x, s.y + o.y + c->velocity.y, s.z + o.z + c->velocity.z};
    }
    if (c->type == kActorSwallower) {
        Vec3 along = gBall.velocity;
        SquashActor(&gBall, &along, -3.0f, 0.5f);
        if (VecDist(&gBall.position, &c->position) < c->radius - 4.0f) {
            // This ends the following, as UpdatePlayerLinks calls here only in the carried state.
            // The ball was moved by position until now, so its velocity is taken from the distance
            // covered since prevPosition.
            gBallState = kBallSwallowed;
            gBall.flags &= ~(kActHitsActors | kActHitsWorld);
            gBall.flags |= kActGravity;
            gBall.velocity = {gBall.position.x - gBall.prevPosition.x, gBall.position.y - gBall.prevPosition.y,
                              gBall.position.z - gBall.prevPosition.z};
        }
    } else if (c->type != 30) {
        // Only the carrier's turn since the last call is applied, so the ball keeps its own
        // rotation; gBallCarrierYaw has to be brought up to date each time.
        AxisAngle a{0.0f, 1.0f, 0.0f, (float)AngleDiff(c->angles.y, gBallCarrierYaw)};
        Quat t, r;
        AxisAngleToQuat(&t, &a);
        QuatMultiply(&r, &gBall.rotation, &t);
        gBall.rotation = r;
        gBallCarrierYaw = c->angles.y;
    }
}

// The hand carried by a creature.
void FollowRide() {
    // Ride states 3 and 4 both move the hand. In 3 control is also locked and, without a sphere,
    // the hand closes half the gap per call; in 4 it sits right on the offset.
    Actor* c = gPlayerBlock.ridden;
    const uint16_t ride = gPlayerBlock.rideState;
    if (!c || (ride != 3 && ride != 4)) return;
    if (ride == 3) {
        LockPlayerControl(2);
        gHandStateHold = 2;
        gHand.targetAngles.y = c->angles.y;
    }
    Vec3 o;
    if (gPlayerBlock.rideSphere >= 0 && c->col && gPlayerBlock.rideSphere < kColSpheres) {
        VecRotateByQuat(&o, &gPlayerBlock.rideOffset, &c->rotation);
        const Vec3 s = SphereCentre(c, gPlayerBlock.rideSphere);
        gHand.position = VecAdd(s, o);
    } else {
        VecRotateY(&o, &gPlayerBlock.rideOffset, c->angles.y);
        const float k = ride == 4 ? 1.0f : 0.5f;
        gHand.position.x += (c->position.x + o.x - gHand.position.x) * k;
        gHand.position.y += (c->position.y + o.y - gHand.position.y) * k;
        gHand.position.z += (c->position.z + o.z - gHand.position.z) * k;
    }
    gHand.velocity = c->velocity;
}

}  // namespace

void UpdatePlayerLinks() {
    if (gLevel >= 46) {
        UpdateCameraLookAt();
        return;
    }
    const int16_t s = HandState();
    Vec3 ahead{0.0f, 0.0f, 5.0f}, o;
    VecRotateY(&o, &ahead, gHand.angles.y);
    gPlayerBlock.probeA.position = {gHand.position.x + o.x, gHand.position.y, gHand.position.z + o.z};
    ahead = {0.0f, 3.0f, 18.0f};
    VecRotateY(&o, &ahead, gHand.angles.y);
    gPlayerBlock.probeB.position = VecAdd(gHand.position, o);

    if ((s == HS_LEDGE_HANG_BACK || s == HS_LEDGE_GRAB) && gHand.col) {
        // For the first 12 ticks the contacts are still being recorded; after that a change in any
        // of the four sends the hand into HS_LEDGE_DROP.
        if (HandTicks() < 12) {
            for (int i = 0; i < 4; i++) gPlayerBlock.savedContacts[i] = gHand.col->contactTriangle[i];
        } else {
            for (int i = 0; i < 4; i++)
                if (gHand.col->contactTriangle[i] != gPlayerBlock.savedContacts[i]) {
                    SetHandState(HS_LEDGE_DROP);
                    break;
                }
        }
        gHand.velocity = {0.0f, 0.0f, 0.0f};
    }

    if (s == HS_ON_BALL) {
        gHand.position.x = gBall.position.x;
        gHand.position.z = gBall.position.z;
        const float top = gBall.position.y + BallRadius() + gHand.radius + 2.0f;
        // A hand that sinks below the ball's top is put 5 under it, and a rising ball throws it
        // up: a ball speed of 5 gives the hand 6.
        if (gHand.position.y < top) {
            gHand.position.y = top - 5.0f;
            gHand.velocity.y = gBall.velocity.y > 0.0f ? 1.2f * gBall.velocity.y : 0.0f;
        }
    }

    // Carrier and ride move ball and hand first, so the links below work from this tick's
    // positions.
    if (gBallState == kBallCarried) FollowCarrier();
    FollowRide();

    switch (s) {
        case HS_HOLD_BALL:
        case HS_UNUSED_12:
        case HS_CATCH_BOUNCE: UpdateHandOnBall(); break;
        case HS_THROW_WINDUP:
        case HS_VICTORY:
            HoldBallOverhead();
            gBall.velocity = gHand.velocity;
            break;
        case HS_BOUNCE: {
            gHand.position.x = gBall.position.x;
            gHand.position.z = gBall.position.z;
            gHand.velocity.x = gBall.velocity.x;
            gHand.velocity.z = gBall.velocity.z;
            if (gBallOverride == 0 && ActivePad().magnitude < 5.0f) {
                gBall.velocity.x *= 0.7f;
                gBall.velocity.z *= 0.7f;
            }
            const float floor = gBall.position.y - 6.0f + gBall.radius;
            if (gHand.position.y < floor) {
                gHand.position.y = floor;
                if (gHand.velocity.y < 0.0f) gHand.velocity.y = 0.0f;
            }
            break;
        }
        default: break;
    }
    if (s != HS_BOUNCE) UpdateCameraLookAt();

    ActCol* c = gBall.col;
    if (c && c->onGround && !c->onGroundBefore && c->contactTriangle[0] && c->contactTriangle[0]->normal.y > 0.9f &&
        s != HS_HOLD_BALL && s != HS_BOUNCE) {
        const Vec3 n{c->contactTriangle[0]->normal.x, c->contactTriangle[0]->normal.y, c->contactTriangle[0]->normal.z};
        const float speed = VecLength(gBall.velocity);
        if (speed > 0.0f) {
            // On touching down the ball loses sideways speed by how steeply it came in: straight
            // onto the surface keeps 0.6, 45 degrees about 0.89, and flatter landings stop at 0.9.
            const float k = fminf(1.6f - fabsf(VecDot(gBall.velocity, n)) / speed, 0.9f);
            gBall.velocity.x *= k;
            gBall.velocity.z *= k;
        }
    }
}

float BallRadius(float withoutSphere) { return gBall.col ? gBall.col->spheres[0].radius : withoutSphere; }

float BallKindRadius() {
    const float r = gActBehTable[gBallKind].radius;
    // A table radius of 0 falls back to 9; the result is scaled so that a gModelScale of 0.05
    // leaves it unchanged.
    return (r > 0.0f ? r : 9.0f) * gModelScale / 0.05f;
}

void RestoreBallKindFlags() { gBall.flags = gLevel > kLevelFlyThrough2 ? 0u : gActBehTable[gBallKind].kindFlags; }

