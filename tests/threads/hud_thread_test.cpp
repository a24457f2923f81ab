// The HUD drawn on the render thread while the game thread changes what it shows every tick and
// pops its elements: drawing reads only the render copy, and the eased elements come back through
// the hand-over. Built with ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/progress.h"
#include "core/snapshot.h"
#include "frontend/hud.h"
#include "loop/publish.h"
#include "loop/render_thread.h"
#include "render/display.h"
#include "render/text.h"
#include "support/render_fixture.h"

namespace {

struct HudThread : RenderWorld {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    void SetUp() override {
        RenderWorld::SetUp();
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        gRenderRate = 1000000;
        gGameState = GS_PLAY;
        gLevel = kLevelAtlantisBoss;  // the boss bars too
        gFrameCount = 1;
        gPlayerStats = PlayerStats{};
        gGemTotal = 0;
        SetupHud(kLevelAtlantisBoss);
    }
    void TearDown() override {
        ShutdownRenderThread();
        ForgetHud();
        InitTextList();
        ReleaseDisplay();
        gPlayerStats = PlayerStats{};
        gGameState = GS_MENU;
        gLevel = 0;
        gFrameCount = 0;
        RenderWorld::TearDown();
    }
    static void Tick(uint32_t tick) {
        ApplyRenderHandover();
        gPlayerStats.score = (int32_t)tick * 10;
        gPlayerStats.lives = (int32_t)(tick % 12) - 1;
        gPlayerStats.energy = (int32_t)(tick % 4);
        gPlayerStats.powerUpTimers[tick % 15] = (int32_t)(tick % 300);
        if (tick % 17 == 0) gHud[kHudScore].scale = 3000;  // a pop
        gFrameCount++;
        PublishSnapshot();
        gTickDrawn = 0;
    }
};

TEST_F(HudThread, DrawnWhileItChanges) {
    StartRenderThread();
    StartDrawing("hud");
    const uint32_t before = gFramesDrawn.load();
    uint32_t ticks = 0;
    while (gFramesDrawn.load() < before + 40 && ticks < 200000) {
        Tick(++ticks);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    StopDrawing("hud");
    ShutdownRenderThread();
    EXPECT_GE(gFramesDrawn.load(), before + 40);
    // The last frames' easing came back to the game: the energy element never rose past its
    // target, and the popped score eased down from its pop.
    ApplyRenderHandover();
    EXPECT_GT(gHud[kHudEnergy].scale, 0);
    EXPECT_LE(gHud[kHudEnergy].scale, 512);
    EXPECT_LE(gHud[kHudScore].scale, 3000);
}

}  // namespace
