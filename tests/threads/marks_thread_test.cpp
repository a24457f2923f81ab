// Shadows, decals and a blur trail drawn on the render thread while the game thread moves the
// casters, grows the trail and lays, fades and deletes decals every tick: drawing reads only the
// published copies. Built with
// ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/components.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/model.h"
#include "core/snapshot.h"
#include "core/view.h"
#include "loop/render_thread.h"
#include "player/decals.h"
#include "player/playerblock.h"
#include "player/shadows.h"
#include "player/water.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/texbank.h"
#include "support/render_fixture.h"
#include "world/collisiontri.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

// Raised on the render thread and polled by the test on the game thread, so it is atomic; a value
// above zero means a whole world pass has finished.
std::atomic<uint32_t> gMarkPasses{0};

struct MarksThread : RenderWorld {
    // Backs the Jalloc heap for the whole test; as a member it outlives the test body and is still
    // there while TearDown resets the lists.
    std::vector<uint8_t> pool = std::vector<uint8_t>(4u << 20);
    void SetUp() override {
        RenderWorld::SetUp();
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetDecals();
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        gMarkPasses = 0;
        gWorldPassHook = [] {
            DrawObjects();
            gMarkPasses++;
        };
        gRenderRate = 1000000;
    }
    void TearDown() override {
        // The render thread must end first, since a frame in progress could still be using the
        // display and the lists released below.
        ShutdownRenderThread();
        ReleaseDisplay();
        ResetDecals();
        ResetBlurs();
        // This and the ripple texture point at locals of the test body, which are gone by now, so
        // they are cleared before another test can follow them.
        gPlayerBlock.aimGhost = nullptr;
        gRippleTexture = nullptr;
        gGameState = 0;
        RenderWorld::TearDown();
    }
};

TEST_F(MarksThread, ShadowsDecalsAndTrailsAreDrawnFromTheirCopiesWhileTheyChange) {
    CollisionTriangle floor{};
    floor.normal = {0.0f, 1.0f, 0.0f};
    Act_Shad shad{};
    shad.floor = &floor;
    shad.floorNormal = floor.normal;
    shad.size = 6.0f;
    shad.alpha = 200;
    ModelNode node{};
    ObjectModel model{};
    model.root = &node;
    Actor caster{};
    caster.model = &model;
    caster.alpha = 100;
    caster.scale = {1, 1, 1};
    caster.rotation = {0, 0, 0, 1};
    caster.flags = kActShadow;
    caster.shad = &shad;
    Draw(&caster);
    TextureRecord ripple{};
    gRippleTexture = &ripple;
    gGameState = GS_PLAY;
    gCameraEye.position = {0, 50, -200};
    // The wind-up preview's shadow and a trail, published apart from the draw list.
    Effect ghost{};
    Act_Shad ghostShad{};
    ghostShad.floor = &floor;
    ghost.inUse = 1;
    ghost.actor.shad = &ghostShad;
    gPlayerBlock.aimGhost = &ghost;
    // Static because the trail stays linked after the test body returns, until TearDown resets the
    // blurs; it is cleared by hand since a repeated run would find the old contents.
    static Blur trail;
    trail = {};
    ResetBlurs();
    LinkBlur(&trail);
    const Vec3 tip = {0, 20, 0}, inner = {0, 30, 0};
    InitBlur(&trail, &tip, &inner, 255, 0, 20, 20);
    StartRenderThread();
    StartDrawing("marks");
    for (int tick = 0; tick < 400; tick++) {
        ApplyRenderHandover();
        // The caster sweeps x from -20 to 19 and y from 10 to 16, and the drop follows its height:
        // tick 45 gives x -15, y 13 and drop 13.
        caster.position = {float(tick % 40) - 20.0f, 10.0f + float(tick % 7), 0.0f};
        shad.drop = caster.position.y;
        caster.cameraDistSq = 40000.0f;
        ghost.actor.position = {20.0f - float(tick % 40), 10.0f, 5.0f};
        ghostShad.drop = float(tick % 5);
        const Vec3 a = {float(tick % 25), 20.0f, 0.0f}, b = {float(tick % 25), 30.0f, 0.0f};
        AddBlurSegment(&trail, &a, &b);
        if (tick % 3 == 0) SpawnSplashRipples(float(tick % 30), 0.0f, 0.0f, 2.0f, 2, nullptr);
        UpdateDecals();
        // Publishing comes after all of the tick's changes, and the flag is cleared last so that
        // the render thread takes up a complete new copy.
        PublishSnapshot();
        gTickDrawn = 0;
        if (tick % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The ticks may all finish before a slow build draws its first frame, so this allows at least
    // two seconds for one pass.
    for (int i = 0; i < 20000 && gMarkPasses.load() == 0; i++) std::this_thread::sleep_for(std::chrono::microseconds(100));
    StopDrawing("marks");
    ShutdownRenderThread();
    EXPECT_GT(gMarkPasses.load(), 0u);
    EXPECT_LE(gDecalList.count, kDecalLimit + 2);  // the limit held while they came and went
}

}  // namespace
