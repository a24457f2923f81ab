// One tick and the world update, run for real on a small world, read back from what each step
// leaves behind; and the pacing of the tick loop.
#include "frontend/menu.h"
#include "loop/gameloop.h"
#include "world/fadeobjects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/joystick.h"
#include "core/keyboard.h"
#include "core/model.h"
#include "core/pads.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "core_support.h"
#include "frontend/fgobjs.h"
#include "frontend/savefiles.h"
#include "frontend/results.h"
#include "frontend/states.h"
#include "level/level.h"
#include "platform/plat_clock.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/bitmaps.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "render/text.h"
#include "level/level.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

namespace {

constexpr uint32_t kHandTickFlag = 0x1000;  // cleared when the hand's tick ends
constexpr uint8_t kBlurStart = 7;  // a uniform blur texture drifts to 9 in one pass

// A 4 x 4 8-bit texture record that the blur pass works on in place.
struct BlurTexture {
    alignas(4) uint8_t bytes[kTextureHeaderBytes + 16] = {};
    TextureRecord* Record() { return reinterpret_cast<TextureRecord*>(bytes); }
    void Fill() {
        *Record() = TextureRecord{};
        Record()->width = Record()->height = 4;
        Record()->texelSize = 1;
        memset(bytes + kTextureHeaderBytes, kBlurStart, 16);
    }
    bool Blurred() const { return bytes[kTextureHeaderBytes] != kBlurStart; }
};

// A small world in which the steps of the tick leave traces: a light counting down, the
// restart and bubble textures, a ball with a velocity to keep, the hand's tick flag, a sprite
// living out its life and a screen bitmap with frames. The level is 1, tick 5, nothing paused.
struct Tick : RenderWorld {
    ScratchPool pool;
    LogCapture log;
    Light light{};
    BlurTexture blur[2];
    Sprite sprite{};
    ScreenBitmap bitmap{};
    TextureRecord* frames[2] = {blur[0].Record(), blur[1].Record()};
    TextureSet frameSet{frames, 2, 2, {}};

    void SetUp() override {
        RenderWorld::SetUp();
        JallocInit(pool.memory.data(), (uint32_t)pool.memory.size());
        // The pool starts again: nothing of a menu built by an earlier case may stay listed.
        ResetMenus();
        ResetWorld();
        PlatResetKeys();
        gKeyEscapeHeld = gKeyEscapePressed = gKeyEnterHeld = gKeyEnterPressed = 0;
        memset(gPads, 0, sizeof gPads);
        memset(gPadInput, 0, sizeof gPadInput);
        gActivePad = 0;
        gFirstTick = 0;
        gPaused = 0;
        gQuitConfirm = 0;
        gFrameCount = 5;
        gTotalFrames = 0;
        gGameState = GS_PLAY;
        gLevel = 1;
        gTransitionFlags = 0;
        gPendingTransition = 0;
        gGameOverFrame = 0;
        gMenuPhase = 9;
        gCameraFlyFrames = 0;
        gCameraFlyFlags = 0;
        gCameraFollowOn = 0;
        gControlMode = 0;
        gFieldOfView = 45;
        gFieldOfViewTarget = 90;
        gJoystickPresent = 0;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;

        light = Light{};
        light.countdown = 5;
        for (int i = 0; i < 3; i++) light.colour[i] = light.targetColour[i] = 200;
        LinkAtEnd(gLights, &light);
        for (BlurTexture& b : blur) b.Fill();
        gBlurTextures[0] = blur[0].Record();
        gBlurTextures[1] = blur[1].Record();
        gBall.velocity = {1, 2, 3};
        gBall.prevVelocity = {};
        gHand.flags = kHandTickFlag;
        gCameraYaw = 1.5f;
        gCameraPrevYaw = 0;
        gPlayerBlock.jetFlags = 0x3;
        gCameraBlock.inLevel = 0;
        sprite = Sprite{};
        sprite.anim.mode = 1;
        sprite.totalLife = 10;
        sprite.lifeLeft = 5;
        LinkAtEnd(gSprites, &sprite);
        bitmap = ScreenBitmap{};
        bitmap.frameSet = &frameSet;
        LinkAtEnd(gScreenBitmaps, &bitmap);
    }
    void TearDown() override {
        gBlurTextures[0] = gBlurTextures[1] = nullptr;
        gFGObjCount = 0;
        gFirstTick = 1;
        gGameState = 0;
        gFrameCount = 0;
        gLevel = 0;
        gPaused = 0;
        gTransitionFlags = 0;
        gPendingTransition = 0;
        gMenuPhase = 0;
        gFieldOfView = gFieldOfViewTarget = 45;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
        PlatResetKeys();
        RenderWorld::TearDown();
        JallocReset();
    }
    static bool LevelTextShown() {
        for (TextItem* t = gTextList.head.next; t && t != &gTextList.head; t = t->next)
            if (strstr(t->text, "FOR CONTROLS")) return true;
        return false;
    }

    // What one world update did, step by step.
    struct WorldSeen {
        bool fieldOfView, restartBlur, bubbleBlur, cameraInLevel, ballKept, yawKept, handTickEnded, lightAged, jetCleared;
        bool operator==(const WorldSeen&) const = default;
    };
    WorldSeen Seen() const {
        return {gFieldOfView != 45,
                blur[0].Blurred(),
                blur[1].Blurred(),
                gCameraBlock.inLevel == 1,
                gBall.prevVelocity.y == 2,
                gCameraPrevYaw == 1.5f,
                (gHand.flags & kHandTickFlag) == 0,
                light.countdown == 4,
                gPlayerBlock.jetFlags == 0x2};
    }
};

TEST_F(Tick, WorldUpdateByState) {
    const WorldSeen all = {true, true, false, true, true, true, true, true, true};
    struct Case {
        const char* name;
        void (*setup)();
        WorldSeen seen;
    } cases[] = {
        {"in a level", [] {}, all},
        // Paused, only the camera's level flag is kept up.
        {"paused", [] { gPaused = 1; }, {false, false, false, true, false, false, false, false, false}},
        {"level 13 blurs the bubbles too", [] { gLevel = kLevelAtlantisBoss; }, {true, true, true, true, true, true, true, true, true}},
        // The intro and outro levels move the hand and the ball but give the player no control.
        {"cut-scene state", [] { gGameState = GS_PLAY_SKIPPABLE; }, {true, true, false, true, true, true, false, true, true}},
        {"not in game", [] { gGameState = GS_MENU; }, {true, true, false, false, false, true, false, true, true}},
        {"the hand steers the camera", [] { gControlMode = 1; }, {true, true, false, true, true, false, true, true, true}},
        {"a fly-to holds nothing of this", [] { gCameraFlyFrames = 3; gCameraFlyFlags = 6; }, all},
    };
    for (const Case& c : cases) {
        SetUp();
        c.setup();
        UpdateWorld();
        EXPECT_EQ(Seen(), c.seen) << c.name;
    }
}

TEST_F(Tick, FieldOfViewEases) {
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

TEST_F(Tick, ZoomFactorsAreOneAtFortyFive) {
    gFieldOfViewTarget = 45;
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

// What a tick does by game state: the level's step (the world update, the frame counters,
// the level's own logic and its text), the menu's count, the start of the next level.
TEST_F(Tick, FrameByState) {
    struct Case {
        int8_t state;
        bool levelStep;
        uint32_t counted;   // added to both frame counters
        bool startsLevel;   // the level number is out of range: the start logs and refuses it
        bool freesLevel = false;  // the screen's first tick frees the level, its counter with it
    } cases[] = {
        {GS_MENU, false, 1, false},         {GS_LEVEL_SELECT, false, 0, false},
        {GS_TIME_TRIAL, false, 0, false},   {GS_PLAY, true, 1, false},
        {GS_PLAY_SKIPPABLE, true, 1, false}, {GS_END_OF_LEVEL, false, 0, false},
        {GS_NEXT_LEVEL, false, 0, true},    {GS_END_OF_WORLD, false, 0, false},
        {GS_ENTER_WORLD, false, 0, true},   {GS_ERROR, false, 0, false, true},
        {GS_LANGUAGE, false, 0, false},     {GS_TITLE, false, 0, false},
        {6, false, 0, false},               {99, false, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        gGameState = c.state;
        gLevel = kLevelCount;
        const uint32_t serial = gStageSnapshot.serial;
        GameFrame();
        if (c.state == GS_LANGUAGE) {
            // The language state opens the title at once, its counters from 0.
            EXPECT_EQ(gGameState, GS_MENU);
            EXPECT_EQ(gMenuPage, 1);
            EXPECT_EQ(gMenuPhase, 0u);
            EXPECT_EQ(gFrameCount, 0u);
            EXPECT_EQ(gStageSnapshot.serial, serial + 1);
            log.Clear();
            continue;
        }
        EXPECT_EQ(gFieldOfView != 45, c.levelStep) << int(c.state);
        EXPECT_EQ(gMenuPhase == 0, c.levelStep) << int(c.state);
        EXPECT_EQ(LevelTextShown(), c.levelStep) << int(c.state);
        EXPECT_EQ(gFrameCount, c.freesLevel ? 0u : 5 + c.counted) << int(c.state);
        gErrorFrames = 0;
        EXPECT_EQ(gTotalFrames, c.counted) << int(c.state);
        EXPECT_EQ(log.Contains("Naht A level boyyo"), c.startsLevel) << int(c.state);
        EXPECT_EQ(gStageSnapshot.serial, serial + 1) << "every tick publishes " << int(c.state);
        log.Clear();
    }
}

// The first tick finds the joystick and the pads, reads the save files and then checks them
// (making the missing ones from the tables), and opens the title menu, which counts at once.
TEST_F(Tick, FirstTickLoadsSavesAndEntersTheTitle) {
    ScratchInstall install;
    mkdir((install.dir + "/data").c_str(), 0755);
    install.Write("data/hiscore.001", {1});
    ResetSaveTables();
    gFirstTick = 1;
    gGameState = 0;
    gCheatMask = 0xFF;
    gMenuFrameCount = 9;
    gFrameCount = 0;
    gActivePad = 3;
    gControllerConnected = 0;
    GameFrame();
    EXPECT_TRUE(install.Logged("Joystick test - "));
    EXPECT_EQ(gActivePad, 0);
    EXPECT_EQ(gControllerConnected, 1);
    EXPECT_TRUE(install.Logged("hiscore.001 is shorter than 48 bytes: not used")) << install.Log();
    struct stat st;
    for (const char* name : {"savegame.001", "times.001", "crc.001"})
        EXPECT_EQ(stat((install.dir + "/data/" + name).c_str(), &st), 0) << name;
    ASSERT_EQ(stat((install.dir + "/data/hiscore.001").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, (off_t)kHiScoreBytes) << "the short file was read first, then made anew";
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gCheatMask, 0u);
    EXPECT_EQ(gMenuFrameCount, 1u) << "the title built its scene on the first tick";
    EXPECT_EQ(gFirstTick, 0);
    EXPECT_EQ(gFrameCount, 1u);
    GameFrame();
    const std::string text = install.Log();
    EXPECT_EQ(text.find("Joystick test - "), text.rfind("Joystick test - ")) << "only the first tick sets up";
    ResetSaveTables();
}

TEST_F(Tick, CountersByState) {
    gGameState = GS_MENU;
    gFrameCount = 0;
    GameFrame();
    EXPECT_EQ(gFrameCount, 1u);
    EXPECT_EQ(gTotalFrames, 1u);
    gGameState = GS_PLAY;
    gPauseMenuOpen = 1;
    GameFrame();
    EXPECT_EQ(gFrameCount, 1u);  // the pause menu holds the level's clock
    EXPECT_EQ(gTotalFrames, 2u);
    gPauseMenuOpen = 0;
    gGameState = GS_END_OF_LEVEL;
    GameFrame();
    EXPECT_EQ(gFrameCount, 1u);
}

TEST_F(Tick, SecondLevelTickStartsDrawing) {
    for (uint32_t fc : {0u, 1u, 2u}) {
        SetUp();
        gFrameCount = fc;
        GameFrame();
        EXPECT_EQ(log.Contains("Start Drawing Requested from 'doPolu'"), fc == 1) << fc;
        log.Clear();
    }
}

// Every tick expires the last tick's texts, reads the keys and the pads and applies the
// developer keys; sprites and screen bitmaps step only while the game runs, bitmaps not
// while the quit question is asked.
TEST_F(Tick, EveryTickAndTheStepsThatPauseHolds) {
    struct Case {
        const char* name;
        uint8_t paused;
        uint32_t quitConfirm;
        bool stepped, bitmapStepped;
    } cases[] = {
        {"running", 0, 0, true, true},
        {"paused", 1, 0, false, false},
        {"quit question", 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        gGameState = GS_MENU;
        gPaused = c.paused;
        gQuitConfirm = c.quitConfirm;
        gDisplayScale = 3.0;
        TextItem* shortLived = PrintText(10, 10, -1, -1, -1, -1, 1.0f, 1.0f, 1, "ONE TICK", false, false);
        ASSERT_NE(shortLived, nullptr);
        const uint32_t texts = gTextList.count;
        PlatSetKey(VK_ESCAPE, true);
        GameFrame();
        EXPECT_EQ(gTextList.count, texts - 1) << c.name;
        EXPECT_EQ(gKeyEscapePressed, 1) << c.name;
        EXPECT_EQ(gDisplayScale, 1.0) << "menus show the picture at its size: " << c.name;
        EXPECT_EQ(sprite.lifeLeft, c.stepped ? 4 : 5) << c.name;
        EXPECT_EQ(bitmap.frame, c.bitmapStepped ? 1 : 0) << c.name;
    }
}

TEST_F(Tick, TheJoystickIsReadOnlyWhenOneWasFound) {
    for (uint8_t present : {0, 1}) {
        SetUp();
        gJoystickPresent = present;
        gJoyInfo.size = 0;
        GameFrame();
        EXPECT_EQ(gJoyInfo.size != 0, present != 0) << int(present);
    }
}

// The tick's last steps: the animations of the active actors and the foreground objects step
// while the game runs, and the draw list, nearest first, is built and published every tick.
TEST_F(Tick, AnimationsStepAndTheDrawListIsPublished) {
    for (uint8_t paused : {0, 1}) {
        SetUp();
        gPaused = paused;
        AnimRange range{0, 100, 1.0f};
        AnimState anims[2] = {};
        static Actor near, far, away, front;
        for (Actor* a : {&near, &far, &away, &front}) memset(a, 0, sizeof *a);
        for (AnimState& s : anims) {
            s.animCount = 1;
            s.current = 0;
            s.loop = 1;
            s.speed = 1.0f;
            s.ranges = &range;
        }
        near.anim = &anims[0];
        front.anim = &anims[1];
        gCameraEye.position = {0, 0, 0};
        far.position = {0, 0, 50};
        near.position = {0, 0, 10};
        away.position = {0, 0, gDrawDistance + 100};
        Activate(&far);
        Activate(&near);
        Activate(&away);
        gFGObjs[0] = &front;
        gFGObjCount = 1;
        GameFrame();
        EXPECT_EQ(anims[0].frame, paused ? 0.0f : 1.0f) << int(paused);
        EXPECT_EQ(anims[1].frame, paused ? 0.0f : 1.0f) << int(paused);
        ASSERT_EQ(gStageSnapshot.actorCount, 2u) << int(paused);
        EXPECT_EQ(gStageSnapshot.actors[0].actor, &near);
        EXPECT_EQ(gStageSnapshot.actors[1].actor, &far);
        EXPECT_FLOAT_EQ(far.cameraDistSq, 2500.0f);
    }
}

// What drawing wrote back lands first of all: the tick works and publishes from it.
TEST_F(Tick, TheRenderHandOverLandsBeforeTheTickUsesIt) {
    HandoverCameraPin({7, 8, 9}, {1, 1, 1});
    PostRenderHandover();
    static Actor nearThePin;
    memset(&nearThePin, 0, sizeof nearThePin);
    nearThePin.position = {7, 8, 10};
    Activate(&nearThePin);
    GameFrame();
    EXPECT_EQ(gCameraEye.position.x, 7);
    EXPECT_EQ(gStageSnapshot.camera.position.x, 7);
    EXPECT_FLOAT_EQ(nearThePin.cameraDistSq, 1.0f);
}

// A paused level tick still runs the level's step, frozen: drawing starts on the second tick,
// the camera keeps its level flag, but nothing moves and the level prints nothing.
TEST_F(Tick, PausedLevelTick) {
    gPaused = 1;
    gFrameCount = 1;
    GameFrame();
    EXPECT_TRUE(log.Contains("Start Drawing Requested from 'doPolu'"));
    EXPECT_EQ(gFrameCount, 2u);
    EXPECT_EQ(gFieldOfView, 45);
    EXPECT_EQ(gCameraBlock.inLevel, 1u);
    EXPECT_FALSE(LevelTextShown());
    EXPECT_EQ(light.countdown, 5);
}

// The intro is skipped by a held button or by the end of the first actor's animation; the
// request freezes the level at once, so the same tick's level step already stands still.
TEST_F(Tick, IntroSkip) {
    struct Case {
        const char* name;
        uint8_t level;
        bool enterHeld, animEnded, pending;
        bool skipped;
    } cases[] = {
        {"a button", 1, true, false, false, true},
        {"the animation's end", 1, false, true, false, true},
        {"neither", 1, false, false, false, false},
        {"already leaving", 1, true, false, true, false},
        {"the outro cannot be skipped", kLevelOutro, true, true, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        gGameState = GS_PLAY_SKIPPABLE;
        gLevel = c.level;
        gTransitionFlags = c.pending ? kTransitionPending : 0;
        static Actor first;
        static AnimState anim;
        memset(&first, 0, sizeof first);
        anim = AnimState{};
        anim.current = -1;
        anim.finished = c.animEnded ? 1 : 0;
        first.anim = &anim;
        first.position = {0, 0, 1e9f};
        Activate(&first);
        PlatSetKey(VK_RETURN, c.enterHeld);
        GameFrame();
        EXPECT_EQ(gPendingTransition, c.skipped ? TR_END_INTRO : 0) << c.name;
        EXPECT_EQ(gPaused, c.skipped ? 1 : 0) << c.name;
        EXPECT_EQ(gFieldOfView != 45, !c.skipped) << c.name;
    }
}

TEST_F(Tick, ScreenDepthFollowsTheFieldOfView) {
    gGameState = GS_MENU;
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
    gFieldsPerFrame = 2;
    TickLoop([] {
        sClock->Advance(5);  // a tick's own work
        if (++sTicks == 30) gQuit = 1;
    });
    gQuit = 0;
    EXPECT_EQ(sTicks, 30);
    // 30 ticks of 33 ms periods (28 ms slept each): just under a second.
    EXPECT_EQ(clock.sleptTotalMs, 30u * 28u);
    EXPECT_NEAR((double)clock.now / clock.freq, 0.99, 0.01);
    EXPECT_EQ(gTickDrawn.load(), 0);
}

}  // namespace
