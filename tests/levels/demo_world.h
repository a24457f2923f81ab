// The demo install as the install folder, a pool and a clean drawing state, for running the
// assault course through the real tick.
#pragma once
#include "loop/gameloop.h"
#include "loop/lockstep.h"
#include "core/snapshot.h"
#include "levels/level_fixture.h"
#include "render/display.h"
#include "render/texbank.h"
#include "world/banks.h"
#include "render/tuvo.h"
#include "support/render_fixture.h"
#include "core/view.h"
#include "level/tips.h"
#include "level/restart.h"
#include "core/pads.h"
#include "core/keyboard.h"
#include "frontend/states.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "tools/lib/cfgwrite.h"
#include "core/exit.h"
#include "core/maths.h"

#include <cstdio>
#include <cstdlib>

struct DemoLevelWorld : RenderWorld {
    std::vector<uint8_t> pool = std::vector<uint8_t>(16u << 20);
    bool display = false;  // a real display and textures, for pictures
    uint32_t renderMode = 0;
    void SetUp() override {
        RenderWorld::SetUp();
        gRenderMode = renderMode;
        JallocInit(pool.data(), (uint32_t)pool.size());
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", BRISKO_DEMO_DIR);
        PlatFlushPathCache();
        if (display) {
            // Pictures are made with the demo install's display options.
            gTexture1555 = (uint8_t)DefaultConfigValues().options[2];
            TUVO_Init();
            InitBankServices();
            ASSERT_EQ(InitDisplay(2), nullptr);
        }
        ResetSaveTables();
        gCurrentSlot = 0;
        gFirstTick = 0;
        gFieldsPerFrame = 3;
        SeedRandom();  // as a fresh process: what an earlier run drew is not this one's
    }
    void TearDown() override {
        FreeLevel();
        FreeObjectBanks();
        // The banks' blocks live in this run's pool: none may outlive it into the next run.
        FreeTextureBanks();
        if (display) ReleaseDisplay();
        gTexture1555 = 0;
        gRenderMode = 0;
        gScreenBpp = 16;
        ResetWorld();
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        gFieldsPerFrame = 2;
        gScreenDepth = -660;
        gFrameCount = gTotalFrames = 0;
        gMenuFrameCount = 0;  // the next run's menu builds its scene (and lights) again
        // A run that lost the last life leaves the game-over sequence running; the next run
        // starts without it.
        gGameOverFrame = 0;
        gPaused = 0;
        RenderWorld::TearDown();
    }
};

// The assault course started and run through the real tick.
// The course greets the player with its first hint at tick 67, and the page waits for a press
// with the world paused; runs about something else go on without the greeting (the figure stays).
inline void WithoutGreeting() {
    for (Tip* tip = gTipList.head.next; tip && tip != &gTipList.head; tip = tip->next)
        if (tip->number == 0) tip->number = 1;
}
// The course opens with the hand jumping out of its restart post, its controls held; runs about
// something else start once that is over.
constexpr int kCourseOpeningTicks = 90;
inline void PlayThroughOpening(FakeClock* clock) {
    WithoutGreeting();
    ASSERT_EQ(RunLockstep(clock, kCourseOpeningTicks), kCourseOpeningTicks);
    ASSERT_EQ(RestartCountdown(), 0);
    ASSERT_EQ(gPlayerControlLock, 0u);
}
// Holds a pad button down for the given ticks through a key bound to it, calling each() after
// every tick, then lets it go and puts the binding back.
template <typename Each>
inline void PressFor(FakeClock* clock, int bind, int ticks, Each each) {
    const KeyBinding kept = gKeyBindings[bind];
    gKeyBindings[bind] = {"", 0, VK_SPACE};
    PlatSetKey(VK_SPACE, true);
    for (int i = 0; i < ticks; i++) {
        ASSERT_EQ(RunLockstep(clock, 1), 1);
        each();
    }
    PlatSetKey(VK_SPACE, false);
    gKeyBindings[bind] = kept;
}
inline void PressFor(FakeClock* clock, int bind, int ticks) {
    PressFor(clock, bind, ticks, [] {});
}
struct CourseRun : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    void Start() {
        stnewlevel(9);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        WithoutGreeting();
    }
    void Tick(int n = 1) { ASSERT_EQ(RunLockstep(&clock, n), n); }
};

// Every level of the demo install in turn, with a display (textures are only made with one) and
// the system textures loaded as at start-up; a fatal exit names its level before the process goes.
inline int gRunningLevel = -1;
struct InstallRun : DemoLevelWorld {
    LogCapture log;
    InstallRun() { display = true; }
    void SetUp() override {
        DemoLevelWorld::SetUp();
        gExitHook = [](int code) {
            fprintf(stderr, "level %d left the game with exit %d\n", gRunningLevel, code);
            std::_Exit(code);
        };
        gBallLeftLevel = -1;
        LoadTextureBank(18);
    }
    void TearDown() override {
        gExitHook = nullptr;
        gDemoMode = 0;
        DemoLevelWorld::TearDown();
    }
};
