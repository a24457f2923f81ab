// The front end's side of the level scripts: the last fly-through with the credits flown in over
// it, and what the level clock asks of the game flow (best times, a running boss exit).
#include "frontend/levelflow.h"

#include "audio/sound.h"
#include "core/drawsync.h"
#include "core/keyboard.h"
#include "core/levels.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/view.h"
#include "core/pads.h"
#include "enemies/enemies.h"
#include "enemies/flyingrobot.h"
#include "enemies/levelscripts.h"
#include "enemies/rival.h"
#include "frontend/cockpit.h"
#include "frontend/credits.h"
#include "frontend/fgobjs.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "level/cameos.h"
#include "level/level.h"
#include "level/powerups.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "render/screenpass.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/worldfx.h"

namespace {

// The row of gActBehTable that ScaleCarrierMotion multiplies. The table is global, so a changed
// row stays changed after the flight until something writes it back.
constexpr int kFlyThroughCarrierRow = 51;

// A level outside gLevelTable takes kNoProgress as its index. The unsigned compare then answers 0,
// meaning no best time, for an index at or past kBestTimeLevels, so gBestTimes is not read out of
// range.
uint16_t LevelBestTime(uint8_t level) {
    const uint32_t index = level < kLevelCount ? gLevelTable[level].progress : kNoProgress;
    return index < (uint32_t)kBestTimeLevels ? gBestTimes[index].seconds : 0;
}

bool BossExitRunning() { return gExitCountdown != 0; }

// The carrier (enemy 0) climbs when it flies low over a floor and sinks when it flies high.
Actor* CarrierKeepsHeight() {
    // The drop of the carrier's shadow serves as its height. The pushes add to the velocity on
    // each call: a drop of 10 gains 0.75, a drop of 50 loses 0.2, and from 20 to 40 nothing is
    // added. A drop of exactly -1 gets no lift, although it is below 20.
    Actor* carrier = NmeActor(0);
    if (carrier && carrier->shad) {
        const float h = carrier->shad->drop;
        if (h < 20.0f && h != -1.0f) carrier->velocity.y += 0.75f;
        if (h > 40.0f) carrier->velocity.y -= 0.2f;
    }
    return carrier;
}

// The scripts test this before asking for a state, so a transition already waiting is not
// requested again and the carrier's motion is not halved a second time.
bool Pending() { return (gTransitionFlags & kTransitionPending) != 0; }

constexpr int16_t kStateSlamLand = 19;
constexpr int16_t kStateOnBall = 20;
constexpr int32_t kBallToKind1 = 7;  // the power-up that makes the ball of kind 1

// The radius is written after ApplyPowerUp, so 15 stands whichever power-up was applied. A ball
// without collision data keeps only the power-up.
void PlainBallOfRadius15(int32_t powerUp) {
    ApplyPowerUp(powerUp, -1);
    if (gBall.col) gBall.col->spheres[0].radius = 15.0f;
}

}  // namespace

void ScaleCarrierMotion(float factor) {
    ActBeh& row = gActBehTable[kFlyThroughCarrierRow];
    row.accel *= factor;
    row.runSpeed *= factor;
}

// The camera is given the address of the carrier's position, not a copy, so it is set again on
// each call from the actor that is enemy 0 now.
void UpdateFlyThru() {
    if (Actor* carrier = NmeActor(0)) gCameraFollowPoint = &carrier->position;
    CarrierKeepsHeight();
    if (!gControllerConnected || Pending()) return;
    const int8_t pad = gActivePad >= 0 && gActivePad < kPads ? gActivePad : 0;
    const bool pressed = (AnyButtonPressed(pad) || AnyKeyDown()) && gFade2Level == 0 && gFadeLevel == 0;
    // A press counts only with both fades at 0. Frame 2345 ends the flight without a press and
    // does not wait for the fades.
    if (pressed || gFrameCount == 2345) {
        PlaySfx(59, 100, 128, 190);
        ScaleCarrierMotion(0.5f);
        RequestState(TR_TO_MENU, 1, 1);
    }
}

// Runs on two clocks. The hand's state drives the landing: at tick 8 of the slam the ball is put
// under the hand and the state changes, and 10 ticks into that state the ball is made plain. The
// level's frame count drives the rest. Without hand stats the state is -1, which matches neither
// step.
void UpdatePresentLevel() {
    gCameraAimEasing = 0;
    const int16_t state = gHand.stats ? gHand.stats->handState : -1;
    if (state == kStateSlamLand && gPlayerBlock.ticksInState == 8) {
        gBall.position = {gHand.position.x, gHand.position.y - 0.5f, gHand.position.z};
        gBallAway = 0;
        gBall.flags |= 0x1u | 0x8u | 0x10u;
        SetHandState(kStateOnBall);
        EffectRingOfKind(&gHand.position, 6, 19);
        EffectRingOfKind(&gBall.position, 8, 21);
    } else if (state == kStateOnBall && gPlayerBlock.ticksInState == 10) {
        PlainBallOfRadius15(-1);
    }
    if (gFrameCount == 199) VecCopyXZ(&gHand.position, &gCameraEye.position);
    if (gFrameCount == 100) PlainBallOfRadius15(kBallToKind1);
}

void FlyThru2Script() {
    CarrierKeepsHeight();
    // The fly-in holds on its last pair: the credits are over when it has come up.
    const bool creditsOver = gFlyCreditRow >= kCreditRows || IsCreditEnd(&gCredits[gFlyCreditRow + 1]);
    const int8_t pad = gActivePad >= 0 && gActivePad < kPads ? gActivePad : 0;
    // Skipping needs a connected pad, no waiting transition and both fades at 0. The end of the
    // credits needs only that no transition waits.
    const bool skipped = gControllerConnected && !Pending() && gFade2Level == 0 &&
                         gFadeLevel == 0 &&
                         (AnyButtonPressed(pad) || (gPadInput[pad].buttons & (kPadA | kPadB)) != 0);
    if ((creditsOver || skipped) && !Pending()) {
        ScaleCarrierMotion(0.5f);
        RequestState(TR_TO_MENU, 1, 1);
    }
    if (gFrameCount >= 21) UpdateFlyInCredits();
}

// Drawing stops before the world is torn down. The carrier's motion is doubled here, and
// FlyThru2Script halves it again when it leaves for the menu.
void setflythr2() {
    StopDrawing("setflythr2");
    gTransitionFlags = 0;
    gTotalFrames = 0;
    gFrameCount = 0;
    ResetWorld();
    ScaleCarrierMotion(2.0f);
    stnewlevel(kLevelFlyThrough2);
    StartFlyInCredits();
    StartFadeIn();
    gFlyThrough = 1;
}

void InstallLevelFlowHooks() {
    gLevelBestTimeHook = LevelBestTime;
    gBossExitRunningHook = BossExitRunning;
    gAddForegroundHook = MenuAddFGObj;
    gRivalBladesHook = [](Actor* blades, bool on) {
        if (on) InitPowerUpActor(blades, 0, 0.2f);
    };
    // The cameo list is circular with its head as sentinel, so a first entry equal to the head
    // means an empty list. On a false return the two outputs are left unwritten, and the caller
    // must not read them.
    gFirstCameoStepHook = [](int32_t step, bool* active, bool* done) {
        Cameo* first = gCameoList.head.next;
        if (!first || first == &gCameoList.head || step < 0 || step >= first->stepCount || !first->steps[step]) return false;
        *active = first->steps[step]->age != 0;
        *done = first->steps[step]->finished != 0;
        return true;
    };
    // Only records the exit and its code; the transition itself is not made here.
    gLevelExitHook = [](Platform* exit, int code) {
        gExitPlatform = exit;
        gPendingTransition = (int8_t)code;
    };
    gUpperLevelRoutines[kLevelSpaceBoss2] = RobotCockpitScript;
    gUpperLevelRoutines[kLevelPresent] = UpdatePresentLevel;
    gUpperLevelRoutines[kLevelFlyThrough] = UpdateFlyThru;
    gUpperLevelRoutines[kLevelFlyThrough2] = FlyThru2Script;
}
