// The render thread against the game thread: the handshake under load, videos, deferred
// frees and shutdown. Built with ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/jalloc.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/snapshot.h"
#include "core/exit.h"
#include "support/render_fixture.h"

namespace {

std::atomic<uint32_t> gLastSerial{0};
std::atomic<uint32_t> gFrames{0};
std::atomic<uint32_t> gRepeats{0};      // a tick drawn a second time
std::atomic<uint32_t> gTorn{0};         // a render copy mixing two ticks
std::atomic<uint32_t> gWhileStopped{0};  // a frame begun while the game had drawing stopped
std::atomic<bool> gStopped{false};

// Stands in for the world pass: checks the frame's tick against the ones drawn before it.
void CheckFrame() {
    const RenderSnapshot& R = gRenderSnapshot;
    if (gStopped) gWhileStopped++;
    uint32_t last = gLastSerial.load();
    if (R.serial <= last) gRepeats++;
    gLastSerial = R.serial;
    for (uint32_t i = 0; i < R.textCount; i++)
        if (R.texts[i].x != (int32_t)R.serial || R.textCount != R.serial % 7 + 1) gTorn++;
    gFrames++;
}

TextItem gTexts[8];

// One tick's worth of world: texts that carry the number of the tick that publishes them.
void PublishTick(uint32_t serial) {
    EmptyList(gTextList);
    for (uint32_t i = 0; i < serial % 7 + 1; i++) {
        gTexts[i].x = (int32_t)serial;
        LinkAtEnd(gTextList, &gTexts[i]);
    }
    PublishSnapshot();
    gTickDrawn = 0;
}

struct RenderThread : RenderWorld {
    void SetUp() override {
        RenderWorld::SetUp();
        gLastSerial = 0;
        gFrames = 0;
        gRepeats = 0;
        gTorn = 0;
        gWhileStopped = 0;
        gStopped = false;
        gWorldPassHook = CheckFrame;
        gRenderRate = 1000000;  // no pacing sleep: the handshake is what is measured here
    }
    static void WaitFor(const std::atomic<uint32_t>& v, uint32_t atLeast) {
        for (int i = 0; i < 20000 && v.load() < atLeast; i++) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
};

TEST_F(RenderThread, ThousandsOfStopStartPairsWhileTicksPublish) {
    StopDrawing("main");
    uint32_t serial = 0;
    PublishTick(++serial);
    StartRenderThread();
    StartDrawing("stress");
    for (int pair = 0; pair < 5000; pair++) {
        PublishTick(++serial);
        if (pair % 3 == 0) PublishTick(++serial);
        StopDrawing("stress");
        gStopped = true;
        PublishTick(++serial);  // while stopped: never drawn
        gStopped = false;
        if (pair % 5 == 0) StartDrawing("stress");  // a second start returns at once
        StartDrawing("stress");
    }
    PublishTick(++serial);
    WaitFor(gLastSerial, serial);
    ShutdownRenderThread();
    EXPECT_EQ(gRepeats.load(), 0u);
    EXPECT_EQ(gTorn.load(), 0u);
    EXPECT_EQ(gWhileStopped.load(), 0u);
    EXPECT_EQ(gLastSerial.load(), serial);
    EXPECT_GT(gFrames.load(), 0u);
    EXPECT_FALSE(RenderThreadRunning());
}

TEST_F(RenderThread, AVideoNeverHoldsUpTheHandshakeAndDrawsNothing) {
    StartRenderThread();
    PublishTick(1);
    WaitFor(gFrames, 1);
    ASSERT_EQ(gFrames.load(), 1u);
    // The video raises its flag first, then stops drawing; the menu starts it again mid-video.
    gVideoPlaying = 1;
    StopDrawing("video");
    PublishTick(2);
    StartDrawing("video");
    StopDrawing("video");
    StartDrawing("video");
    PublishTick(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(gFrames.load(), 1u);
    gVideoPlaying = 0;
    WaitFor(gLastSerial, 3);
    EXPECT_EQ(gLastSerial.load(), 3u);
    ShutdownRenderThread();
}

TEST_F(RenderThread, FreedBlocksWaitUntilTheRenderCopyHasMovedOn) {
    std::vector<uint8_t> pool(64 * 1024);
    JallocInit(pool.data(), (uint32_t)pool.size());
    StartRenderThread();
    void* block = Jalloc(64, 1, "Bullet");
    void* keep = block;
    PublishTick(1);
    WaitFor(gLastSerial, 1);
    Jfree(&block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(RetiredBlockCount(), 1);
    ApplyRenderHandover();  // the render copy still holds tick 1, which may point into it
    EXPECT_EQ(RetiredBlockCount(), 1);
    EXPECT_EQ(gJallocBlocks.blocks[0].status, 1);
    PublishTick(2);
    WaitFor(gLastSerial, 2);
    ApplyRenderHandover();
    EXPECT_EQ(RetiredBlockCount(), 0);
    // Freed at once while drawing is stopped: nothing reads the snapshot.
    void* other = Jalloc(32, 1, "Bullet");
    StopDrawing("free");
    Jfree(&other);
    EXPECT_EQ(RetiredBlockCount(), 0);
    ShutdownRenderThread();
    (void)keep;
    JallocReset();
}

TEST_F(RenderThread, ShutdownFromInsideAFrameEndsTheLoopAndThenJoins) {
    gWorldPassHook = [] {
        ShutdownRenderThread();  // a fault in drawing on its way out of the process
        gFrames++;
    };
    StartRenderThread();
    PublishTick(1);
    WaitFor(gFrames, 1);
    for (int i = 0; i < 20000 && RenderThreadRunning(); i++) std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_FALSE(RenderThreadRunning());
    ShutdownRenderThread();
    ShutdownRenderThread();
    // Handshakes without the thread answer themselves.
    StopDrawing("after");
    StartDrawing("after");
    EXPECT_EQ(gDrawAck.load(), 1);
    StartRenderThread();  // and it can be started again
    PublishTick(2);
    WaitFor(gFrames, 2);
    EXPECT_EQ(gFrames.load(), 2u);
}

}  // namespace

namespace {

// Every way out joins a drawing render thread first, and the exit code is kept.
TEST_F(RenderThread, AnExitFromTheGameThreadJoinsTheRenderThread) {
    EXPECT_EXIT(
        {
            StartRenderThread();
            StartDrawing("level");
            PublishTick(1);
            GameExit(3);
        },
        testing::ExitedWithCode(3), "");
}

// A fatal fault inside a frame: the render thread parks, the game thread leaves at its next
// check with the fault's code, and nothing waits on the parked thread on the way out.
TEST_F(RenderThread, AnExitTakenInsideAFrameLeavesFromTheGameThread) {
    EXPECT_EXIT(
        {
            gWorldPassHook = [] { GameExit(7); };
            StartRenderThread();
            for (uint32_t i = 1; i < 20000; i++) {
                StopDrawing("fault");  // answers itself once the thread is parked
                StartDrawing("fault");
                PublishTick(i);
                ExitIfRenderThreadAsked();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            exit(99);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
