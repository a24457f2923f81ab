// Shots fired, moved, hit and freed on the game thread every tick while the render thread draws
// their models and trail sprites: drawing reads only the published copies. Built with
// ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/model.h"
#include "core/snapshot.h"
#include "core/view.h"
#include "enemies/projectiles.h"
#include "loop/render_thread.h"
#include "player/water.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "support/render_fixture.h"
#include "world/effects.h"

namespace {

std::atomic<uint32_t> gShotPasses{0};

struct ShotsThread : RenderWorld {
    std::vector<uint8_t> pool = std::vector<uint8_t>(4u << 20);
    TextureSet savedSets[kEffectTextureSets];
    ProjectileType savedTypes[kProjectileTypes];
    void SetUp() override {
        RenderWorld::SetUp();
        JallocInit(pool.data(), (uint32_t)pool.size());
        memcpy(savedSets, gEffectTextureSets, sizeof savedSets);
        memcpy(savedTypes, gProjectileTypes, sizeof savedTypes);
        InitWaterList();
        InitProjectiles();
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        gShotPasses = 0;
        gWorldPassHook = [] {
            DrawObjects();
            gShotPasses++;
        };
        gRenderRate = 1000000;
    }
    void TearDown() override {
        ShutdownRenderThread();
        FreeAllProjectiles();
        ReleaseDisplay();
        memcpy(gEffectTextureSets, savedSets, sizeof savedSets);
        memcpy(gProjectileTypes, savedTypes, sizeof savedTypes);
        gGameState = 0;
        RenderWorld::TearDown();
    }
};

TEST_F(ShotsThread, ShotsComeAndGoWhileFramesDraw) {
    Mesh mesh{};
    ModelNode node{};
    node.mesh = &mesh;
    ObjectModel model{};
    model.root = &node;
    for (ProjectileType& t : gProjectileTypes)
        if (t.partCount == 0) t.model = &model;
    TextureRecord frame{};
    frame.width = frame.height = 16;
    TextureRecord* frames[1] = {&frame};
    for (TextureSet& s : gEffectTextureSets) {
        s.frames = frames;
        s.count = 1;
    }
    // The scenery that gives the scene its draw list, so the shots join it.
    Actor post{};
    post.model = &model;
    post.alpha = 100;
    post.scale = {1, 1, 1};
    post.rotation = {0, 0, 0, 1};
    Draw(&post);
    gGameState = GS_PLAY;
    gLevel = kLevelAssaultCourse;
    gCameraEye.position = {0, 50, -200};
    StartRenderThread();
    StartDrawing("shots");
    int32_t most = 0;
    for (int tick = 0; tick < 400; tick++) {
        ApplyRenderHandover();
        const Vec3 at = {float(tick % 40) - 20.0f, 30.0f, 0.0f}, v = {0.5f, 0.0f, 1.0f};
        if (tick % 4 == 0) LaunchProjectile(4, &at, &v);           // a spark with its two sprites
        if (tick % 9 == 0) LaunchProjectile(20, &at, &v);          // a tooth model
        if (tick % 25 == 0) FreeProjectile(gProjectileList.prev);  // the oldest taken early
        UpdateProjectiles();
        gFrameCount++;
        most = gProjectileCount > most ? gProjectileCount : most;
        PublishSnapshot();
        gTickDrawn = 0;
        if (tick % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 20000 && gShotPasses.load() == 0; i++) std::this_thread::sleep_for(std::chrono::microseconds(100));
    StopDrawing("shots");
    ShutdownRenderThread();
    EXPECT_GT(gShotPasses.load(), 0u);
    EXPECT_GT(most, 10);
}

}  // namespace
