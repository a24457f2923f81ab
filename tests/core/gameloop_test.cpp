#include "loop/gameloop.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/timers.h"
#include "frontend/states.h"
#include "platform/plat_clock.h"
#include "player/camera.h"
#include "player/hand.h"
#include "level/level.h"
#include "render/screenpass.h"
#include "support/log_capture.h"

namespace {

std::vector<std::string> gCalls;
bool gInGame = true;
bool gButtonHeld = false;
bool gCameos = false;

void Rec(const std::string& s) { gCalls.push_back(s); }

// Every call of the tick and the world update recorded by name, in order.
struct Recorded : testing::Test {
    void SetUp() override {
        gCalls.clear();
        gInGame = true;
        gButtonHeld = false;
        gCameos = false;
        LoopCalls& c = gLoopCalls;
#define BRISKO_RECORD(name) c.name = [] { Rec(#name); };
        BRISKO_VOID_CALLS(BRISKO_RECORD)
#undef BRISKO_RECORD
        c.InitJoystick = [] { Rec("InitJoystick"); return uint8_t(0); };
        c.InitPads = [] { Rec("InitPads"); return int8_t(0); };
        c.AnyButtonHeld = [](int8_t) { return gButtonHeld; };
        c.RequestState = [](int code, int f, int done) {
            Rec("RequestState " + std::to_string(code) + " " + std::to_string(f) + " " + std::to_string(done));
        };
        c.StartDrawing = [](const char* l) { Rec(std::string("StartDrawing ") + l); };
        c.StepAnim = [](Actor*) { Rec("StepAnim"); };
        c.NmeAnimationHeld = [](const Actor*) { return false; };
        c.ActorInDrawRange = [](const Actor*) { return true; };
        c.SortActorForDraw = [](Actor*) { Rec("SortActorForDraw"); };
        c.CheatTextExists = [] { return false; };
        c.AnimateBlurTexture = [](int w) { Rec("AnimateBlurTexture " + std::to_string(w)); };
        c.IsInGame = [] { return gInGame; };
        c.SetCameraInLevel = [](uint32_t) { Rec("SetCameraInLevel"); };
        c.BeginHandBallMove = [](Vec3*) { Rec("BeginHandBallMove"); };
        c.EndHandBallMove = [](const Vec3*) { Rec("EndHandBallMove"); };
        c.UpdateActor = [](Actor* a) {
            Rec(a == &gHand ? "UpdateActor hand" : a == &gBall ? "UpdateActor ball" : "UpdateActor eye");
        };
        c.AnyCameos = [] { return gCameos; };
        gFirstTick = 0;
        gPaused = 0;
        gFrameCount = 5;
        gTotalFrames = 0;
        gGameState = 4;
        gLevel = 1;
        gTransitionFlags = 0;
        gGameOverFrame = 0;
        gCameraFlyFrames = 0;
        gCameraFlyFlags = 0;
        gFieldOfView = gFieldOfViewTarget = 45;
    }
    void TearDown() override {
        gLoopCalls = kRealLoopCalls;
        gFirstTick = 1;
        gGameState = 0;
        gFrameCount = 0;
        gLevel = 0;
        gPauseMenuOpen = 0;
    }
};

using Calls = std::vector<std::string>;

const Calls kWorldFull = {"UpdateAmbientSounds", "UpdateScreenDebris", "CyclePalettes",
    "AnimateBlurTexture 0", "UpdateRestart", "SetCameraInLevel", "UpdateGems", "UpdateWater",
    "UpdateDamagePoints", "UpdatePuzzles", "UpdateForceZones", "UpdatePlatforms", "EffectsUpdate",
    "BuzzersUpdate", "TipsUpdate", "NmeUpdateAll", "UpdateDecals", "BeginHandBallMove",
    "UpdateActor hand", "UpdateActor ball", "EndHandBallMove", "UpdateActor eye", "ClearHandJetFlag",
    "UpdateProjectiles", "PlayerCameraControl", "UpdatePlayerLinks", "UpdateBallEffects",
    "UpdateHand", "EndHandTick", "UpdateCamera", "UpdateCameraSteer", "UpdateShadowHeights",
    "UpdateLights", "VentsUpdate", "CameraShakeUpdate", "UpdateLevelSpecials"};

TEST_F(Recorded, WorldUpdateInLevel) {
    UpdateWorld();
    EXPECT_EQ(gCalls, kWorldFull);
}

TEST_F(Recorded, WorldUpdatePausedRunsHintsLevelLogicAndAmbience) {
    gPaused = 1;
    gCameos = true;
    UpdateWorld();
    EXPECT_EQ(gCalls, (Calls{"UpdateAmbientSounds", "SetCameraInLevel", "TipsUpdate", "UpdateLevelSpecials"}));
}

TEST_F(Recorded, WorldUpdateVariants) {
    struct Case {
        const char* name;
        void (*setup)();
        Calls added, removed;
    } cases[] = {
        {"level 13 blurs twice", [] { gLevel = 13; }, {"AnimateBlurTexture 1"}, {}},
        {"cut-scene state", [] { gGameState = 5; }, {},
         {"PlayerCameraControl", "UpdatePlayerLinks", "UpdateBallEffects", "UpdateHand", "EndHandTick"}},
        {"not in game", [] { gInGame = false; }, {},
         {"UpdateRestart", "SetCameraInLevel", "UpdateGems", "UpdateWater", "UpdateDamagePoints",
          "UpdatePuzzles", "UpdateForceZones", "UpdatePlatforms", "EffectsUpdate", "BuzzersUpdate",
          "TipsUpdate", "BeginHandBallMove", "UpdateActor hand", "UpdateActor ball", "EndHandBallMove",
          "PlayerCameraControl", "UpdateBallEffects", "UpdateHand", "EndHandTick"}},
        {"fly-to holds enemies", [] { gCameraFlyFrames = 3; gCameraFlyFlags = 4; }, {}, {"NmeUpdateAll"}},
        {"fly-to holds shots and vents", [] { gCameraFlyFrames = 3; gCameraFlyFlags = 2; }, {},
         {"UpdateProjectiles", "VentsUpdate"}},
        {"flags without a fly-to", [] { gCameraFlyFlags = 6; }, {}, {}},
        {"camera sequences", [] { gCameos = true; }, {"UpdateCameos"}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.setup();
        UpdateWorld();
        Calls expect;
        for (const std::string& s : kWorldFull) {
            bool gone = false;
            for (const std::string& r : c.removed) gone |= r == s;
            if (!gone) expect.push_back(s);
            if (s == "AnimateBlurTexture 0" && !c.added.empty() && c.added[0] == "AnimateBlurTexture 1")
                expect.push_back("AnimateBlurTexture 1");
        }
        if (!c.added.empty() && c.added[0] == "UpdateCameos") expect.push_back("UpdateCameos");
        EXPECT_EQ(gCalls, expect) << c.name;
    }
}

TEST_F(Recorded, FieldOfViewEases) {
    gFieldOfView = 45;
    gFieldOfViewTarget = 90;
    std::vector<int> seen;
    for (int i = 0; i < 50; i++) {
        UpdateWorld();
        seen.push_back(gFieldOfView);
    }
    EXPECT_EQ(seen[0], 46);
    EXPECT_EQ(seen[1], 47);
    EXPECT_EQ(seen.back(), 87);
    EXPECT_EQ(seen[41], 87);
    EXPECT_EQ(seen[40], 86);

    gFieldOfViewTarget = 45;
    std::vector<int> down;
    for (int i = 0; i < 20; i++) {
        UpdateWorld();
        down.push_back(gFieldOfView);
    }
    std::vector<int> want = {84, 81, 78, 75, 72, 69, 66, 63, 60, 57, 54, 52, 51, 50, 49, 48, 48};
    EXPECT_EQ(std::vector<int>(down.begin(), down.begin() + (long)want.size()), want);
    EXPECT_FLOAT_EQ(gFadePlane.scale.x, 1.0f);
}

TEST_F(Recorded, ZoomFactorsAreOneAtFortyFive) {
    UpdateWorld();
    EXPECT_NEAR(gCameraZoomFactors[0], 0.8f, 1e-4);
    EXPECT_NEAR(gCameraZoomFactors[1], 1.2f, 1e-4);
    EXPECT_NEAR(gCameraZoomFactors[2], 1.6f, 1e-4);
    gFieldOfView = gFieldOfViewTarget = 120;  // k about 0.23: the lower bounds hold
    UpdateWorld();
    EXPECT_NEAR(gCameraZoomFactors[0], 0.8f * 301.87f / sqrtf(1728000.0f), 1e-5);
    EXPECT_FLOAT_EQ(gCameraZoomFactors[1], 0.3f);
    EXPECT_FLOAT_EQ(gCameraZoomFactors[2], 0.5f);
    EXPECT_FLOAT_EQ(gFadePlane.scale.y, 4.0f);
}

// The render thread's write-backs land first of all.
const Calls kFrameHead = {"ApplyRenderHandover", "ExpireTexts", "UpdateAnimatedSprites", "StepScreenBitmapFrames"};
const Calls kFrameMid = {"ReadControls", "DebugKeys", "AnimateWaterObjects", "AgeBolts"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls out;
    for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Recorded, FrameByState) {
    const Calls level = {"UpdateWorld", "UpdateDevControls", "UpdateLevel"};
    struct Case {
        int8_t state;
        Calls pre, dispatch;
    } cases[] = {
        {1, {"domenu"}, {}},
        {2, {"levelselect"}, {}},
        {15, {"timetrial"}, {}},
        {4, {}, level},
        {7, {}, {"eolscn"}},
        {8, {}, {"StartNextLevel"}},
        {9, {}, {"eowscn"}},
        {10, {}, {"StartWorldLevel"}},
        {13, {}, {"errorscn"}},
        {14, {}, {"sellang"}},
        {3, {}, {}},
        {6, {}, {}},
        {99, {}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        gGameState = c.state;
        GameFrame();
        EXPECT_EQ(gCalls, Join({kFrameHead, c.pre, kFrameMid, c.dispatch, {"PublishSnapshot"}}))
            << int(c.state);
    }
}

TEST_F(Recorded, FirstTickLoadsSavesAndEntersTheTitle) {
    gFirstTick = 1;
    gGameState = 0;
    gCheatMask = 0xFF;
    GameFrame();
    Calls head = {"ApplyRenderHandover", "InitJoystick", "InitPads", "LoadSaveGame", "LoadHiscores",
                  "LoadTimes", "LoadCrcs", "CheckSaveData"};
    EXPECT_EQ(gCalls, Join({head, Calls(kFrameHead.begin() + 1, kFrameHead.end()), {"domenu"}, kFrameMid,
                            {"PublishSnapshot"}}));
    EXPECT_EQ(gGameState, 1);
    EXPECT_EQ(gCheatMask, 0u);
    EXPECT_EQ(gFirstTick, 0);
}

TEST_F(Recorded, CountersByState) {
    gGameState = 1;
    gFrameCount = 0;
    GameFrame();
    EXPECT_EQ(gFrameCount, 1u);
    EXPECT_EQ(gTotalFrames, 1u);
    gGameState = 4;
    gPauseMenuOpen = 1;
    GameFrame();
    EXPECT_EQ(gFrameCount, 1u);  // the pause menu holds the level's clock
    EXPECT_EQ(gTotalFrames, 2u);
    gPauseMenuOpen = 0;
    gGameState = 7;
    GameFrame();
    EXPECT_EQ(gFrameCount, 1u);
}

TEST_F(Recorded, SecondLevelTickStartsDrawing) {
    for (uint32_t fc : {0u, 1u, 2u}) {
        SetUp();
        gFrameCount = fc;
        GameFrame();
        bool started = false;
        for (const std::string& s : gCalls) started |= s == "StartDrawing doPolu";
        EXPECT_EQ(started, fc == 1) << fc;
    }
}

TEST_F(Recorded, GameOverAndPausedFrames) {
    gGameOverFrame = 3;
    GameFrame();
    EXPECT_EQ(gCalls, Join({kFrameHead, kFrameMid,
                            {"UpdateWorld", "UpdateDevControls", "UpdateLevel", "RunGameOver", "PublishSnapshot"}}));
    SetUp();
    gPaused = 1;
    gFrameCount = 1;
    GameFrame();
    EXPECT_EQ(gCalls, (Calls{"ApplyRenderHandover", "ExpireTexts", "ReadControls", "DebugKeys", "AgeBolts", "StartDrawing doPolu",
                             "UpdateWorld", "UpdateDevControls", "UpdateLevel", "PublishSnapshot"}));
}

TEST_F(Recorded, IntroSkipRequestedOnceWhileHeld) {
    gGameState = 5;
    gButtonHeld = true;
    GameFrame();
    EXPECT_EQ(gCalls[kFrameHead.size() + kFrameMid.size()], "RequestState 14 1 1");
    gTransitionFlags = 1;  // the first request is pending
    gCalls.clear();
    GameFrame();
    for (const std::string& s : gCalls) EXPECT_NE(s.rfind("RequestState", 0), 0u);
    gTransitionFlags = 0;
    gLevel = 47;  // the outro cannot be skipped
    gCalls.clear();
    GameFrame();
    for (const std::string& s : gCalls) EXPECT_NE(s.rfind("RequestState", 0), 0u);
}

TEST_F(Recorded, ScreenDepthFollowsTheFieldOfView) {
    for (int fov : {45, 30, 60}) {
        gFieldOfView = (int16_t)fov;
        GameFrame();
        EXPECT_FLOAT_EQ(gScreenDepth, (float)(-660 - 8 * (45 - fov)));
    }
}

// Tick pacing against a fake clock counting microseconds.
struct Pacing : testing::Test {
    FakeClock clock;
    void SetUp() override {
        PlatUseFakeClock(&clock);
        gTimerFrequency = clock.freq;
    }
    void TearDown() override {
        PlatUseFakeClock(nullptr);
        gFieldsPerFrame = 2;
        InitTimers();
    }
};

TEST_F(Pacing, SleepsWhatIsLeftOfThePeriod) {
    struct Case {
        int8_t fields;
        uint64_t tickMicros;
        int64_t sleptMs;
    } cases[] = {
        {3, 10000, 40}, {3, 60000, 0}, {3, 50000, 0}, {3, 0, 50},
        {2, 0, 33},     {2, 3400, 29}, {2, 40000, 0}, {6, 1000, 99},
    };
    for (const Case& c : cases) {
        gFieldsPerFrame = c.fields;
        clock.sleepCount = 0;
        EXPECT_EQ(PaceTick(1000, 1000 + c.tickMicros), c.sleptMs) << int(c.fields) << " " << c.tickMicros;
        ASSERT_EQ(clock.sleepCount, 1);
        EXPECT_EQ(clock.sleeps[0], (uint32_t)c.sleptMs);
    }
}

TEST_F(Pacing, TooTiredToSleep) {
    LogCapture log;
    gFieldsPerFrame = 3;
    // A counter that went backwards leaves more than a second to sleep.
    EXPECT_EQ(PaceTick(5000000, 1000), -1);
    EXPECT_EQ(clock.sleepCount, 0);
    EXPECT_TRUE(log.Contains("too tired to sleep, must code instead\n"));
}

TEST_F(Pacing, LoopRunsThirtyTicksASecondAtStart) {
    static FakeClock* sClock;
    static int sTicks;
    sClock = &clock;
    sTicks = 0;
    gLoopCalls.GameFrame = [] {
        sClock->Advance(5);  // a tick's own work
        if (++sTicks == 30) gQuit = 1;
    };
    gFieldsPerFrame = 2;
    TickLoop();
    gLoopCalls = kRealLoopCalls;
    gQuit = 0;
    EXPECT_EQ(sTicks, 30);
    // 30 ticks of 33 ms periods (28 ms slept each): just under a second.
    EXPECT_EQ(clock.sleptTotalMs, 30u * 28u);
    EXPECT_NEAR((double)clock.now / clock.freq, 0.99, 0.01);
    EXPECT_EQ(gTickDrawn.load(), 0);
}

}  // namespace
