// Water volumes: the box around a surface, surfaces moving toward their targets, drag and
// buoyancy on what is in the water, and the view's underwater look easing in and out.
#include <cmath>

#include "core/gamestate.h"
#include "core/view.h"
#include "physics_fixture.h"
#include "player/water.h"
#include "render/lights.h"
#include "world/actors.h"

namespace {

struct Water : PhysicsWorld {
    WaterVolume pool{};
    Actor surface{};
    void SetUp() override {
        PhysicsWorld::SetUp();
        InitWaterList();
        gLevel = 9;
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
        PhysicsWorld::TearDown();
    }
};

TEST_F(Water, TheBoxReachesAboveAndBelowTheSurfaceAndIsFoundById) {
    EXPECT_FLOAT_EQ(pool.boxMin.y, -5.0f);
    EXPECT_FLOAT_EQ(pool.boxMin.y + pool.boxSize.y, 45.0f);
    AddWater(&pool);  // linked once
    EXPECT_EQ(gWaterList.count, 1u);
    EXPECT_EQ(FindWater(7), &pool);
    EXPECT_EQ(FindWater(8), nullptr);
}

TEST_F(Water, SurfacesMoveAQuarterOfTheWayAtMostOneATick) {
    struct Case {
        float target;
        int ticks;
        float after;
    } cases[] = {{30, 1, 21}, {30, 6, 26}, {30, 12, 29.2881f}, {22, 1, 20.5f}, {10, 3, 17}};
    for (const Case& c : cases) {
        pool.surface = 20.0f;
        surface.position.y = 20.0f;
        pool.target = c.target;
        for (int k = 0; k < c.ticks; k++) UpdateWater();
        EXPECT_NEAR(pool.surface, c.after, 1e-3f) << c.target << " " << c.ticks;
        EXPECT_NEAR(surface.position.y, pool.surface, 1e-3f);  // the drawn surface goes with it
        EXPECT_NEAR(pool.boxMin.y + pool.boxSize.y, pool.surface + 25.0f, 1e-3f);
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
        m.actor.position = m.actor.prevPosition = {0.0f, c.y, 0.0f};
        m.actor.velocity = {4.0f, -2.0f, 0.0f};
        ApplyWaterToObject(&pool, &m.actor, 0);
        EXPECT_EQ(m.stats.waterState, c.state) << c.y;
        EXPECT_NEAR(m.actor.velocity.x, c.vx, 1e-4f) << c.y;
        EXPECT_NEAR(m.actor.velocity.y, c.vy, 1e-4f) << c.y;
    }
    pool.current = {0.5f, 0.0f, -0.25f};
    m.actor.flags = 0;
    m.actor.position = m.actor.prevPosition = {0.0f, 10.0f, 0.0f};
    m.actor.velocity = {};
    ApplyWaterToObject(&pool, &m.actor, 1);
    EXPECT_NEAR(m.actor.velocity.x, 0.5f * 0.8f, 1e-5f);  // the current carries it
}

TEST_F(Water, TheViewEasesIntoItsUnderwaterLookAndBack) {
    SetAboveWaterFog(150, 180, 220, 600.0f);
    gFogColour = 150u << 16 | 180u << 8 | 220u;
    gFogStart = 600.0f;
    gCameraEye.position = {0.0f, 10.0f, 0.0f};  // under the surface
    UpdateUnderwater();
    EXPECT_EQ(gUnderwater, 1u);
    EXPECT_EQ(gFieldOfViewTarget, 70);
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

}  // namespace
