// The ball on the assault course through the real tick: pushed down the run with the stick while
// the hand holds it, cracked, burst and lost.
#include <algorithm>
#include <cmath>
#include <vector>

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
    // What a throw or a slap did with the ball, from the tick it left the hand to its first landing.
    struct Flight {
        std::vector<int16_t> states;  // the hand's, each run of one state once
        Vec3 from{};                  // where the ball left the hand
        float peak = 0.0f;            // its highest point above that
        float reach = 0.0f;           // how far ahead of the hand it came down
        float sideways = 0.0f;
        bool letGo = false;
    } flight;
    void Note() {
        const int16_t s = gHand.stats->handState;
        if (flight.states.empty() || flight.states.back() != s) flight.states.push_back(s);
    }
    // The hand holds the ball at its post facing the pool, over the open floor, winds up with the button held, lets go of it,
    // and the ball is followed until it first comes down again.
    void Launch(int bind) {
        Start();
        gBall.position = {0.0f, 30.0f, -300.0f};
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        ASSERT_EQ(RunLockstep(&clock, 30), 30);
        gHand.angles.y = gHand.targetAngles.y = float(kPi);
        Hold();
        ASSERT_EQ(RunLockstep(&clock, 10), 10);
        flight = Flight{};
        PressFor(&clock, bind, 12, [this] { Note(); });
        bool flying = false;
        for (int tick = 0; tick < 60; tick++) {
            const bool held = gBall.holder == &gHand && gPlayerBlock.letGoTicks == 0;
            ASSERT_EQ(RunLockstep(&clock, 1), 1);
            Note();
            if (!flying && held && gBall.velocity.y > 0.0f) {
                flying = true;
                flight.from = gBall.position;
                continue;
            }
            if (!flying) continue;
            flight.peak = fmaxf(flight.peak, gBall.position.y - flight.from.y);
            if (gBall.col->onGround) {
                // Ahead is -z, where the hand faces.
                flight.reach = flight.from.z - gBall.position.z;
                flight.sideways = fabsf(gBall.position.x - flight.from.x);
                break;
            }
        }
        ASSERT_TRUE(flying) << "the ball never left the hand";
        flight.letGo = !HandHoldingBall() && gBall.holder != &gHand;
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
    PressFor(&clock, kBindStickUp, 20);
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

// Wound up with B the ball is lobbed high; wound up with A it is slapped away low and fast.
TEST_F(BallPlay, AThrowLobsTheBallHighASlapSendsItLowAndFast) {
    struct Case {
        const char* what;
        int bind;
        int16_t windUp, action;
        float minPeak, maxPeak, minReach;
    } cases[] = {
        {"the throw", kBindB, HS_THROW_WINDUP, HS_THROW, 35.0f, 60.0f, 60.0f},
        {"the slap", kBindA, HS_SLAP_WINDUP, HS_SLAP, 4.0f, 20.0f, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeLevel();
        Launch(c.bind);
        const std::vector<int16_t> want = {HS_HOLD_BALL, c.windUp, c.action};
        ASSERT_GE(flight.states.size(), want.size()) << ::testing::PrintToString(flight.states);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), flight.states.begin())) << ::testing::PrintToString(flight.states);
        EXPECT_GT(flight.peak, c.minPeak);
        EXPECT_LT(flight.peak, c.maxPeak);
        EXPECT_GT(flight.reach, c.minReach);
        EXPECT_LT(flight.sideways, 5.0f);
        EXPECT_TRUE(flight.letGo);
    }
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
