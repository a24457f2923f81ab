// One frame of the render thread, run on the test thread: what it draws by flag and state,
// the cut-scene camera, and the handshake when no render thread runs.
#include <gtest/gtest.h>

#include "loop/render_thread.h"
#include "core/view.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "platform/plat_clock.h"
#include "render/backdrops.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

namespace {

// A frame's stage with a trace for each of its steps: a backdrop the scroll hides (it has no
// width to span), a backdrop whose picture the drawing selects, a fade under way that the
// frame's fade step advances, and the world pass counted.
struct Frame : RenderWorld {
    alignas(4) uint8_t hidden[kTextureHeaderBytes] = {};
    alignas(4) uint8_t picture[kTextureHeaderBytes] = {};
    Backdrop scrolled{}, shown{};
    static inline int sWorldPasses = 0;
    static constexpr uint32_t kPictureHandle = 77;

    void SetUp() override {
        RenderWorld::SetUp();
        InitTimers();
        InitBackdropList();
        Texture(hidden)->width = Texture(hidden)->height = 16;
        Texture(picture)->width = Texture(picture)->height = 16;
        Texture(picture)->palette = kPictureHandle;
        scrolled.texture = Texture(hidden);  // scale 0: nothing to span
        scrolled.key = 2;
        shown.texture = Texture(picture);
        shown.scaleX = shown.scaleY = 1024;
        shown.key = 1;
        AddBackdrop(&scrolled);
        AddBackdrop(&shown);
        sWorldPasses = 0;
        gWorldPassHook = [] { sWorldPasses++; };
    }
    void TearDown() override {
        InitBackdropList();
        gTimersShown = 0;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
        gDisplayScale = gDisplayScaleSetting = 1.0;
        gBackdropTexture = 0;
        RenderWorld::TearDown();
    }
    static TextureRecord* Texture(uint8_t* bytes) { return reinterpret_cast<TextureRecord*>(bytes); }

    // What one frame did, read from what each of its steps leaves behind.
    struct Seen {
        bool timed, scrolled, backdrops, world, counted, twoD, ended;
        bool operator==(const Seen&) const = default;
    };
    Seen DrawOneFrame() {
        gWorldPassHook = [] { sWorldPasses++; };
        sWorldPasses = 0;
        gTimers[kTimerDrawGraphics].name[0] = 0;
        gBackdropTexture = 0;
        gDisplayScale = 0;
        gDisplayScaleSetting = 2.0;
        gObjectsDrawn = 5;
        gFadeLevel = 0;
        gFadeTarget = kFadeOut;
        gTimersShown = 1;  // the profiling timers run only while their panel is shown
        PublishSnapshot();
        const uint32_t drawn = gFramesDrawn;
        DrawGraphics();
        gTimersShown = 0;
        ApplyRenderHandover();  // the fade step comes back to the game one tick on
        return {strcmp(gTimers[kTimerDrawGraphics].name, "DRAWGRAPHICS") == 0,
                gRenderSnapshot.backdropCount == 2 && gRenderSnapshot.backdrops[0].visible == 0,
                gBackdropTexture == kPictureHandle,
                sWorldPasses == 1,
                gFramesDrawn == drawn + 1,
                gFadeLevel > 0,
                gDisplayScale != 0 && gObjectsDrawn == 0};
    }
};

TEST_F(Frame, OutcomeByFlagsAndState) {
    struct Case {
        const char* name;
        uint8_t drawing, pause, flipOnly;
        int8_t state;
        uint8_t level;
        uint32_t renderMode;
        Frame::Seen seen;  // timed, scrolled, backdrops, world, counted, 2D, ended
    } cases[] = {
        {"drawing off", 0, 0, 0, GS_PLAY, 1, 0, {false, false, false, false, false, false, false}},
        {"in a level", 1, 0, 0, GS_PLAY, 1, 0, {true, true, true, true, true, true, true}},
        {"software mode", 1, 0, 0, GS_PLAY, 1, 2, {true, true, false, true, true, true, true}},
        {"menus", 1, 0, 0, GS_MENU, 1, 0, {true, false, true, true, true, true, true}},
        {"menus in software", 1, 0, 0, GS_MENU, 1, 1, {true, false, false, true, true, true, true}},
        {"flip-only menu page", 1, 0, 1, GS_MENU, 1, 0, {true, false, true, false, false, false, true}},
        {"pause menu", 1, 1, 0, GS_PLAY, 1, 0, {false, false, false, false, false, true, true}},
        {"pause beats flip-only", 1, 1, 1, GS_PLAY, 1, 0, {false, false, false, false, false, true, true}},
        {"flip-only", 1, 0, 1, GS_PLAY, 1, 0, {true, true, true, false, false, false, true}},
        {"error screen", 1, 0, 0, GS_ERROR, 1, 0, {true, false, true, false, true, true, true}},
        {"time trial", 1, 0, 0, GS_TIME_TRIAL, 1, 0, {true, true, true, true, true, true, true}},
        {"intro level", 1, 0, 0, GS_PLAY_SKIPPABLE, 46, 0, {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        Reset();
        gGameState = c.state;
        gLevel = c.level;
        gRenderMode = c.renderMode;
        gDrawingEnabled = c.drawing;
        gPauseMenuOpen = c.pause;
        gFlipOnly = c.flipOnly;
        EXPECT_EQ(DrawOneFrame(), c.seen) << c.name;
        EXPECT_EQ(gDrawAck.load(), c.drawing) << c.name;
    }
}

TEST_F(Frame, ATickIsDrawnOnceAndARequestWithoutANewTickDrawsNothing) {
    PublishSnapshot();
    DrawGraphics();
    EXPECT_EQ(sWorldPasses, 1);
    DrawGraphics();  // a forced pass over the same tick
    EXPECT_EQ(sWorldPasses, 1);
    EXPECT_EQ(gFramesDrawn.load(), 1u);
    PublishSnapshot();
    DrawGraphics();
    EXPECT_EQ(sWorldPasses, 2);
    EXPECT_EQ(gFramesDrawn.load(), 2u);
}

TEST_F(Frame, NothingIsDrawnFromAStageStagedBeforeDrawingStopped) {
    PublishSnapshot();
    StopDrawing("test");
    StartDrawing("test");
    DrawGraphics();
    EXPECT_EQ(sWorldPasses, 0);
    PublishSnapshot();
    DrawGraphics();
    EXPECT_EQ(sWorldPasses, 1);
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
