// Shots fired, moved, hit and freed on the game thread every tick while the render thread draws
// their models and trail sprites, and creatures animating and shooting beside them: drawing reads
// only the published copies. Built with ThreadSanitizer by ./test.sh.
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
#include "core/namehash.h"
#include "core/pads.h"
#include "core/snapshot.h"
#include "core/view.h"
#include "enemies/creatures.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "loop/render_thread.h"
#include "player/water.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "support/render_fixture.h"
#include "world/anim.h"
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
        for (int i = 0; i < 2; i++) memset(&gNmeArray[i], 0, sizeof gNmeArray[i]);
        gNmeCount = 0;
        gGameState = 0;
        gLevel = 0;
        RenderWorld::TearDown();
    }
    // Waits for a first world pass, then stops the render thread.
    static void FinishDrawing(const char* label) {
        for (int i = 0; i < 20000 && gShotPasses.load() == 0; i++) std::this_thread::sleep_for(std::chrono::microseconds(100));
        StopDrawing(label);
        ShutdownRenderThread();
    }
    // Every model shot takes the model, every effect and trail sprite the one frame.
    TextureRecord frame{};
    TextureRecord* frames[1] = {&frame};
    void StandIns(ObjectModel* model) {
        for (ProjectileType& t : gProjectileTypes)
            if (t.partCount == 0) t.model = model;
        frame.width = frame.height = 16;
        for (TextureSet& s : gEffectTextureSets) {
            s.frames = frames;
            s.count = 1;
        }
    }
};

TEST_F(ShotsThread, ShotsComeAndGoWhileFramesDraw) {
    Mesh mesh{};
    ModelNode node{};
    node.mesh = &mesh;
    ObjectModel model{};
    model.root = &node;
    StandIns(&model);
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
    FinishDrawing("shots");
    EXPECT_GT(gShotPasses.load(), 0u);
    EXPECT_GT(most, 10);
}

// One creature's body: its components, its animations and its model.
struct Body {
    ActBeh beh{};
    ActCol col{};
    Act_Stats stats{};
    AnimRange ranges[16]{};
    AnimState anim{};
    void Give(NmeRecord* e, int16_t type, int8_t index, ObjectModel* model, const Vec3& at) {
        memset(e, 0, sizeof *e);
        for (int i = 0; i < 16; i++) ranges[i] = {(int16_t)(60 * i), (int16_t)(60 * i + 59), 1.0f};
        anim.animCount = 16;
        anim.ranges = ranges;
        anim.current = -1;
        for (uint16_t& q : anim.queued) q = kAnimQueueEmpty;
        beh.radius = 10.0f;
        beh.maxTurn = 0.1f;
        col.sphereCount = 1;
        col.spheres[0].radius = 10.0f;
        stats.enemyIndex = index;
        Actor* a = &e->actor;
        a->type = type;
        a->lifeState = 1;
        a->alpha = 100;
        a->beh = &beh;
        a->col = &col;
        a->stats = &stats;
        a->anim = &anim;
        a->model = model;
        a->position = at;
        a->scale = {1, 1, 1};
        a->rotation = {0, 0, 0, 1};
    }
};

// Creatures animating and shooting beside the shots: the hub creature's raised head travels in the
// published copy of its stats, never in the bank's keys, and the pot's fire comes and goes.
TEST_F(ShotsThread, CreaturesSingAndShootWhileFramesDraw) {
    // A model whose head is posed by a key the game never writes.
    Mesh mesh{};
    Keyframe headKey = {0.0f, 10.0f, 0.0f, 0.0f, 0};
    ModelNode root{}, head{};
    root.mesh = head.mesh = &mesh;
    head.hash = NameHash("HubChick3");
    head.posKeys = &headKey;
    head.posKeyCount = 1;
    root.child = &head;
    ObjectModel model{};
    model.root = &root;
    StandIns(&model);
    Body birdBody, potBody;
    NmeRecord* bird = &gNmeArray[0];
    NmeRecord* pot = &gNmeArray[1];
    birdBody.Give(bird, 31, 0, &model, {0, 20, 0});
    potBody.Give(pot, 22, 1, &model, {60, 30, 0});
    gNmeCount = 2;
    Draw(&bird->actor);
    Draw(&pot->actor);
    gGameState = GS_PLAY;
    gLevel = 0;
    gCameraEye.position = {0, 50, -200};
    gHand.position = {0, 20, -30};
    gActivePad = 0;
    gFrameCount = 0;
    NmeType31Think(bird);  // the level's first tick finds the head
    ASSERT_EQ(bird->actor.stats->liftNode, &head);
    StartRenderThread();
    StartDrawing("creatures");
    int32_t most = 0;
    bool raised = false;
    for (int tick = 1; tick < 400; tick++) {
        ApplyRenderHandover();
        gFrameCount = (uint32_t)tick;
        // The song runs again and again: the head goes up and down under the render thread.
        if (NmeSongTick(bird) == 0) {
            gPads[0].pressed[kButB] = 1;
        }
        NmeType31Think(bird);
        gPads[0].pressed[kButB] = 0;
        raised |= bird->actor.stats->liftHeight != 0.0f;
        // The pot keeps its spray going.
        if (pot->actor.anim->current != 12) PlayAnim(&pot->actor, 12, 1, 0, 0.0f);
        pot->framesInInstruction++;
        NmeType22Think(pot);
        StepAnim(&bird->actor);
        StepAnim(&pot->actor);
        UpdateProjectiles();
        most = gProjectileCount > most ? gProjectileCount : most;
        PublishSnapshot();
        gTickDrawn = 0;
        if (tick % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    FinishDrawing("creatures");
    EXPECT_GT(gShotPasses.load(), 0u);
    EXPECT_TRUE(raised);
    EXPECT_GT(most, 5);
    EXPECT_EQ(headKey.y, 10.0f);  // the bank's key as it was
}

}  // namespace
