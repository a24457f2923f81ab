// The lockstep runner: every published tick drawn once on the calling thread, the same way
// on every run.
#include "core/jalloc.h"
#include "frontend/menu.h"
#include "level/level.h"
#include "loop/lockstep.h"
#include "core/view.h"

#include <gtest/gtest.h>

#include "core/render_random.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/snapshot.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

namespace {

struct Drawn {
    uint32_t serial;
    float depth;
    uint32_t random;
    bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> gDrawn;
int gTick = 0;

// A tick that publishes its number, stops drawing over ticks 3 and 4 and starts it again in 5.
void FakeTick() {
    gTick++;
    if (gTick == 3) StopDrawing("load");
    if (gTick == 5) StartDrawing("doPolu");
    gScreenDepth = (float)gTick;
    PublishSnapshot();
}

struct Lockstep : RenderWorld {
    std::vector<uint8_t> pool = std::vector<uint8_t>(4u << 20);  // the menu the real tick builds
    void SetUp() override {
        RenderWorld::SetUp();
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetMenus();
        gFieldsPerFrame = 3;
    }
    void TearDown() override {
        ResetMenus();
        ResetWorld();
        gFieldsPerFrame = 2;
        gScreenDepth = -660;
        RenderWorld::TearDown();
    }
    std::vector<Drawn> Run(int ticks, FakeClock* clock) {
        Reset();
        gWorldPassHook = [] {
            gDrawn.push_back({gRenderSnapshot.serial, gRenderSnapshot.screenDepth, RenderRandom(1000)});
        };
        gDrawn.clear();
        gTick = 0;
        EXPECT_EQ(RunLockstep(clock, ticks, FakeTick), ticks);
        return gDrawn;
    }
};

TEST_F(Lockstep, EachTickIsDrawnOnceAndRunsRepeatExactly) {
    FakeClock first, second;
    std::vector<Drawn> a = Run(8, &first);
    std::vector<Drawn> b = Run(8, &second);
    // Ticks 3 and 4 were published while drawing was stopped; tick 5 starts it again.
    std::vector<float> depths;
    for (const Drawn& d : a) depths.push_back(d.depth);
    EXPECT_EQ(depths, (std::vector<float>{1, 2, 5, 6, 7, 8}));
    for (size_t i = 1; i < a.size(); i++) EXPECT_GT(a[i].serial, a[i - 1].serial);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.sleptTotalMs, second.sleptTotalMs);
    EXPECT_EQ(first.sleptTotalMs, 8u * 50);  // the ticks took no time: whole 20-a-second periods
}

TEST_F(Lockstep, StopsAtQuitAndIsRefusedWhileTheRenderThreadRuns) {
    FakeClock clock;
    auto quitInSecond = [] {
        if (++gTick == 2) gQuit = 1;
        PublishSnapshot();
    };
    gTick = 0;
    EXPECT_EQ(RunLockstep(&clock, 10, quitInSecond), 2);
    gQuit = 0;
    LogCapture log;
    EXPECT_EQ(RunLockstep(nullptr, 3), 0);
    StartRenderThread();
    EXPECT_EQ(RunLockstep(&clock, 3), 0);
    ShutdownRenderThread();
    EXPECT_TRUE(log.Contains("Lockstep refused: the render thread is running"));
}

// Without a tick of its own the runner runs the game's: five menu ticks, each drawn once.
TEST_F(Lockstep, RunsTheRealTick) {
    FakeClock clock;
    gFirstTick = 0;
    gGameState = GS_MENU;
    gTotalFrames = 0;
    EXPECT_EQ(RunLockstep(&clock, 5), 5);
    EXPECT_EQ(gFrameCount, 5u);
    EXPECT_EQ(gTotalFrames, 5u);
    EXPECT_EQ(gFramesDrawn.load(), 5u);
    EXPECT_EQ(gRenderSnapshot.serial, gStageSnapshot.serial);
    gFirstTick = 1;
    gGameState = GS_PLAY;
    gTotalFrames = 0;
}

}  // namespace
