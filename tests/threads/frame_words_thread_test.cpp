// Real frames on the render thread while the game thread changes the game state, the level and
// the fog colour every tick: the frame decides by and clears with the words of the tick it
// draws, read from the render copy only. Built with ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/config.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "loop/publish.h"
#include "loop/render_thread.h"
#include "render/device.h"
#include "render/display.h"
#include "render/lights.h"
#include "support/render_fixture.h"

namespace {

// What tick n publishes: every state the frame takes another path in (the error screen draws
// no world, the time trial no software frame, the cut-scene levels pin the camera), every
// level, and a fog colour of its own.
constexpr int8_t kStates[] = {GS_PLAY, GS_MENU, GS_ERROR, GS_TIME_TRIAL, GS_PLAY_SKIPPABLE, GS_LEVEL_SELECT};
int8_t StateOf(uint32_t tick) { return kStates[tick % (sizeof kStates / sizeof kStates[0])]; }
uint8_t LevelOf(uint32_t tick) { return uint8_t(tick * 7 % kLevelCount); }
uint32_t FogOf(uint32_t tick) { return (tick * 0x1F3A5Bu) & 0xFFFFFFu; }

std::atomic<uint32_t> gFrameEnds{0};
std::atomic<uint32_t> gWrongWords{0};       // a frame whose words were not its tick's
std::atomic<uint32_t> gWrongBackground{0};  // a clear not in its tick's fog colour
std::atomic<uint32_t> gBackgroundsSeen{0};
std::atomic<uint32_t> gLastDrawn{0};
uint32_t gPrevFrame = 0;   // gFramesDrawn at the last world pass (render thread only)
uint32_t gPrevSerial = 0;  // the tick that pass drew

// The world pass of each frame: the words must be the drawn tick's, and the back buffer was
// cleared by the frame before, in that frame's fog colour.
void CheckWorldPass() {
    const RenderSnapshot& R = gRenderSnapshot;
    if (R.gameState != StateOf(R.serial) || R.level != LevelOf(R.serial) || R.scene.fogColour != FogOf(R.serial))
        gWrongWords++;
    uint32_t frame = gFramesDrawn.load();
    if (gPrevSerial != 0 && frame == gPrevFrame + 1) {
        uint16_t cleared = uint16_t(gBackBuffer->pixels[0] | gBackBuffer->pixels[1] << 8);
        if (cleared != BackgroundColour(FogOf(gPrevSerial))) gWrongBackground++;
        gBackgroundsSeen++;
    }
    gPrevFrame = frame;
    gPrevSerial = R.serial;
    gLastDrawn = R.serial;
    gFrameEnds++;
}

struct FrameWords : RenderWorld {
    void SetUp() override {
        RenderWorld::SetUp();
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        gWorldPassHook = CheckWorldPass;
        gRenderRate = 1000000;  // no pacing sleep: as many frames as the ticks allow
        gFrameEnds = 0;
        gWrongWords = 0;
        gWrongBackground = 0;
        gLastDrawn = 0;
        gBackgroundsSeen = 0;
        gPrevFrame = gPrevSerial = 0;
    }
    void TearDown() override {
        ShutdownRenderThread();
        gWorldPassHook = nullptr;
        ReleaseDisplay();
        gFogColour = 0;
        RenderWorld::TearDown();
    }
    // One tick of the game thread: the hand-over of the frames before, new words, the publish.
    static void Tick(uint32_t tick) {
        ApplyRenderHandover();
        gGameState = StateOf(tick);
        gLevel = LevelOf(tick);
        gFogColour = FogOf(tick);
        PublishSnapshot();
        gTickDrawn = 0;
    }
};

TEST_F(FrameWords, EachFrameDecidesAndClearsByItsOwnTick) {
    StartRenderThread();
    StartDrawing("words");
    // The game keeps ticking while frames draw, until enough frames have run under ticks that
    // changed the words.
    uint32_t ticks = 0;
    while (gFrameEnds.load() < 40 && ticks < 200000) {
        Tick(++ticks);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    StopDrawing("words");
    ShutdownRenderThread();
    ApplyRenderHandover();
    EXPECT_GE(gFrameEnds.load(), 40u);
    EXPECT_GE(gBackgroundsSeen.load(), 10u);
    EXPECT_EQ(gWrongWords.load(), 0u);
    EXPECT_EQ(gWrongBackground.load(), 0u);
}

}  // namespace
