// The cave played through the real tick while the render thread draws it: the hand walks onto the
// snow and jumps, so its shadow moves and shrinks and prints are laid and fade, all drawn from the
// published copies while the game thread changes them. Built with ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/drawsync.h"
#include "level/level.h"
#include "levels/demo_world.h"
#include "loop/render_thread.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/playerblock.h"

namespace {

struct CaveMarksThread : DemoLevelWorld {
    CaveMarksThread() { display = true; }
    int32_t keptRate = 0;
    void SetUp() override {
        DemoLevelWorld::SetUp();
        keptRate = gRenderRate;
        gRenderRate = 1000000;  // unpaced, so frames overlap the ticks
    }
    void TearDown() override {
        ShutdownRenderThread();
        gRenderRate = keptRate;
        PlatResetKeys();
        DemoLevelWorld::TearDown();
    }
};

// A tick as the tick loop runs it; the next starts once the render thread has taken this one up
// (or after a while), so that its drawing overlaps the next tick's changes.
void Tick() {
    GameFrame();
    gTickDrawn = 0;
    for (int i = 0; i < 200 && gTickDrawn.load() == 0; i++) std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void Hold(int bind, int ticks) {
    const KeyBinding kept = gKeyBindings[bind];
    gKeyBindings[bind] = {"", 0, VK_SPACE};
    PlatSetKey(VK_SPACE, true);
    for (int i = 0; i < ticks; i++) Tick();
    PlatSetKey(VK_SPACE, false);
    gKeyBindings[bind] = kept;
}

int Prints() {
    int n = 0;
    for (Decal* d = gDecalList.head.next; d && d != &gDecalList.head; d = d->next)
        n += d->texture == gFootprintTexture;
    return n;
}

TEST_F(CaveMarksThread, TheShadowAndPrintsAreDrawnWhileTheHandWalksAndJumpsOnTheSnow) {
    stnewlevel(kLevelCave);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    StartRenderThread();
    for (int i = 0; i < 20; i++) Tick();
    const uint32_t before = gFramesDrawn.load();
    int most = 0;
    Hold(kBindStickUp, 14);
    for (int jump = 0; jump < 3; jump++) {
        Hold(kBindA, 3);
        for (int i = 0; i < 30; i++) {
            Tick();
            most = std::max(most, Prints());
        }
        Hold(kBindStickUp, 6);
    }
    ShutdownRenderThread();
    EXPECT_GT(gFramesDrawn.load(), before + 20) << "the render thread drew while the world changed";
    EXPECT_GE(most, 2) << "the landings printed on the snow";
    ASSERT_NE(gHand.shad, nullptr);
}

}  // namespace
