// The bonus levels' rules: the river of logs and floating blocks, the cannon gallery, the two
// ball runs, the ride between the space bosses; and the switch of control to the ball and back.
#include "enemies/bonusrules.h"

#include <cmath>

#include "audio/sound.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Each rule function is meant to run once per tick of its level, finds its platforms by tag number
// and steers them, the hand and the camera directly. The river and the gallery build or reset
// their state when gFrameCount is 0, so they must be called on that frame. State that lasts
// between ticks sits in these globals. A level ends through RequestLevelState, which passes a
// transition code to the front end. The ball levels call FocusBall on each tick, which keeps
// control with the ball.
int32_t gCarnivalTargets = 0;
int32_t gCarnivalShots = 0;
int32_t gCarnivalEndCountdown = 0;
int32_t gCarnivalFireDelay = 0;
float gCannonJitter = 0.0f;
Vec3 gGalleryEyeOffset = {0.0f, 40.0f, -60.0f};
Vec3 gCannonRecoil = {0.0f, 0.0f, 0.0f};
Vec3 gCannonRest = {0.0f, 0.0f, 0.0f};
int32_t gDrownTicks = 0;
int32_t gBetweenBossesTicks = 0;

namespace {

constexpr float kPiF = (float)kPi;
constexpr int16_t kSeatedState = 41;  // the hand's state field while a script holds it in a seat
constexpr uint32_t kEyeFollows = 0x10;
// The camera keeps the velocity it is handed: a still one that outlives the call.
const Vec3 kStill = {0.0f, 0.0f, 0.0f};

// With no hook installed the request is dropped, so callers need no test of their own.
void RequestLevelState(int code, int freeze, int completed) {
    if (gRequestStateHook) gRequestStateHook(code, freeze, completed);
}

bool TransitionPending() { return (gTransitionFlags & kTransitionPending) != 0; }

// A hand without stats cannot be marked, and Seated then goes on answering false.
void SetSeated() {
    if (gHand.stats) gHand.stats->handState = kSeatedState;
}
bool Seated() { return gHand.stats && gHand.stats->handState == kSeatedState; }

// While the ball waits to be taken again after a loss, the camera holds still where it is.
void HoldCameraWhileRegrabbing() {
    // A new flight starts only when no wanted eye is set and no flight frames are left, so a
    // camera move under way is not cut short.
    if (gPlayerBlock.pickUpBlock != 0 && !gCameraWantedEyeOn && gCameraFlyFrames == 0) {
        SetCameraFlyTo(gCameraEye.position.x, gCameraEye.position.y, gCameraEye.position.z, &gCameraLookAt.position,
                       &kStill, 60, 0);
    }
}

// ---- the river of logs and floating blocks ----

constexpr float kLogDrag = 0.9f;
constexpr float kCarrierDrag = 0.9f;

// Tag 1 platforms become logs with push data; tag 2 blocks are hung on a carrier without a model
// that does the travelling. Failed allocations go on with the loop instead of returning, so
// StartDrawing is reached on every path.
void SetUpRiver() {
    StopDrawing("atbonus");
    gDrownTicks = 0;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p)) {
        // Carriers are added to the platform list while it is being walked. If the walk meets one,
        // its tag 3 makes this test pass over it.
        if (p->tag != 1 && p->tag != 2) continue;
        p->flags &= ~kPlatStatic;
        // A copy, because the block's own position is set to zero below while the carrier still
        // needs the original place.
        const Vec3 at = p->actor.position;
        if (p->tag == 1) {
            auto* push = static_cast<Plat_Push*>(Jalloc((int32_t)sizeof(Plat_Push), 1, "Plat_Push"));
            if (push) {
                push->axes[1] = 1;
                p->push = push;
            }
            SetPlatformPosition(p, &at, 0);
            p->pathSpeed = 1000.0f;
            continue;
        }
        auto* carrier = static_cast<Platform*>(Jalloc((int32_t)sizeof(Platform), 1, "Plat"));
        if (!carrier) {
            // The block is left without a parent and keeps tag 2, which AtlantisBonusRules does
            // not move.
            DebugPrintf("atbonus: no room for the carrier of platform %d\n", PlatformNumber(p));
            continue;
        }
        carrier->flags = kPlatNoModel;
        carrier->actor.type = kActorPlatform;
        carrier->actor.groundDrag = 1.0f;
        carrier->actor.scale = {1.0f, 1.0f, 1.0f};
        carrier->actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        AddPlatform(carrier);
        carrier->tag = 3;
        carrier->pathSpeed = 1000.0f;
        // The path reaches from z = 600 to -4900, wider than the stretch from 200 to -4500 in
        // which AtlantisBonusRules keeps the carrier, so the carrier is put back before it comes
        // to the far end.
        AddPathPoint(carrier, at.x, 600.0f, at.z, 0);
        AddPathPoint(carrier, at.x, -4900.0f, at.z, 0);
        if (carrier->path) carrier->path->acceleration = 0.001f;
        p->parent = carrier;
        // From here the block's points are offsets from its carrier: level with it, then 30 lower.
        // The -100 at the first point is under the -99 limit that AtlantisBonusRules tests when
        // the hand stands on the block.
        AddPathPoint(p, 0.0f, 0.0f, 0.0f, -100);
        AddPathPoint(p, 0.0f, -30.0f, 0.0f, 65);
        SetPlatformPosition(carrier, &at, 0);
        const Vec3 zero = {0.0f, 0.0f, 0.0f};
        SetPlatformPosition(p, &zero, 0);
        // Clearing the tag leaves the block known through its parent's tag 3 alone.
        p->tag = 0;
        if (p->path) p->path->acceleration = 0.015f;
        p->pathSpeed = 3.0f;
    }
    StartDrawing("atbonus");
}

}  // namespace

// Meant to be repeated each tick. The hand is hidden and the hold on the ball renewed whenever it
// is lost, but the camera is redirected only on the step from mode 1 to mode 2. Mode 0 and a
// locked player keep their mode.
void FocusBall() {
    gHand.scale = {0.0f, 0.0f, 0.0f};
    gHand.alpha = 0;
    if (gControlMode == 1 && gPlayerControlLock == 0) {
        gCameraFollowPoint = &gBall.position;
        gCamera.followVelocity = &gBall.velocity;
        gControlMode = 2;
    }
    if (gBall.holder != &gHand) SetHandState(HS_HOLD_BALL);
}

// Unlike FocusBall, this redirects the camera on each call, whatever the mode was.
void FocusHand() {
    gHand.scale = {0.05f, 0.05f, 0.05f};
    gHand.alpha = 100;  // opaque
    gCameraFollowPoint = &gHand.position;
    gCamera.followVelocity = &gHand.velocity;
    // The test must come before the mode is overwritten, since mode 0 is what shows that the
    // camera look has to be left.
    if (gControlMode == 0) LeaveCameraLook();
    gControlMode = 1;
}

void AtlantisBonusRules() {
    if (gHand.stats && gHand.stats->waterState == 3 && !TransitionPending()) {
        // The count is not cleared when the hand leaves the water, so separate spells under water
        // add up. The request goes out on the 21st such tick and repeats until a transition is
        // pending.
        if (++gDrownTicks > 20) RequestLevelState(TR_LIFE_LOST, 0, 0);
    }
    gCameraEye.position.z = fminf(100.0f, fmaxf(-3700.0f, gCameraEye.position.z));
    const float lookZ = gCameraLookAt.position.z;
    const float kept = fminf(0.0f, fmaxf(-3865.0f, lookZ));
    // Only a look point that really crossed a limit is stopped and held. At z = -3900 it is moved
    // to -3865, its speed is cleared and the hold lasts 2; at -3000 nothing is touched.
    if (kept != lookZ) {
        gCameraLookAt.position.z = kept;
        gCamera.lookAtSpeed = 0.0f;
        gCamera.lookAtHold = 2;
    }
    if (gHand.position.z > 100.0f || gHand.position.z < -4100.0f) RequestLevelState(TR_LIFE_LOST, 0, 0);
    // A power-up of the fourth kind keeps the frog spell from wearing off.
    if (gPlayerStats.powerUpTimers[3] != 0) gPlayerStats.powerUpTimers[2]++;
    gCameraAimEasing = 0;
    // The downward velocity test spares a jump that is just leaving the ground, which keeps its
    // full sideways speed.
    if (gHand.col && gHand.col->onGround && gHand.velocity.y < 0.0f) {
        gHand.velocity.x *= 0.6f;
        gHand.velocity.z *= 0.6f;
    }
    // Must come before the loops below, which look for the tags, parents and paths made here.
    if (gFrameCount == 0) SetUpRiver();

    if (gHand.col && gHand.col->platformNow) {
        Platform* under = gHand.col->platformNow;
        // A wait below -99 marks a block at rest. Setting 25 starts its countdown, and since 25
        // fails this test, standing on the block does not start it again.
        if (under->parent && under->parent->tag == 3 && under->path && under->path->wait < -99) under->path->wait = 25;
    }
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p)) {
        if (p->tag == 1) {
            // Dividing by the drag cancels it: 1.11 times 0.9 gives a steady 1 unit per tick.
            p->actor.velocity.z = 1.0f / kLogDrag;
            // A log past 200 goes back to -4500, so a fixed set of logs makes an endless stream.
            if (p->actor.position.z > 200.0f) p->actor.position.z = -4500.0f;
            if (p->push) p->push->factor = 10.0f;
            p->actor.groundDrag = kLogDrag;
        } else if (p->tag == 3) {
            if (p->path) {
                // Both path points take the carrier's present height, so following the path does
                // not pull it up or down.
                for (int i = 0; i < 2 && i < p->path->count; i++)
                    if (p->path->points[i]) p->path->points[i]->position.y = p->actor.position.y;
            }
            // Carriers run against the logs: -2.22 times 0.9 is -2 units per tick.
            p->actor.velocity.z = -2.0f / kCarrierDrag;
            if (p->actor.position.z < -4500.0f) p->actor.position.z = 200.0f;
            p->actor.groundDrag = kCarrierDrag;
        }
    }
}

void CarnivalGalleryRules() {
    Platform* cannon = FindPlatform(1);
    Plat_Spin* aim = cannon ? cannon->spin : nullptr;
    if (gFrameCount == 0) {
        gCarnivalTargets = gCarnivalShots = gCarnivalEndCountdown = gCarnivalFireDelay = 0;
        gCameraEye.flags &= ~kEyeFollows;
        if (aim) aim->angles.x = 5.9f;
        else DebugPrintf("gallery: no cannon with a spin (tag 1)\n");
        gHand.holder = &gBall;
        PlayAnim(&gHand, 15, 0, 0, 1.0f);
        gGalleryEyeOffset = {0.0f, 40.0f, -60.0f};
        gCannonJitter = 0.0f;
        gCannonRecoil = {0.0f, 0.0f, 0.0f};
        if (cannon) gCannonRest = cannon->actor.position;
    }
    gHand.velocity = {0.0f, 0.0f, 0.0f};

    int32_t down = 0;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p)) {
        const int16_t t = p->tag;
        // Three rows of ten tags make up the 30 targets of kCarnivalTargetCount.
        if (!((t >= 70 && t <= 79) || (t >= 90 && t <= 99) || (t >= 110 && t <= 119)) || !p->path) continue;
        // A target counts as down when its path has stopped with flag 1, or when it rests at path
        // point 1 without speed.
        if (p->pathStopFlags == 1 || (p->path->current == 1 && p->actor.speed == 0.0f)) down++;
    }
    // The shown count moves by one per tick toward the real one, so three targets felled together
    // appear over three ticks. The end test below uses the shown count.
    if (gCarnivalTargets < down) gCarnivalTargets++;
    else if (gCarnivalTargets > down) gCarnivalTargets--;

    if (gCarnivalTargets == kCarnivalTargetCount) {
        // The tick that reaches 30 sets 60, and the request follows 60 ticks later. If a target
        // stands up again the countdown is cleared. The code is that of a lost life, but its last
        // argument marks the level as completed.
        if (gCarnivalEndCountdown == 0) gCarnivalEndCountdown = 60;
        else if (--gCarnivalEndCountdown == 0) RequestLevelState(TR_LIFE_LOST, 1, 1);
    } else {
        gCarnivalEndCountdown = 0;
    }
    if (gCameoRunning) {
        gCamera.lookAtSpeed = 0.0f;
        gCamera.lookAtHold = 5;
    }
    gHand.flags = 0;
    SetSeated();
    // Everything after this needs both the cannon and its spin; the target count and the seat
    // above do not.
    if (!cannon || !aim) return;
    cannon->actor.flags |= kPlatActorTilt;
    // Saved before the stick is read, because the shake below depends on whether the aim changed
    // this tick.
    aim->prevAngles = aim->angles;

    const Pad& pad = ActivePad();
    if (!gCameoRunning) {
        aim->angles.y = WrapAngle(aim->angles.y - (float)pad.stickX / 2000.0f);
        // The pitch stays between 5.498 (7 pi / 4) and just under 2 pi, so it does not cross the
        // wrap to 0, where the clamp would throw it to the other limit. The starting 5.9 lies
        // inside.
        aim->angles.x = fminf(6.2822f, fmaxf(7.0f * kPiF / 4.0f, aim->angles.x + (float)pad.stickY / 2000.0f));
    }
    const bool turned = aim->angles.x != aim->prevAngles.x || aim->angles.y != aim->prevAngles.y;
    // While the aim turns, the shake is drawn anew, a draw of 8 giving 0.4; once it stops, the
    // shake halves each tick: 0.4, 0.2, 0.1.
    gCannonJitter = turned ? (float)(Random(9) - 4) / 10.0f : gCannonJitter / 2.0f;

    const int16_t wheelTags[2] = {2, 3};
    const Vec3 wheelAt[2] = {{-12.0f, -5.0f, -2.0f}, {12.0f, -5.0f, -2.0f}};
    for (int i = 0; i < 2; i++) {
        Platform* wheel = FindPlatform(wheelTags[i]);
        if (!wheel) continue;
        if (wheel->spin) wheel->spin->angles.y = aim->angles.y;
        Vec3 off;
        // Turning the offsets by the yaw alone keeps the wheels at the cannon's sides and level,
        // whatever its pitch.
        VecRotateY(&off, &wheelAt[i], aim->angles.y);
        wheel->actor.position = {cannon->actor.position.x + off.x, cannon->actor.position.y + off.y,
                                 cannon->actor.position.z + off.z};
    }

    // Called twice: first so that the camera and the shot start from the new aim, then again at
    // the end, after recoil and shake have moved the cannon, so the hand does not lag behind.
    auto seatHand = [&] {
        const float angles[3] = {aim->angles.x, aim->angles.y, aim->angles.z};
        EulerToQuat(&cannon->actor.rotation, angles);
        gHand.rotation = cannon->actor.rotation;
        const Vec3 up = {0.0f, 13.0f, 0.0f};
        Vec3 off;
        VecRotateByQuat(&off, &up, &cannon->actor.rotation);
        gHand.position = {cannon->actor.position.x + off.x, cannon->actor.position.y + off.y,
                          cannon->actor.position.z + off.z};
    };
    seatHand();

    if (!gCameoRunning) {
        const Vec3 ahead = {0.0f, 0.0f, 40.0f};
        Vec3 aimOff, eyeOff;
        VecRotateByQuat(&aimOff, &ahead, &gHand.rotation);
        VecRotateByQuat(&eyeOff, &gGalleryEyeOffset, &gHand.rotation);
        // Static because the camera is handed its address, and a local would be gone after the
        // return.
        static Vec3 aimPoint;
        aimPoint = VecAdd(gHand.position, aimOff);
        const Vec3 wanted = VecAdd(gHand.position, eyeOff);
        Vec3 eye;
        // One tenth of the way per tick: an eye 10 units off is sent to a point 9 units off.
        VecBlend(&eye, &gCameraEye.position, 0.9f, &wanted, 0.1f);
        SetCameraFlyTo(eye.x, eye.y, eye.z, &aimPoint, &kStill, 10, 0);
    }

    if (gCarnivalFireDelay > 0) gCarnivalFireDelay--;
    // The recoil and the shake play about the cannon's place in the level, never drift from it.
    gCannonRecoil = VecScale(gCannonRecoil, 0.8f);
    if (gProjectileCount < kGalleryShotsInFlight && gCarnivalFireDelay == 0 && pad.pressed[kButA]) {
        const Vec3 back = {0.0f, 0.0f, -4.0f};
        Vec3 recoil;
        VecRotateByQuat(&recoil, &back, &cannon->actor.rotation);
        // Added after this tick's fading, so a kick shows in full at first: 4 units back, then
        // 3.2, then 2.56.
        gCannonRecoil = VecAdd(gCannonRecoil, recoil);
        gCarnivalShots++;
        gCarnivalFireDelay = 5;
        // Recoil, shot count and delay have already been applied, so they hold even when no
        // projectile is returned.
        if (Projectile* k = FireProjectiles(&gHand, 22, 0)) {
            Actor* shot = &k->body;
            const int32_t r = Random(15);
            // Draws 0, 1 and 2 turn the shot into a toy and pick its model, its sound and row 28,
            // 29 or 30 of the behaviour table.
            if (r <= 2) {
                const int32_t type = 28 + r;
                static const char* const kToys[3] = {"bugle.ndo", "dennis.ndo", "chuck.ndo"};
                static const int16_t kToySamples[3] = {25, 19, 21};
                FindObject(&shot->model, NameHash(kToys[r]), kToys[r], 0);
                shot->radius = gActBehTable[type].radius;
                // The collision sphere has to follow the new radius, or the toy would hit at the
                // old shot's size.
                if (shot->col) shot->col->spheres[0].radius = shot->radius;
                if (type == 28) shot->spin.angle = 0.6f;
                PlaySfxAt(kToySamples[r], &shot->position, 80, (int16_t)(Random(24) + 116));
            }
            PlaySfxAt(27, &shot->position, 80, (int16_t)(Random(24) + 116));
            EffectSpawn(15, &shot->position, nullptr, nullptr, nullptr);
            const float a = (float)(Random(62) / 10);
            // Five puffs, 72 degrees apart, form a ring across the barrel. The same vector serves
            // as offset and velocity, so they spread outward.
            for (int i = 0; i < 5; i++) {
                const Vec3 up = {0.0f, 8.0f, 0.0f};
                Vec3 v1, v;
                VecRotateAxis(&v1, &up, 2.0f * kPiF * (float)i / 5.0f + a, 2);
                VecRotateByQuat(&v, &v1, &gHand.rotation);
                const Vec3 at = VecAdd(shot->position, v);
                if (Effect* e = EffectSpawn(16, &at, &v, nullptr, nullptr)) e->actor.groundDrag = 0.6f;
            }
            for (int i = 0; i < 10; i++) {
                const Vec3 v = {shot->velocity.x + (float)(Random(15) - 7), shot->velocity.y + (float)(Random(15) - 7),
                                shot->velocity.z + (float)(Random(15) - 7)};
                if (Effect* e = EffectSpawn(i < 5 ? 16 : 19, &shot->position, &v, nullptr, nullptr)) {
                    e->actor.groundDrag = 0.6f;
                    if (i >= 5) e->actor.flags &= ~kEffectStill;
                }
            }
        }
    }
    // The wheels speed up until tick 750, where s reaches its cap of 0.025. Platform 60 then turns
    // at 0.02875, up from 0.015.
    const float s = fminf((float)gFrameCount / 30000.0f, 0.025f);
    if (Platform* w = FindPlatform(60); w && w->spin) w->spin->speed = s * 0.55f + 0.015f;
    if (Platform* w = FindPlatform(157); w && w->spin) w->spin->speed = -(s + 0.015f) * 0.66f;
    if (Platform* w = FindPlatform(129); w && w->spin) w->spin->speed = (s + 0.015f) * 0.7f;
    cannon->actor.position = {gCannonRest.x + gCannonRecoil.x, gCannonRest.y + gCannonRecoil.y + gCannonJitter,
                              gCannonRest.z + gCannonRecoil.z};
    seatHand();
}

void PrehistBonusRules() {
    HoldCameraWhileRegrabbing();
    if (gPlayerBlock.pickUpBlock != 0) gCameraEye.position.z += 5.8f;
    FocusBall();
    // Passing z = 3750 is the finish: the lost-life code goes out with completed set, as in the
    // gallery.
    if (gBall.position.z > 3750.0f) RequestLevelState(TR_LIFE_LOST, 1, 1);
}

void FearBonusRules() {
    gCameraAimEasing = 0;
    FocusBall();
    HoldCameraWhileRegrabbing();
}

void BetweenBossesScript() {
    Platform* cannon = FindPlatform(4);
    if (gFrameCount < 130) gCameraLookAt.position = {-8.1f, 22.7f, 268.0f};
    // Sets the eye straight to its wanted place on the first tick, without easing.
    if (gFrameCount == 1) gCameraEye.position = gCameraWantedEye;
    gCameraEye.flags &= ~kEyeFollows;
    if (!cannon) return;
    Actor* c = &cannon->actor;
    if (!Seated()) {
        // Squared distance, so the hand is seated within 30 units of the cannon.
        if (VecDistSq(&gHand.position, &c->position) < 900.0f) {
            gHand.velocity = {0.0f, 0.0f, 0.0f};
            gBetweenBossesTicks = 0;
            SetSeated();
            PlayAnim(&gHand, 62, 0, 0, 1.0f);
            gHand.flags &= ~(0x1u | 0x10u);
        }
    } else {
        gBetweenBossesTicks++;
        // Closes a quarter of the gap to -100 per tick: from 100 to 50, then to 12.5. This also
        // draws the cannon back after the kicks of 17 below.
        if (c->position.z > -100.0f) c->position.z -= (c->position.z + 100.0f) / 4.0f;
        if (gBetweenBossesTicks == 30 || gBetweenBossesTicks == 60) {
            Projectile* k = FireProjectiles(&gHand, 25, 0);
            c->position.z += 17.0f;
            // The rider is thrown one way by the first shot and the opposite way by the second.
            // This and the kick do not depend on a projectile being returned.
            if (Actor* rider = NmeActor(1)) rider->velocity.x += gBetweenBossesTicks == 30 ? 15.0f : -15.0f;
            if (k) {
                k->body.position.z -= 50.0f;
                k->body.velocity.y += 5.0f;
            }
        }
        if (gBetweenBossesTicks == 70) {
            // The rider's script goes on to its getaway.
            if (gNmeCount > 1) NMESetInstruction(&gNmeArray[1], 4, 1);
            if (Actor* rider = NmeActor(1)) {
                gCameraFollowPoint = &rider->position;
                gCamera.followVelocity = &rider->velocity;
            }
            // The wanted eye is stored before it is switched on just below, so the camera stays
            // where it was at tick 70.
            gCameraWantedEye = gCameraEye.position;
        }
        if (gBetweenBossesTicks >= 70) gCameraWantedEyeOn = 1;
        gHand.targetAngles.y = kPiF;
        const Vec3 seat = {c->position.x, c->position.y + 17.0f, c->position.z + 4.0f};
        // For the first 29 seated ticks the hand glides to the seat, closing 30 percent of the gap
        // each time, so about 3 percent is left after ten. Later only z is tied to the seat, and
        // the hand rides along with the recoil.
        if (gBetweenBossesTicks < 30) {
            gHand.position.x += (seat.x - gHand.position.x) * 0.3f;
            gHand.position.y += (seat.y - gHand.position.y) * 0.3f;
            gHand.position.z += (seat.z - gHand.position.z) * 0.3f;
        } else {
            gHand.position.z = seat.z;
        }
    }
    if (Platform* follower = FindPlatform(5)) follower->actor.position.z = c->position.z;
}
