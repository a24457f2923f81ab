// Software frames on the render thread while the game thread presses the software renderer's keys
// every tick: the settings reach drawing without a race (built with ThreadSanitizer by ./test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/keyboard.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "loop/publish.h"
#include "loop/render_thread.h"
#include "render/display.h"
#include "support/render_fixture.h"
#include "swrender/swdraw.h"

namespace {

// The render thread runs a world-pass hook that draws one triangle and bumps two atomic counters,
// while the test body plays the game thread: it takes the handover, sets keys, runs DebugKeys and
// publishes a snapshot. The hook must be in place before the thread starts, and the thread must be
// down before the hook and texture are reset.
std::atomic<uint32_t> gSwFrames{0};
std::atomic<uint32_t> gCurvedFrames{0};  // frames drawn with the quality setting on
std::vector<uint8_t> gSwTestTexels(64 * 64, 9);

// The world pass: one textured triangle through the software entry.
void DrawSoftwareTriangle() {
    const D3DTLVERTEX v[3] = {{100, 100, 0.5f, 0.5f, 0, 0, 0, 0},
                              {300, 120, 0.5f, 0.5f, 0, 0, 1, 0},
                              {150, 300, 0.5f, 0.5f, 0, 0, 0, 1}};
    const uint16_t indices[3] = {0, 1, 2};
    gSwTexture = {gSwTestTexels.data(), 64, 64};
    gSwMeshDraw = 1;
    SwDrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, indices, 3, 0);
    gSwMeshDraw = 0;
    if (gSwQuality.load()) gCurvedFrames++;
    gSwFrames++;
}

struct SwQualityThread : RenderWorld {
    void SetUp() override {
        RenderWorld::SetUp();
        gRenderMode = 1;
        ASSERT_EQ(InitDisplay(2), nullptr);
        gWorldPassHook = DrawSoftwareTriangle;
        gRenderRate = 1000000;
        gSwFrames = 0;
        gCurvedFrames = 0;
    }
    void TearDown() override {
        // Comes first because a running render thread could still call the hook and read the
        // settings reset below.
        ShutdownRenderThread();
        gWorldPassHook = nullptr;
        ReleaseDisplay();
        gFKeyPressed[5] = gFKeyPressed[6] = 0;
        gFKeyHeld[7] = gFKeyHeld[8] = 0;
        gSwQuality = 1;
        gSwSmooth = 1;
        gDisplayScaleSetting = 0.4875;
        gSwTexture = {nullptr, 0, 0};
        RenderWorld::TearDown();
    }
};

TEST_F(SwQualityThread, KeysToggledEveryTickWhileFramesDraw) {
    StartRenderThread();
    StartDrawing("software keys");
    uint32_t ticks = 0;
    // The tick cap ends the loop if frames stop coming; the count check below then fails instead
    // of hanging.
    while (gSwFrames.load() < 40 && ticks < 200000) {
        ApplyRenderHandover();
        ticks++;
        gGameState = GS_PLAY;
        // The two presses coincide on every sixth tick. The held keys swap every 20 ticks: key 8
        // up to tick 19, key 7 from 20 to 39.
        gFKeyPressed[5] = ticks % 3 == 0;
        gFKeyPressed[6] = ticks % 2 == 0;
        gFKeyHeld[8] = (ticks / 20) % 2 == 0;
        gFKeyHeld[7] = !gFKeyHeld[8];
        DebugKeys();
        PublishSnapshot();
        gTickDrawn = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    StopDrawing("software keys");
    ShutdownRenderThread();
    ApplyRenderHandover();
    EXPECT_GE(gSwFrames.load(), 40u);
    // Together the two bounds ask for at least one frame with the setting on and one with it off.
    EXPECT_GT(gCurvedFrames.load(), 0u);
    EXPECT_LT(gCurvedFrames.load(), gSwFrames.load());
}

}  // namespace
