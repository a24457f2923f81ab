// The ball on the assault course through the real tick: pushed down the run with the stick while
// the hand holds it, cracked, burst and lost.
#include <cmath>

#include "core/keyboard.h"
#include "core/maths.h"
#include "platform/plat_keys.h"
#include "core/pads.h"
#include "levels/demo_world.h"
#include "platform/plat_window.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/hand.h"
#include "player/catapult.h"
#include "player/playerblock.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

struct BallPlay : DemoLevelWorld {
    FakeClock clock;
    void SetUp() override {
        DemoLevelWorld::SetUp();
        PlatResetKeys();
    }
    void TearDown() override {
        PlatResetKeys();
        DemoLevelWorld::TearDown();
    }
    void Start() {
        stnewlevel(9);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        PlayThroughOpening(&clock);  // the ball has come down and rests
        ASSERT_TRUE(gBall.col && gHand.stats);
    }
    // The hand takes the ball as its holding state does.
    void Hold() {
        if (gHand.beh && gHand.beh->accel == 0.0f) gHand.beh->accel = 0.5f;  // as the hand's set-up gives it
        gBall.holder = &gHand;
        SetHandState(HS_HOLD_BALL);
    }
    bool CrackPieceDrawn(int i) const {
        for (uint32_t a = 0; a < gRenderSnapshot.actorCount; a++)
            if (gRenderSnapshot.actors[a].actor == &gBallCrackPieces[i]) return true;
        return false;
    }
};

TEST_F(BallPlay, TheHeldBallIsPushedAwayFromTheCameraByTheStickHeldUp) {
    Start();
    // On the open floor past the plank, short of the wind and the beam across the run.
    gBall.position = {0.0f, 30.0f, 200.0f};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    Hold();
    const Vec3 from = gBall.position;
    const KeyBinding kept = gKeyBindings[kBindStickUp];
    gKeyBindings[kBindStickUp] = {"", 0, VK_UP};
    PlatSetKey(VK_UP, true);
    ASSERT_EQ(RunLockstep(&clock, 20), 20);
    PlatSetKey(VK_UP, false);
    gKeyBindings[kBindStickUp] = kept;
    ASSERT_EQ(gHand.stats->handState, HS_HOLD_BALL) << "the hand still holds the ball";
    const float dx = gBall.position.x - from.x, dz = gBall.position.z - from.z;
    ASSERT_GT(sqrtf(dx * dx + dz * dz), 2.0f);
    // Away from the eye, along the camera's heading.
    const float ex = gBall.position.x - gCameraEye.position.x, ez = gBall.position.z - gCameraEye.position.z;
    EXPECT_GT((dx * ex + dz * ez) / sqrtf((dx * dx + dz * dz) * (ex * ex + ez * ez)), 0.9f);
    // The hand keeps to its grip behind the ball.
    Vec3 grip, trailing;
    BallGripPoints(&grip, &trailing);
    EXPECT_LT(VecDistXZ(&gHand.position, &grip), 3.0f);
}

TEST_F(BallPlay, TheCoursesCatapultAndBouncePadAreReadFromTheirRecords) {
    Start();
    Platform* cat = FindPlatform(4);
    ASSERT_NE(cat, nullptr);
    ASSERT_NE(cat->catapult, nullptr);
    EXPECT_EQ(cat->catapult->fireDelay, 20);
    EXPECT_EQ(cat->catapult->armed, 1);
    EXPECT_EQ(cat->catapult->launchSpeed, 12.0f);
    EXPECT_EQ(cat->catapult->launchLift, 14.0f);
    ASSERT_NE(cat->spin, nullptr) << "the arm swings on a spin of its own";
    EXPECT_EQ(cat->spin->axes[0], 1);
    Platform* pad = FindPlatform(5);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->bounceAxes[1], 1);
    EXPECT_EQ(pad->bounceBoost, 1.5f);
}

TEST_F(BallPlay, TwoHitsCrackTheBallTheThirdBurstsItAndItIsLostASecondLater) {
    gSaveSlots[0].difficulty = 2;  // two cracks are all it takes
    Start();
    ASSERT_EQ(gBallCrackLimit, 2);
    for (int hit = 0; hit < 2; hit++) {
        DamageBall();
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        EXPECT_EQ(gBallCracks, hit + 1);
        EXPECT_TRUE(CrackPieceDrawn(hit)) << "the crack piece is drawn on the ball";
        DamageBall();  // too soon: ignored
        ASSERT_EQ(RunLockstep(&clock, 60), 60);
    }
    EXPECT_EQ(gBallCracks, 2);
    EXPECT_EQ(gBallState, kBallFree);
    DamageBall();
    EXPECT_EQ(gBallState, kBallPopped);
    int ticks = 0;
    while (gBallLossCountdown > 0 && ticks < 100) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        ticks++;
    }
    EXPECT_EQ(ticks, 60);
    gSaveSlots[0].difficulty = 0;
}

}  // namespace
