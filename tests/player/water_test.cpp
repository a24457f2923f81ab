// Water volumes: the box around a surface, surfaces moving toward their targets, drag and
// buoyancy on what is in the water, and the view's underwater look easing in and out.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/view.h"
#include "core/jalloc.h"
#include "physics_fixture.h"
#include "player/decals.h"
#include "player/water.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "core/maths.h"
#include "core/model.h"
#include "world/collisiontri.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"
#include "world/actors.h"
#include "platform/plat_path.h"
#include "support/temp_dir.h"
#include "tools/lib/sfxlib_writer.h"

namespace {

// Holds one pool with its surface at 20 and fixes the level and the tick. UpdateUnderwater and the
// effects write to global view, fog and pool state, so TearDown puts those back; otherwise the
// next test would start from a half-eased view or with effects still in use.
struct Water : PhysicsWorld {
    WaterVolume pool{};
    Actor surface{};
    void SetUp() override {
        PhysicsWorld::SetUp();
        InitWaterList();
        gLevel = 9;
        // Tick 5 is not a tenth tick, so a submerged hand gives off no bubbles unless a test moves
        // the clock.
        gFrameCount = 5;
        pool.boxMin = {-100.0f, 0.0f, -100.0f};
        pool.boxSize = {200.0f, 10.0f, 200.0f};
        pool.surface = pool.target = 20.0f;
        pool.id = 7;
        pool.surfaceActor = &surface;
        surface.position = {0.0f, 20.0f, 0.0f};
        AddWater(&pool);
    }
    void TearDown() override {
        InitWaterList();
        gFrameCount = 0;
        gFogColour = 0;
        gFogStart = 0.0f;
        gFieldOfViewTarget = 45;
        gCameraEye.position = {};
        gCameraUp = gCameraUpBase;
        gCheatMask = 0;
        for (Effect& e : gEffectPool) e.inUse = 0;
        PhysicsWorld::TearDown();
    }
};

TEST_F(Water, TheBoxReachesAboveAndBelowTheSurfaceAndIsFoundById) {
    // AddWater widens the given box of 0 to 10 so that it reaches 25 to either side of the
    // surface: 20 - 25 = -5 and 20 + 25 = 45.
    EXPECT_FLOAT_EQ(pool.boxMin.y, -5.0f);
    EXPECT_FLOAT_EQ(pool.boxMin.y + pool.boxSize.y, 45.0f);
    AddWater(&pool);  // linked once
    EXPECT_EQ(gWaterList.count, 1u);
    EXPECT_EQ(FindWater(7), &pool);
    EXPECT_EQ(FindWater(8), nullptr);
}

TEST_F(Water, SurfacesMoveAQuarterOfTheWayAtMostOneATick) {
    // A quarter of the gap from 20 to 30 is 2.5, held to 1, so six ticks reach 26. From there the
    // gap of 4 shrinks by a quarter a tick: 4 * 0.75^6 = 0.7119 after six more, which gives
    // 29.2881. From 20 to 22 the quarter is 0.5 and the limit plays no part.
    struct Case {
        float target;
        int ticks;
        float after;
    } cases[] = {{30, 1, 21}, {30, 6, 26}, {30, 12, 29.2881f}, {22, 1, 20.5f}, {10, 3, 17}};
    for (const Case& c : cases) {
        pool.surface = 20.0f;
        // The drawn surface is put back together with the pool's, since the rows check that the
        // two stay at the same height.
        surface.position.y = 20.0f;
        pool.target = c.target;
        for (int k = 0; k < c.ticks; k++) UpdateWater();
        EXPECT_NEAR(pool.surface, c.after, 1e-3f) << c.target << " " << c.ticks;
        EXPECT_NEAR(surface.position.y, pool.surface, 1e-3f);  // the drawn surface goes with it
        EXPECT_NEAR(pool.boxMin.y + pool.boxSize.y, pool.surface + 25.0f, 1e-3f);
        // Only a bound, unlike the top: the box may reach lower than 25 under the surface, but it
        // must not end above that.
        EXPECT_LE(pool.boxMin.y, pool.surface - 25.0f);
    }
}

TEST_F(Water, SinkersAreSlowedAndFloatersRise) {
    movers.emplace_back();
    Mover& m = movers.back();
    m.actor.beh = &m.beh;
    m.actor.stats = &m.stats;
    m.beh.waterLineDiv = 2.5f;
    m.actor.radius = 5.0f;
    // The floater's point of lift is its position less radius / waterLineDiv: 10 - 5 / 2.5 = 8.
    // That lies 12 under the surface, so the lift is 0.4 + 12 / 5 = 2.8, below the limit of 6, and
    // the velocity goes from -2 to 0.8. The sinkers are scaled instead, to 3.2 across and -1.7
    // down.
    struct Case {
        uint32_t flags;
        float y;
        uint8_t state;
        float vx, vy;
    } cases[] = {
        {0, 18, kWaterShallow, 4.0f * 0.8f, -2.0f * 0.85f},
        {0, 10, kWaterSubmerged, 4.0f * 0.8f, -2.0f * 0.85f},
        {kActFloats, 10, kWaterFloating, 4.0f * 0.9f, -2.0f + fminf(1.2f / 3.0f + (20.0f - 8.0f) / 5.0f, 6.0f)},
    };
    for (const Case& c : cases) {
        m.actor.flags = c.flags;
        // Both positions are the same, so no row crosses the surface during the tick and the
        // states come from depth alone.
        m.actor.position = m.actor.prevPosition = {0.0f, c.y, 0.0f};
        m.actor.velocity = {4.0f, -2.0f, 0.0f};
        ApplyWaterToObject(&pool, &m.actor, 0);
        EXPECT_EQ(m.stats.waterState, c.state) << c.y;
        EXPECT_NEAR(m.actor.velocity.x, c.vx, 1e-4f) << c.y;
        EXPECT_NEAR(m.actor.velocity.y, c.vy, 1e-4f) << c.y;
    }
    // The current is added before the drag is applied, so a resting object ends at 0.5 * 0.8 = 0.4
    // and not at 0.5.
    pool.current = {0.5f, 0.0f, -0.25f};
    m.actor.flags = 0;
    m.actor.position = m.actor.prevPosition = {0.0f, 10.0f, 0.0f};
    m.actor.velocity = {};
    ApplyWaterToObject(&pool, &m.actor, 1);
    EXPECT_NEAR(m.actor.velocity.x, 0.5f * 0.8f, 1e-5f);  // the current carries it
}

TEST_F(Water, TheViewEasesIntoItsUnderwaterLookAndBack) {
    SetAboveWaterFog(150, 180, 220, 600.0f);
    // SetAboveWaterFog gives the look to return to; the fog in use is set to the same values here
    // so that the first step starts from known numbers.
    gFogColour = 150u << 16 | 180u << 8 | 220u;
    gFogStart = 600.0f;
    gCameraEye.position = {0.0f, 10.0f, 0.0f};  // under the surface
    UpdateUnderwater();
    EXPECT_EQ(gUnderwater, 1u);
    EXPECT_EQ(gFieldOfViewTarget, 70);
    // The red channel moves a quarter of the way from 150 toward 43: 150 - 26.75 = 123.25, cut to
    // 123. The start of the fog moves toward 0 by the same share, from 600 to 450.
    EXPECT_EQ(gFogColour >> 16 & 0xFF, (uint32_t)(150 + (43 - 150) / 4.0f));
    EXPECT_FLOAT_EQ(gFogStart, 450.0f);
    for (int k = 0; k < 40; k++) UpdateUnderwater();
    EXPECT_NEAR((float)(gFogColour >> 8 & 0xFF), 208.0f, 3.0f);  // whole steps stop within 3
    EXPECT_LE(gFogStart, 1.0f);
    gCameraEye.position = {0.0f, 30.0f, 0.0f};  // above it again
    for (int k = 0; k < 40; k++) UpdateUnderwater();
    EXPECT_EQ(gUnderwater, 0u);
    EXPECT_EQ(gFieldOfViewTarget, 45);
    EXPECT_NEAR((float)(gFogColour & 0xFF), 220.0f, 3.0f);
    EXPECT_NEAR(gFogStart, 600.0f, 2.0f);
}


TEST_F(Water, TheViewSwaysUnderWaterTheLightsTurnAndBothSettleAbove) {
    Light light{};
    InitLights();
    SetupLight(&light, 200, 200, 200, 200, 200, 200, 0.5f, 1.0f, 0.0f);
    AddLight(&light);
    gFrameCount = 40;
    gCameraEye.position = {0.0f, 10.0f, 0.0f};
    UpdateUnderwater();
    EXPECT_EQ(gWaterWobblePhase, -40) << "the sway starts from the tick the eye went under";
    EXPECT_NEAR(gCameraUp.x, 0.0f, 1e-6f);
    // The phase holds the entry tick negated, so adding it to the clock gives the ticks since
    // then: 40 - 40 = 0, hence no roll at first, and 71 - 40 = 31 here.
    gFrameCount = 71;  // 31 ticks on: rolled by the sine of 31 / 20, a tenth of a radian at most
    UpdateUnderwater();
    const float roll = sinf((71.0f - 40.0f) / 20.0f) / 10.0f;
    // Taken without its sign, so the test fixes how far the view rolls but not to which side.
    EXPECT_NEAR(fabsf(gCameraUp.x), sinf(roll), 1e-4f);
    EXPECT_NEAR(gCameraUp.y, cosf(roll), 1e-4f);
    EXPECT_EQ(gWaterWobblePhase, -40) << "set once as the eye goes under";
    EXPECT_NEAR(light.targetAngle[0], 1.15f, 1e-5f);  // a tick behind the second, 0.05 ahead of it
    EXPECT_NEAR(light.targetAngle[1], 1.2f, 1e-5f);
    gCameraEye.position = {0.0f, 30.0f, 0.0f};
    for (int k = 0; k < 30; k++) UpdateUnderwater();
    EXPECT_NEAR(gCameraUp.x, 0.0f, 1e-5f);
    EXPECT_NEAR(gCameraUp.y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(light.targetAngle[0], -0.5f) << "above water the lights turn to their dry angles";
    EXPECT_FLOAT_EQ(light.targetAngle[1], 1.0f);
    // The light is on this test's stack and the fixture's TearDown does not touch the light list,
    // so it is emptied before the light goes away.
    InitLights();
}

TEST_F(Water, TheWideViewCheatKeepsItsFieldOfViewAndTheSkyFadesUnderWater) {
    Backdrop sky{};
    InitBackdropList();
    sky.a = 255;
    AddBackdrop(&sky);
    gCheatMask = 1u << 10;
    // 60 is neither the dry 45 nor the underwater 70, so a write by UpdateUnderwater would show.
    gFieldOfViewTarget = 60;
    gCameraEye.position = {0.0f, 10.0f, 0.0f};
    UpdateUnderwater();
    EXPECT_EQ(gFieldOfViewTarget, 60);
    EXPECT_EQ(sky.a, 191);  // a quarter of the way, truncated
    for (int k = 0; k < 30; k++) UpdateUnderwater();
    EXPECT_LE(sky.a, 3);
    gCameraEye.position = {0.0f, 30.0f, 0.0f};
    for (int k = 0; k < 30; k++) UpdateUnderwater();
    EXPECT_GE(sky.a, 252);
    EXPECT_EQ(gFieldOfViewTarget, 60);
    // Unlinks the sky, which lives on this test's stack.
    InitBackdropList();
}

TEST_F(Water, EffectsBurstSplashOrFloatAtTheSurface) {
    std::vector<uint8_t> block(1u << 20);  // the splashes' ripple decals come from the pool
    JallocInit(block.data(), (uint32_t)block.size());
    ResetDecals();
    EffectsLoadTextures();
    gCameraEye.position = {0.0f, 20.0f, -60.0f};  // looking at them from the side of the pool
    struct Case {
        int kind;
        float fromY, toY;
        bool ends;
        int16_t countdown;
    } cases[] = {
        {20, 15, 22, true, 0},   // a bubble bursts above the surface
        {20, 10, 15, false, 0},  // and rises on below it
        {5, 30, 18, true, 0},    // a sparkle falling in splashes and ends
        {5, 30, 28, false, 0},   // and stays above it
        {0, 30, 18, false, 0},   // plain smoke is not touched by water
        {21, 30, 18, false, 0},  // nor a puff
    };
    const Vec3 still = {0, 0, 0};
    for (const Case& c : cases) {
        // Each row starts with an empty pool, so EffectsInWater meets just the one effect spawned
        // below.
        for (Effect& e : gEffectPool) e.inUse = 0;
        const Vec3 at = {0.0f, c.toY, 0.0f};
        Effect* e = EffectSpawn(c.kind, &at, &still, nullptr, nullptr);
        ASSERT_NE(e, nullptr) << c.kind;
        // The effect is spawned at its end height and its previous position is then moved to the
        // start height, so the tick reads as a move from fromY to toY. With the surface at 20, 15
        // to 22 crosses it upward and 30 to 18 downward.
        e->actor.prevPosition = {0.0f, c.fromY, 0.0f};
        e->actor.radius = 1.0f;
        EffectsInWater(&pool);
        EXPECT_EQ(e->inUse == 0, c.ends) << c.kind << " from " << c.fromY << " to " << c.toY;
    }
    // The effects' frames and the ripple decals come from block, so both are let go before it is
    // destroyed at the end of the test.
    EffectsFree();
    ResetDecals();
}


// The effects' frames and the splashes' decals come from a pool of their own.
struct WaterEffects : Water {
    std::vector<uint8_t> block = std::vector<uint8_t>(1u << 20);
    void SetUp() override {
        Water::SetUp();
        // The pool has to be ready before EffectsLoadTextures, which takes the effects' frames
        // from it.
        JallocInit(block.data(), (uint32_t)block.size());
        ResetDecals();
        EffectsLoadTextures();
        gCameraEye.position = {0.0f, 20.0f, -60.0f};
    }
    void TearDown() override {
        EffectsFree();
        ResetDecals();
        Water::TearDown();
    }
    // Counts what is still in use, not what was spawned since the last call; nothing in these
    // tests ends the effects between calls, so the count adds up until the pool is cleared.
    static int Spawned(int kind) {
        int n = 0;
        for (const Effect& e : gEffectPool) n += e.inUse && e.kind == kind;
        return n;
    }
};

TEST_F(WaterEffects, ASubmergedHandReleasesBubblesOnlyOnEveryTenthTick) {
    Act_Stats stats{};
    Act_Stats* savedStats = gHand.stats;
    const Vec3 savedAt = gHand.position;
    const uint32_t savedFlags = gHand.flags;
    gHand.stats = &stats;
    gHand.flags = 0;
    gHand.radius = 5.0f;
    gHand.position = gHand.prevPosition = {0.0f, 5.0f, 0.0f};
    int onTenths = 0;
    // Twenty tenth ticks give twenty chances of a bubble. The release is drawn at random, so the
    // checks below accept 4 to 16 around the expected ten.
    for (uint32_t tick = 10; tick <= 200; tick += 10) {
        gFrameCount = tick;
        ApplyWaterToObject(&pool, &gHand, 0);
        EXPECT_EQ(stats.waterState, kWaterSubmerged);
        onTenths = Spawned(20);
    }
    EXPECT_GT(onTenths, 3) << "about half of the tenth ticks";
    EXPECT_LT(onTenths, 17);
    const int before = Spawned(20);
    // Not a tenth tick, so the count must stay as it was.
    gFrameCount = 205;
    ApplyWaterToObject(&pool, &gHand, 0);
    EXPECT_EQ(Spawned(20), before);
    // gHand is global and its stats point at a local of this test, so the pointer is put back
    // before that local goes away.
    gHand.stats = savedStats;
    gHand.position = gHand.prevPosition = savedAt;
    gHand.flags = savedFlags;
}

TEST_F(WaterEffects, GlitteringSceneryEveryItsTicksAtACornerOfItsTriangles) {
    Mover& m = movers.emplace_back();
    Mesh mesh{};
    ModelNode root{};
    ObjectModel model{};
    CollisionTriangle tri{};
    root.mesh = &mesh;
    model.root = &root;
    mesh.triCount = 1;
    // The three corners coincide, so whichever one is drawn the sparkle's place is known.
    tri.vertices[0] = tri.vertices[1] = tri.vertices[2] = {0.0f, 40.0f, 60.0f};
    m.actor.model = &model;
    m.actor.planes = &tri;
    m.actor.collisionRefresh = 4;
    // With a refresh of 4, tick 8 is due and 9 is not. Tick 12 is due too, but a mesh without
    // triangles has no corner to pick.
    struct Case {
        uint32_t tick;
        int16_t triangles;
        int sparkles;
    } cases[] = {{8, 1, 1}, {9, 1, 0}, {12, 0, 0}};
    for (const Case& c : cases) {
        for (Effect& e : gEffectPool) e.inUse = 0;
        gFrameCount = c.tick;
        mesh.triCount = c.triangles;
        // Drawing a random number on an idle tick would shift the shared sequence for whatever
        // draws next, so the seed must come through unchanged.
        const uint32_t seed = gRandomSeed;
        SparkleScenery(&m.actor);
        EXPECT_EQ(Spawned(10), c.sparkles) << c.tick;
        if (c.sparkles == 0) {
            EXPECT_EQ(gRandomSeed, seed) << "nothing drawn from the sequence";
        }
    }
    gFrameCount = 8;
    mesh.triCount = 1;
    for (Effect& e : gEffectPool) e.inUse = 0;
    SparkleScenery(&m.actor);
    for (const Effect& e : gEffectPool) {
        if (!e.inUse) continue;
        // 6 toward the eye at (0, 20, -60) from (0, 40, 60).
        EXPECT_NEAR(e.actor.position.z, 60.0f - 6.0f * 120.0f / sqrtf(120.0f * 120.0f + 20.0f * 20.0f), 1e-3f);
    }
}

TEST_F(Water, ConveyorsScrollTheirSharedModelOnceATickAfterTheFirstTwelve) {
    Mesh mesh{};
    ModelNode root{};
    ObjectModel model{};
    Vec3 positions[3] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    uint16_t corners[3] = {0, 1, 2};
    // Two values to a corner, u then v, so uvs[2] is the second corner's u and uvs[0] the first
    // corner's.
    uint16_t uvs[6] = {2048, 2048, 3072, 2048, 2048, 3072};
    mesh.triCount = 1;
    mesh.vertCount = 3;
    mesh.positions = positions;
    mesh.corners = corners;
    mesh.uvs = uvs;
    root.mesh = &mesh;
    model.root = &root;
    InitPlatformList();
    auto a = std::make_unique<Platform>(), b = std::make_unique<Platform>();
    for (Platform* p : {a.get(), b.get()}) {
        p->flags = kPlatConveyor;
        p->conveyorDirection = {0.0f, 0.0f, 1.0f};
        p->actor.model = &model;
        p->actor.scale = {1.0f, 1.0f, 1.0f};
        AddPlatform(p);
    }
    // Both platforms scroll the same mesh. On tick 5 each of them moves it, 2 * 102 = 204; by tick
    // 20 the model moves once for the two. The second call on tick 20 adds nothing because that
    // tick has been done, and tick 21 moves it again.
    struct Case {
        uint32_t tick;
        int shift;  // of u, 102 a scroll
    } cases[] = {{5, 204}, {20, 102}, {20, 0}, {21, 102}};
    for (const Case& c : cases) {
        gFrameCount = c.tick;
        const uint16_t before = uvs[2];
        AnimateWaterObjects();
        EXPECT_EQ(before - uvs[2], c.shift) << c.tick;
    }
    // Neither platform may scroll now: the second has a pulling speed and the first has lost its
    // conveyor flag.
    b->conveyorSpeed = 2.0f;  // one that pulls does not scroll
    a->flags = 0;
    gFrameCount = 30;
    const uint16_t before = uvs[2];
    AnimateWaterObjects();
    EXPECT_EQ(uvs[2], before);
    // With the platforms unlinked, a change of the shared uvs further down can only come from the
    // foreground object.
    InitPlatformList();
    // A foreground object with a rippling surface ripples as the world's do.
    Actor front{};
    front.model = &model;
    Actor* foreground[1] = {&front};
    const uint16_t unrippled = uvs[0];
    AnimateWaterObjects(foreground, 1);
    EXPECT_EQ(uvs[0], unrippled) << "without the ripple flag it stays";
    root.drawFlags = 0x20;
    const uint16_t still = uvs[0];
    AnimateWaterObjects(foreground, 1);
    EXPECT_EQ(uvs[0], still + 7) << "the corner at the origin: sin(30 / 20) x 8, truncated";
}

// The sounds come from a library of our own on the null output.
struct WaterSounds : Water {
    TempDir temp;
    char savedInstall[sizeof gInstallDir] = {};
    std::vector<uint8_t> block = std::vector<uint8_t>(1u << 20);
    Act_Stats stats{};
    Act_Stats* savedStats = nullptr;
    void SetUp() override {
        Water::SetUp();
        memcpy(savedInstall, gInstallDir, sizeof savedInstall);
        DSSetOutput(DSOutput::Null);
        ResetSoundForTests();
        std::filesystem::create_directories(std::filesystem::path(temp.path) / "data" / "sound");
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", temp.path.c_str());
        // Paths looked up under the previous install directory may be cached, so the cache is
        // flushed once gInstallDir changes; TearDown flushes again after putting the directory
        // back. The library must be written before InitSoundEffects looks for it.
        PlatFlushPathCache();
        JallocInit(block.data(), (uint32_t)block.size());
        std::vector<SfxEntry> entries;
        for (const char* name : {"bubbles1.wav", "bubbles2.wav", "bubbles3.wav", "lava1.wav", "lava2.wav",
                                 "shirlland.wav", "shirllnch.wav"})
            entries.push_back({name, PcmFormat(22050, 1, 16), std::vector<uint8_t>(800, 0), 0});
        std::string error;
        ASSERT_TRUE(WriteSfxLibrary((std::filesystem::path(temp.path) / "data" / "sound" / "ingame.sfx").c_str(), entries, &error)) << error;
        ASSERT_TRUE(InitSoundEffects());
        gHearingDistance = 1000;
        savedStats = gHand.stats;
        gHand.stats = &stats;
    }
    void TearDown() override {
        gHand.stats = savedStats;
        ResetSoundForTests();
        memcpy(gInstallDir, savedInstall, sizeof savedInstall);
        PlatFlushPathCache();
        Water::TearDown();
    }
    // The seed whose next pick out of 100 is the one wanted.
    static void SeedFor(uint32_t pick) {
        // Tries seeds from 1 upward until one gives the wanted pick. The pick must be a value
        // Random(100) can return, or the search finds no match.
        for (uint32_t seed = 1;; seed++) {
            gRandomSeed = seed;
            if (Random(100) == pick) {
                // Random has moved the seed on, so it is set back; the next draw then repeats the
                // pick just seen.
                gRandomSeed = seed;
                return;
            }
        }
    }
    struct Heard {
        int32_t sample = 0;  // 0: nothing playing
        int32_t volume = 0;
        uint32_t frequency = 0;
        int count = 0;
    };
    // Walks the cache slots from 1 and reports the sample, volume and frequency of the last one
    // playing. With several playing the earlier ones are overwritten, which is why count is kept
    // for the caller to check.
    static Heard Playing() {
        Heard h;
        for (int i = 1; i < kCacheSlots; i++) {
            const CacheSlot& c = gCacheSlots[i];
            uint32_t status = 0;
            if (!c.size || !c.buffer || DSBGetStatus(c.buffer, &status) != DS_OK || !(status & DSBSTATUS_PLAYING))
                continue;
            h.sample = c.sample;
            DSBGetVolume(c.buffer, &h.volume);
            DSBGetFrequency(c.buffer, &h.frequency);
            h.count++;
        }
        return h;
    }
    // Stops the buffers but leaves them cached, so a sound from one row is not taken for the next
    // row's.
    static void StopAll() {
        for (int i = 1; i < kCacheSlots; i++)
            if (gCacheSlots[i].size && gCacheSlots[i].buffer) DSBStop(gCacheSlots[i].buffer);
    }
};

TEST_F(WaterSounds, ASubmergedHandHearsBubblesNowAndThenWhileTheEyeIsUnderWater) {
    struct Case {
        float eyeY;
        uint8_t hand;
        uint32_t pick;
        int32_t sample;  // 0: silence
    } cases[] = {
        {10, kWaterSubmerged, 1, 277}, {10, kWaterSubmerged, 2, 278}, {10, kWaterSubmerged, 3, 279},
        {10, kWaterSubmerged, 4, 232}, {10, kWaterSubmerged, 5, 233},
        {10, kWaterSubmerged, 0, 0},   // the picks around the five are quiet
        {10, kWaterSubmerged, 6, 0},   {10, kWaterSubmerged, 99, 0},
        {10, kWaterShallow, 1, 0},     // a hand only in the shallows hears nothing
        {10, kWaterFloating, 3, 0},    {10, kWaterDry, 2, 0},
        {30, kWaterSubmerged, 1, 0},   // nor with the eye above the surface
    };
    for (const Case& c : cases) {
        StopAll();
        gCameraEye.position = {0.0f, c.eyeY, 0.0f};
        stats.waterState = c.hand;
        // Seeded right before the call, because a draw in between would use up the chosen pick.
        SeedFor(c.pick);
        UpdateUnderwater();
        const Heard h = Playing();
        EXPECT_EQ(h.sample, c.sample) << "pick " << c.pick << " hand " << int(c.hand) << " eye " << c.eyeY;
        if (!c.sample) continue;
        EXPECT_EQ(h.count, 1);
        EXPECT_EQ(h.volume, -1450);      // volume 60 at the eye itself, under the full effects level
        EXPECT_EQ(h.frequency, 22050u);  // at the sample's own pitch
    }
}

TEST_F(WaterSounds, SplashesSoundByTheirSizeAndDirectionOnlyWhenBigEnough) {
    ResetDecals();
    EffectsLoadTextures();  // the big splashes throw a ring of drops
    gCameraEye.position = {0.0f, 30.0f, 0.0f};
    // A drop of minus one stands for a shadow that found no floor. The other rows leave shad null,
    // and that does not silence the splash.
    Act_Shad lost{};
    lost.drop = -1.0f;
    // The rows fit a size of two thirds of the speed, held to 5, and a volume of 20 times the
    // size: speed 6 gives size 4 and volume 80. The levels fit -50 - 35 * (100 - volume), so 80 is
    // heard at -750 and 40 at -2150. The sign of the velocity on this tick picks sample 2 or 3.
    struct Case {
        int16_t type;
        float before, now;  // vertical velocity on the last tick and on this one
        int32_t splash;
        bool noFloor;
        int32_t sample, volume;  // sample 0: silence
    } cases[] = {
        {1, -6, -6, 1, false, 2, -750},     // falling in: size 4, volume 80
        {1, -6, 6, 1, false, 3, -750},      // coming up out of it
        {1, -3, -3, 1, false, 2, -2150},    // size 2 is the smallest heard, at volume 40
        {1, -2, -2, 1, false, 0, 0},        // smaller splashes are silent
        {1, -100, -100, 1, false, 2, -50},  // the size stops at 5
        {4, -6, -6, 1, false, 0, 0},        // the ball makes no splash sound
        {3, -6, -6, 1, false, 0, 0},        // nor do enemies
        {1, -6, -6, 0, false, 0, 0},        // nor a crossing without a splash
        {1, -6, -6, 1, true, 0, 0},         // nor an actor whose shadow found no floor
    };
    for (const Case& c : cases) {
        StopAll();
        Actor a{};
        a.type = c.type;
        // The actor is at the eye, so distance takes nothing off the expected volumes.
        a.position = gCameraEye.position;
        a.prevVelocity.y = c.before;
        a.velocity.y = c.now;
        if (c.noFloor) a.shad = &lost;
        WaterEntrySplash(20.0f, &a, nullptr, c.splash);
        const Heard h = Playing();
        EXPECT_EQ(h.sample, c.sample) << "type " << c.type << " from " << c.before << " to " << c.now;
        if (c.sample) {
            EXPECT_EQ(h.volume, c.volume) << c.before;
        }
    }
    EffectsFree();
    ResetDecals();
}

}  // namespace
