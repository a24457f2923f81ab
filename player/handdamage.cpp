// The hand's energy and lives: hurts, knock-outs and lost lives; the control lock, the halt,
// and jumping off a creature or the ball.
#include "audio/sound.h"
#include "core/levels.h"
#include "core/maths.h"
#include "core/transitions.h"
#include "core/vecops.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "world/anim.h"
#include "world/gems.h"
#include "world/platforms.h"

namespace {

void EndBlades() {
    EndPowerUp(kPowBlades);
}

float SpeedCap() { return gHand.beh ? gHand.beh->speedCap : 14.0f; }

void ClearZPress() { HandPad()->pressed[kButZ] = 0; }

}  // namespace

HandHooks gHandHooks = {};

// This call can lengthen the lock but not shorten it: with 60 ticks left, a request for 20 changes
// nothing. Zero and negative requests are refused before the cast, where -1 would become a huge
// unsigned count.
void LockPlayerControl(int16_t ticks) {
    if (gGameState != GS_PLAY && gGameState != GS_PLAY_SKIPPABLE) return;
    if (ticks > 0 && gPlayerControlLock < (uint32_t)ticks) gPlayerControlLock = (uint32_t)ticks;
}

void HaltHand(int16_t ticks) {
    PlayerBlock& pb = gPlayerBlock;
    pb.rideState = 0;
    pb.ridden = nullptr;
    // Zeroed before the state change because entering the jump writes velocity.y itself, so the
    // hand stops sideways but still gets its hop.
    gHand.velocity = {0.0f, 0.0f, 0.0f};
    pb.rideOffset = {0.0f, 0.0f, 0.0f};
    SetHandState(HS_JUMP);
    LockPlayerControl(20);
    pb.haltTicks = ticks;
    if (gCameraFlyFrames == 0) CameraFollowsHand();
}

void ResetHandToIdle() {
    SetHandState(HS_IDLE);
    // In the air just the state number becomes a jump; going through SetHandState would also give
    // the jump's upward speed, sound and animation.
    if (!OnGround()) WriteHandState(HS_JUMP);
}

void JumpBackOffBall() {
    // Runs while the ball state is still current, so EnterJump finds it as the previous state and
    // drops the ball. The raw write after it skips EnterReleaseBall and its own push. A plain
    // full-size jump speed of 7 is then halved to 3.5.
    SetHandState(HS_JUMP);
    WriteHandState(HS_RELEASE_BALL);
    gHand.velocity.y *= 0.5f;
    AccelerateActor(&gHand, -10.0f, SpeedCap());
    ClearZPress();
}

void JumpOffRide() {
    PlayerBlock& pb = gPlayerBlock;
    // The creature is told first, while the pointer to it is still set.
    if (pb.ridden && gHandHooks.creatureResumes) gHandHooks.creatureResumes(pb.ridden);
    pb.letGoTicks = 5;
    pb.ridden = nullptr;
    pb.rideState = 0;
    SetHandState(HS_JUMP);
    WriteHandState(HS_RELEASE_BALL);
    gHand.velocity.y *= 0.5f;
    AccelerateActor(&gHand, -10.0f, SpeedCap());
    ClearZPress();
    CameraFollowsHand();
    gHand.velocity.y = 5.0f;
    gHand.flags |= 0x100u;
}

void KnockOutHand(int16_t kind) {
    PlayerBlock& pb = gPlayerBlock;
    gPlayerStats.energy = 0;
    EndBlades();
    if (pb.ridden && gHandHooks.releaseHand) gHandHooks.releaseHand();
    if (gControlMode == 0) LeaveCameraLook();
    gHand.flags &= ~kActHitsActors;
    gHand.flags |= kActGravity | kActHitsWorld;
    WriteHandState(HS_HURT);
    // Power-ups with more than 40 ticks left are cut to 40; shorter ones run on as they are.
    for (int32_t& t : gPlayerStats.powerUpTimers)
        if (t > 40) t = 40;
    // The steps above are repeated on each call, but a hand already dying stops here, so its
    // 80-tick count isn't started again.
    if (pb.dyingTicks != 0) return;
    if (gLevel == kLevelSpaceBoss2) {
        LoseLife();
        return;
    }
    SetHandState(HS_HURT);
    SetHandTargetRadius(13.0f);
    LockPlayerControl(60);
    const int16_t groan = (int16_t)(273 + Random(3));
    if (kind == 2) {
        if (gHand.col && gHand.col->contactFlags == 0) {
            if (!pb.fallSound.buffer) StartLoopSfx(&pb.fallSound, 160, 100, &gHand.position, 128);
            PlayAnim(&gHand, 5, 1, 0, 0.0f);
            WriteHandState(HS_JUMP);
            pb.airJumpUsed = 1;
            pb.gait = -1;
            gCameraFallFlag = 1;
        } else {
            StopLoopSfx(&pb.fallSound);
            HandSample(groan, 100, 128);
            if (!pb.changedForm) PlayAnim(&gHand, 38, 0, 0, 0.5f);
        }
    } else if (kind == 3) {
        HandSample(groan, 100, 128);
        PlayAnim(&gHand, 20, 0, 0, 0.0f);
        gHand.flags &= ~0x100u;
    } else {
        HandSample(groan, 100, 128);
        PlayAnim(&gHand, 40, 0, 0, 0.6f);
    }
    pb.dyingTicks = 80;
    if (gBallLossTimer != 0) gBallLossTimer = 81;
    gHandStateHold = 80;
}

void HurtHand(int16_t kind, int16_t damage) {
    PlayerBlock& pb = gPlayerBlock;
    EndBlades();
    // The blades end even when the hit is then ignored: in control mode 2, while dying, or while
    // still blinking from the last hit.
    if (gControlMode == 2 || pb.dyingTicks != 0 || gPlayerStats.blinkTicks != 0) return;
    if (pb.changedForm) {
        RevertHandForm();
        KnockOutHand(kind);
        // One hit ends the changed form. KnockOutHand sets 80 ticks, so the cut to 1 must come
        // after it.
        pb.dyingTicks = 1;
        gBallLossTimer = 0;
        return;
    }
    SetHandTargetRadius(13.0f);
    gHand.groundDrag = gHandGroundDrag;
    if (damage < 0) {
        gPlayerStats.energy = 0;
    } else if (!(gCheatMask & 1u << 6)) {
        // Zero damage counts as 1 and the result stops at 0: from energy 3, damage 0 leaves 2 and
        // damage 5 leaves 0. Negative damage empties the energy even with the cheat bit set.
        gPlayerStats.energy -= damage == 0 ? 1 : damage;
        if (gPlayerStats.energy < 0) gPlayerStats.energy = 0;
    }
    LockPlayerControl(20);
    if (HandHoldingBall()) {
        SetHandState(HS_RELEASE_BALL);
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        gHand.flags |= kActHitsActors | kActHitsWorld;
    }
    // Read only now, because letting go of the ball above may have changed the state.
    const int16_t s = HandState();
    if (s == HS_RIDE || s == HS_GRAB_CREATURE) JumpOffRide();
    else if (s == HS_ON_BALL) JumpBackOffBall();
    if (gPlayerStats.energy < 1) {
        if (gLevel == kLevelSpaceBoss2) gPlayerStats.blinkTicks = 5;
        KnockOutHand(kind);
        return;
    }
    if (gHandHooks.energyPop) gHandHooks.energyPop();
    HandSample((int16_t)(261 + Random(4)), 140, 128);
    if (gLevel == kLevelSpaceBoss2) {
        gPlayerStats.blinkTicks = 5;
        return;
    }
    gPlayerStats.blinkTicks = 60;
    SetHandState(HS_HURT);
    gHand.velocity.y = 9.0f;
    if (kind == 1) {
        Vec3 safe = pb.safePoint;
        if (pb.safePlatform) {
            // With a platform, the safe point is an offset from it and so moves along with it.
            safe.x += pb.safePlatform->actor.position.x;
            safe.y += pb.safePlatform->actor.position.y;
            safe.z += pb.safePlatform->actor.position.z;
        }
        Vec3 d = {gHand.position.x - safe.x, 0.0f, gHand.position.z - safe.z};
        const float len = VecLengthXZ(d);
        // At zero distance there is no direction to divide out, and the plain backward push below
        // is used.
        if (len > 0.0f) {
            gHand.velocity.x += 13.0f * d.x / len;
            gHand.velocity.z += 13.0f * d.z / len;
            return;
        }
    }
    if (kind == 0 || kind == 1) AccelerateActor(&gHand, -13.0f, SpeedCap());
}

void LoseLife() {
    PlayerBlock& pb = gPlayerBlock;
    if (IsBonusLevel()) {
        gPlayerStats.energy = 3;
        if (gRequestStateHook) gRequestStateHook(5, 1, 0);
        return;
    }
    if (!(gCheatMask & 1u << 3)) {
        if (gHandHooks.livesDebris) gHandHooks.livesDebris();
        gPlayerStats.lives--;
        // Zero lives is still playable: a loss at 1 leaves 0, and only the next one, reaching -1,
        // pauses and ends the game.
        if (gPlayerStats.lives == -1) {
            gPaused = 1;
            if (gHandHooks.gameOver) gHandHooks.gameOver();
        }
    }
    if (gPlayerStats.lives != -1) gPlayerStats.energy = 3;
    if (gLevel != kLevelSpaceBoss2 && pb.gRestartPlatform && gHandHooks.startRestart) gHandHooks.startRestart(pb.gRestartPlatform);
    if (gControlMode == 0) LeaveCameraLook();
}
