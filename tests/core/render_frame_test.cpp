// One frame of the render thread, run on the test thread: what it draws by flag and state,
// the cut-scene camera, and the handshake when no render thread runs.
#include <gtest/gtest.h>

#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "platform/plat_clock.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

namespace {

using Calls = std::vector<std::string>;

const Calls kTwoD = {"DrawBitmapsBelowText", "DrawTexts", "DrawBitmapsAboveText", "DrawScreenPass", "StepFade"};
const Calls kEnd = {"DrawTimers", "DrawDebugOverlay", "FlipAndClear"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls out;
    for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

using Frame = RenderWorld;

TEST_F(Frame, OutcomeByFlagsAndState) {
    struct Case {
        const char* name;
        uint8_t drawing, pause, flipOnly;
        int8_t state;
        uint8_t level;
        uint32_t renderMode;
        Calls expect;
        bool counted;  // gFramesDrawn advances
    } cases[] = {
        {"drawing off", 0, 0, 0, 4, 1, 0, {}, false},
        {"in a level", 1, 0, 0, 4, 1, 0,
         Join({{"StartTimer", "ScrollBackdrops", "DrawBackdrops", "DrawObjects", "PresentSoftwareFrame"}, kTwoD, kEnd}),
         true},
        {"software mode", 1, 0, 0, 4, 1, 2,
         Join({{"StartTimer", "ScrollBackdrops", "DrawObjects", "PresentSoftwareFrame"}, kTwoD, kEnd}), true},
        {"menus", 1, 0, 0, 1, 1, 0,
         Join({{"StartTimer", "DrawBackdrops", "DrawObjects", "PresentSoftwareFrame"}, kTwoD, kEnd}), true},
        {"menus in software", 1, 0, 0, 1, 1, 1, Join({{"StartTimer", "DrawObjects", "PresentSoftwareFrame"}, kTwoD, kEnd}),
         true},
        {"flip-only menu page", 1, 0, 1, 1, 1, 0, Join({{"StartTimer", "DrawBackdrops"}, kEnd}), false},
        {"pause menu", 1, 1, 0, 4, 1, 0, Join({{"DrawPauseScreen"}, kTwoD, kEnd}), false},
        {"pause beats flip-only", 1, 1, 1, 4, 1, 0, Join({{"DrawPauseScreen"}, kTwoD, kEnd}), false},
        {"flip-only", 1, 0, 1, 4, 1, 0, Join({{"StartTimer", "ScrollBackdrops", "DrawBackdrops"}, kEnd}), false},
        {"error screen", 1, 0, 0, 13, 1, 0, Join({{"StartTimer", "DrawBackdrops", "PresentSoftwareFrame"}, kTwoD, kEnd}),
         true},
        {"time trial", 1, 0, 0, 15, 1, 0,
         Join({{"StartTimer", "ScrollBackdrops", "DrawBackdrops", "DrawObjects"}, kTwoD, kEnd}), true},
        {"intro level", 1, 0, 0, 5, 46, 0,
         Join({{"StartTimer", "ScrollBackdrops", "DrawBackdrops", "DrawObjects", "PresentSoftwareFrame"}, kTwoD, kEnd}),
         true},
    };
    for (const Case& c : cases) {
        Reset();
        gGameState = c.state;
        gLevel = c.level;
        gRenderMode = c.renderMode;
        PublishSnapshot();
        gDrawingEnabled = c.drawing;
        gPauseMenuOpen = c.pause;
        gFlipOnly = c.flipOnly;
        DrawGraphics();
        EXPECT_EQ(FrameRecorder::Take(), c.expect) << c.name;
        EXPECT_EQ(gFramesDrawn.load(), c.counted ? 1u : 0u) << c.name;
        EXPECT_EQ(gDrawAck.load(), c.drawing) << c.name;
    }
}

TEST_F(Frame, ATickIsDrawnOnceAndARequestWithoutANewTickDrawsNothing) {
    PublishSnapshot();
    DrawGraphics();
    EXPECT_FALSE(FrameRecorder::Take().empty());
    DrawGraphics();  // a forced pass over the same tick
    EXPECT_TRUE(FrameRecorder::Take().empty());
    EXPECT_EQ(gFramesDrawn.load(), 1u);
    PublishSnapshot();
    DrawGraphics();
    EXPECT_FALSE(FrameRecorder::Take().empty());
    EXPECT_EQ(gFramesDrawn.load(), 2u);
}

TEST_F(Frame, NothingIsDrawnFromAStageStagedBeforeDrawingStopped) {
    PublishSnapshot();
    StopDrawing("test");
    StartDrawing("test");
    DrawGraphics();
    EXPECT_TRUE(FrameRecorder::Take().empty());
    PublishSnapshot();
    DrawGraphics();
    EXPECT_FALSE(FrameRecorder::Take().empty());
}

TEST_F(Frame, CutSceneRidesTheProbesAndHidesTheHandAndBall) {
    static Actor scenery;
    memset(&scenery, 0, sizeof scenery);
    gActorList.head.next = gActorList.head.prev = &scenery.activeLink;
    scenery.activeLink.next = scenery.activeLink.prev = &gActorList.head;  // no animation state: it runs
    gHand.alpha = gBall.alpha = 100;
    Draw(&gHand);
    Draw(&gBall);
    gCameraEye.position = {1, 2, 3};
    gCameraLookAt.position = {4, 5, 6};
    gCameraEyeProbe.centre = {10, 20, 30};
    gCameraTargetProbe.centre = {40, 50, 60};
    gLevel = 46;
    gGameState = 5;
    PublishSnapshot();
    DrawGraphics();
    EXPECT_EQ(gRenderCamera.position.x, 10);
    EXPECT_EQ(gRenderSnapshot.lookAt.z, 60);
    ASSERT_EQ(gRenderActorCount, 2u);
    EXPECT_EQ(gRenderActors[0].alpha, 0);
    EXPECT_EQ(gRenderActors[1].alpha, 0);
    // The live actors follow one tick later, when the game applies the hand-over.
    EXPECT_EQ(gCameraEye.position.x, 1);
    EXPECT_EQ(gHand.alpha, 100);
    ApplyRenderHandover();
    EXPECT_EQ(gCameraEye.position.x, 10);
    EXPECT_EQ(gCameraLookAt.position.y, 50);
    EXPECT_EQ(gHand.alpha, 0);
    EXPECT_EQ(gBall.alpha, 0);

    // What this frame's drawing wrote into the probes is where the next frame puts the camera.
    HandoverSpherePosition(&gCameraEyeProbe, {7, 7, 7}, kSphereWorldPosition);
    HandoverSpherePosition(&gCameraTargetProbe, {8, 8, 8}, kSphereWorldPosition);
    PostRenderHandover();
    PublishSnapshot();
    DrawGraphics();
    EXPECT_EQ(gRenderCamera.position.x, 7);
    EXPECT_EQ(gRenderSnapshot.lookAt.x, 8);
}

TEST_F(Frame, CutSceneCameraStaysFreeWithNothingToFollowAndOutsideTheCutScenes) {
    gCameraEye.position = {1, 2, 3};
    gCameraEyeProbe.centre = {10, 20, 30};
    gHand.alpha = 100;
    Draw(&gHand);
    for (uint8_t level : {45, 47}) {
        gLevel = level;
        PublishSnapshot();  // no first actor: nothing to follow
        DrawGraphics();
        EXPECT_EQ(gRenderCamera.position.x, 1) << int(level);
        EXPECT_EQ(gRenderActors[0].alpha, level >= 46 ? 0 : 100) << int(level);
    }
}

TEST_F(Frame, HandshakeWithoutARenderThreadNeverWaits) {
    LogCapture log;
    StopDrawing("main");
    StopDrawing("again");
    EXPECT_EQ(gDrawAck.load(), 0);
    EXPECT_EQ(gDrawingEnabled.load(), 0);
    gFlipOnly = 1;
    gFlipEnabled = 0;
    StartDrawing("doPolu");
    StartDrawing("doPolu");
    EXPECT_EQ(gDrawAck.load(), 1);
    EXPECT_EQ(gFlipOnly.load(), 0);
    EXPECT_EQ(gFlipEnabled.load(), 1u);
    EXPECT_EQ(gDrawRequest.load(), 0);
    EXPECT_TRUE(log.Contains("Stop Drawing Requested from 'main'\n"));
    EXPECT_TRUE(log.Contains("Start Drawing Requested from 'doPolu'\n"));
    ShutdownRenderThread();  // never started: nothing to join
}

TEST_F(Frame, PacingSleepsEightTenthsOfWhatIsLeft) {
    FakeClock clock;
    PlatUseFakeClock(&clock);
    LogCapture log;
    struct Case {
        int32_t rate;
        uint64_t start, end;
        int64_t slept;
    } cases[] = {
        {20, 0, 10000, 32},        // 40 ms left
        {20, 0, 60000, 0},         // overran
        {20, 5, 5, 40},
        {1, 0, 0, 800},            // exactly a second left still sleeps
        {1, 1000000, 0, -1},       // a counter that went back: two seconds left, too tired
        {0, 0, 0, 40},             // no rate: the default 20
    };
    for (const Case& c : cases) {
        gRenderRate = c.rate;
        EXPECT_EQ(PaceFrame(c.start, c.end, 1000000), c.slept) << c.rate << " " << c.end;
    }
    EXPECT_EQ(clock.sleptTotalMs, 32u + 0 + 40 + 800 + 40);
    PlatUseFakeClock(nullptr);
    EXPECT_TRUE(log.Contains("too tired to sleep"));
}

}  // namespace
