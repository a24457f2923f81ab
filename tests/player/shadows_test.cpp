// Blob shadows: their heights over the floor and fading by camera distance, and their sizes by drop.
#include <memory>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/snapshot.h"
#include "physics_fixture.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/quads.h"
#include "render/texbank.h"
#include "player/water.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "player/shadows.h"
#include "render/overlays.h"
#include "world/actors.h"

namespace {

TEST(ShadowSize, TheShadowShrinksAsItsCasterRises) {
    struct Case {
        // The expected widths fit (7 * s + size) / 8 with s = size * sqrt(size / drop). At size 10
        // and drop 40, s is 5 and the result is (35 + 10) / 8 = 5.625; at drop 160, s is 2.5.
        // Where the drop is at or under the size, as with 10 and 2, the width stays at the full
        // size instead of growing.
        float size, drop, half;
    } cases[] = {{10, 10, 10}, {10, 2, 10}, {10, 40, 5.625f}, {10, 160, (7 * 2.5f + 10) / 8}, {7.65f, 7.65f, 7.65f}};
    for (const Case& c : cases) EXPECT_NEAR(ShadowHalfWidth(c.size, c.drop), c.half, 1e-4f) << c.size << " " << c.drop;
}

// One shadow-casting mover hangs 25 above a floor at height 0, so a measured drop reads 25. The
// later fixtures build on this world and measure against the same floor, so moving it changes
// their expected numbers as well.
struct ShadowHeights : PhysicsWorld {
    Act_Shad shad{};
    Mover* caster = nullptr;
    void SetUp() override {
        PhysicsWorld::SetUp();
        gLevel = 9;
        AddSolid(FloorSquare(0.0f, 0.0f, 0.0f, 200.0f));
        movers.emplace_back();
        caster = &movers.back();
        caster->actor.col = &caster->col;
        caster->actor.shad = &shad;
        caster->actor.flags = kActShadow;
        caster->actor.position = {0.0f, 25.0f, 0.0f};
        caster->col.sphereCount = 1;
        shad.alpha = shad.targetAlpha = 255;
        shad.alphaStep = 10;
        AddActor(&caster->actor);
    }
};

TEST_F(ShadowHeights, CastersFadeByCameraDistanceAndMeasureTheirDrop) {
    struct Case {
        int16_t type;
        float distance;
        uint8_t alphaBefore, alphaAfter;
        float drop;  // -2: not measured this tick
    } cases[] = {
        {10, 590, 255, 245, 25},    // an enemy beyond the fade distance fades out
        {10, 560, 100, 110, 25},    // and back in nearer
        {10, 650, 200, 200, -2},    // too far: left as it was
        {70, 590, 200, 210, 25},    // other types keep their own target
        {61, 300, 255, 255, -2},    // power-ups are not measured
    };
    for (const Case& c : cases) {
        caster->actor.type = c.type;
        caster->actor.cameraDistSq = c.distance * c.distance;
        shad.alpha = c.alphaBefore;
        // Type 70 keeps the target it is given, so its row supplies 255 itself; the enemy rows
        // before it may have left another value. For the other types the target carries over from
        // row to row, which makes the order of the table matter.
        shad.targetAlpha = c.type == 70 ? 255 : shad.targetAlpha;
        // Minus two marks a drop that was not written. It differs from the minus one the preview
        // test uses before measuring, so a skipped measurement can't be mistaken for one that
        // found no floor.
        shad.drop = -2.0f;
        shad.floor = nullptr;
        UpdateShadowHeights();
        EXPECT_EQ(shad.alpha, c.alphaAfter) << c.type << " " << c.distance;
        EXPECT_NEAR(shad.drop, c.drop, 1e-3f) << c.type << " " << c.distance;
        if (c.drop > 0) {
            EXPECT_NEAR(shad.floorNormal.y, 1.0f, 1e-5f);
        }
    }
    gLevel = 46;  // the scripted levels measure nothing
    shad.drop = -2.0f;
    UpdateShadowHeights();
    EXPECT_EQ(shad.drop, -2.0f);
    gLevel = 9;
}


TEST_F(ShadowHeights, AShotIsMeasuredAtItsPositionWhileNearAndFadesByItsStep) {
    Actor shot{};
    Act_Shad s{};
    shot.shad = &s;
    shot.position = {10.0f, 30.0f, 10.0f};
    s.alphaStep = 40;
    s.targetAlpha = 255;
    struct Case {
        uint32_t flags;
        float distance;
        uint8_t alphaAfter;
        float drop;  // -2: not measured
    } cases[] = {{kActShadow, 300, 40, 30}, {kActShadow, 300, 80, 30}, {kActShadow, 650, 80, -2}, {0, 300, 80, -2}};
    // The alpha carries over between rows: 0 + 40 gives 40, the second near row gives 80, and the
    // far and unflagged rows must leave that 80 alone. Reordering the rows would change the
    // expected values.
    for (const Case& c : cases) {
        shot.flags = c.flags;
        shot.cameraDistSq = c.distance * c.distance;
        s.drop = -2.0f;
        MeasureShotShadow(&shot);
        EXPECT_EQ(s.alpha, c.alphaAfter) << c.flags << " " << c.distance;
        EXPECT_NEAR(s.drop, c.drop, 1e-3f) << c.flags << " " << c.distance;
    }
}

// The casters that are not drawn actors publish their shadows with their floors.
struct PublishedShadows : ShadowHeights {
    std::unique_ptr<RenderSnapshot> stage = std::make_unique<RenderSnapshot>();
    Effect ghost{};
    Act_Shad ghostShad{};
    Act_Shad handShad{};
    // These initialisers run when the fixture is constructed, before SetUp overwrites the globals,
    // so TearDown can put back what was there.
    Act_Shad* savedHandShad = gHand.shad;
    Vec3 savedHand = gHand.position;
    float savedBallRadius = gBall.radius;
    void SetUp() override {
        ShadowHeights::SetUp();
        gShadowCasters = {};
        gPlayerBlock.aimGhost = nullptr;
        gPlayerBlock.stickyFloor = nullptr;
        gHand.shad = &handShad;
        handShad = {};
        handShad.size = 12.0f;
        handShad.alpha = 180;
        gBall.radius = 10.0f;
        InitWaterList();
        InitPlatformList();
    }
    void TearDown() override {
        gPlayerBlock.aimGhost = nullptr;
        gPlayerBlock.stickyFloor = nullptr;
        gHand.shad = savedHandShad;
        gHand.position = savedHand;
        gBall.radius = savedBallRadius;
        gLevel = 9;
        // The lists link objects that a test owns, some on its stack, so they are emptied here to
        // keep a later test from following links to objects that no longer exist.
        InitWaterList();
        InitPlatformList();
        ShadowHeights::TearDown();
    }
    // One snapshot serves several calls within a test, so the count and the sticky flag are zeroed
    // first; what a test then reads comes from this call alone.
    void Publish() {
        stage->shadowCount = 0;
        stage->handShadowSticky = 0;
        PublishShadows(stage.get());
    }
};

// The preview passes through two stages: UpdateShadowHeights reaches it through
// gPlayerBlock.aimGhost and measures its drop, then PublishShadows puts a shadow into the snapshot
// if a floor was found. The first Publish runs before the measurement to show that an unmeasured
// preview is left out.
TEST_F(PublishedShadows, TheWindUpPreviewIsMeasuredAndCastsTheBallsShadow) {
    ghost.inUse = 1;
    ghost.actor.shad = &ghostShad;
    ghost.actor.position = {30.0f, 40.0f, 0.0f};
    ghostShad.drop = -1.0f;
    gPlayerBlock.aimGhost = &ghost;
    Publish();
    EXPECT_EQ(stage->shadowCount, 0u) << "not measured yet: no floor";
    UpdateShadowHeights();
    EXPECT_NEAR(ghostShad.drop, 40.0f, 1e-3f);
    Publish();
    ASSERT_EQ(stage->shadowCount, 1u);
    const ShadowDraw& d = stage->shadows[0];
    // The size goes with gBall.radius and not with ghostShad.size, which the test leaves unset:
    // 8.5 is 0.85 of the radius 10 given in SetUp.
    EXPECT_FLOAT_EQ(d.size, 8.5f);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_FLOAT_EQ(d.drop, 40.0f);
    EXPECT_FLOAT_EQ(d.normal[1], 1.0f);
    ghost.actor.position = {500.0f, 40.0f, 0.0f};  // off the floor
    UpdateShadowHeights();
    Publish();
    EXPECT_EQ(stage->shadowCount, 0u);
    ghost.inUse = 0;  // ended: the hand's reference is not followed
    Publish();
    EXPECT_EQ(stage->shadowCount, 0u);
}

TEST_F(PublishedShadows, TheStickyHandsShadowLiesOnTheSurfaceItClingsTo) {
    CollisionTriangle wall{};
    wall.normal = {1.0f, 0.0f, 0.0f};
    gHand.position = {5.0f, 50.0f, 0.0f};
    gHand.radius = 9.0f;
    Publish();
    EXPECT_EQ(stage->handShadowSticky, 0);
    // The hand's own shadow has no floor set here, yet it is published once stickyFloor points at
    // the wall. It goes into its own slot with its own flag, not into the shadows array, so
    // shadowCount says nothing about it.
    gPlayerBlock.stickyFloor = &wall;
    Publish();
    ASSERT_EQ(stage->handShadowSticky, 1);
    const ShadowDraw& h = stage->handShadow;
    EXPECT_FLOAT_EQ(h.direction[0], 1.0f);
    EXPECT_FLOAT_EQ(h.normal[0], 1.0f);
    EXPECT_FLOAT_EQ(h.drop, 9.0f) << "its radius away";
    EXPECT_FLOAT_EQ(h.size, 12.0f);
    EXPECT_EQ(h.alpha, 180);
}

TEST_F(PublishedShadows, TheDeepLakeTakesTheHandsAndThePlatformsShadowsOnItsWater) {
    CollisionTriangle bottom{};
    bottom.normal = {0.0f, 1.0f, 0.0f};
    WaterVolume lake{};
    Actor surface{};
    lake.boxMin = {-100.0f, -50.0f, -100.0f};
    lake.boxSize = {200.0f, 60.0f, 200.0f};
    lake.surface = lake.target = 5.0f;
    lake.surfaceActor = &surface;
    surface.position = {0.0f, 5.0f, 0.0f};
    lake.id = kWaterShadowsId;
    AddWater(&lake);
    handShad.floor = &bottom;
    gHand.position = {0.0f, 45.0f, 0.0f};
    auto high = std::make_unique<Platform>(), low = std::make_unique<Platform>();
    Act_Shad highShad{}, lowShad{};
    highShad.floor = lowShad.floor = &bottom;
    high->actor.shad = &highShad;
    high->actor.position = {20.0f, 25.0f, 0.0f};
    low->actor.shad = &lowShad;
    low->actor.position = {-20.0f, 2.0f, 0.0f};  // under the water: no shadow on it
    AddPlatform(high.get());
    AddPlatform(low.get());
    // Drops are taken from the water surface at 5, not from the lake bottom: 45 - 5 = 40 for the
    // hand and 25 - 5 = 20 for the high platform. On tick 0 the platform's shadow is left out
    // while the hand's stays, and level 9 publishes neither.
    struct Case {
        uint8_t level;
        uint32_t tick;
        uint32_t shadows;
    } cases[] = {{24, 5, 2}, {24, 0, 1}, {9, 5, 0}};
    for (const Case& c : cases) {
        gLevel = c.level;
        gFrameCount = c.tick;
        Publish();
        ASSERT_EQ(stage->shadowCount, c.shadows) << int(c.level) << " " << c.tick;
        if (c.shadows > 0) {
            EXPECT_FLOAT_EQ(stage->shadows[0].drop, 40.0f) << "the hand's height above the water";
        }
        if (c.shadows > 1) {
            EXPECT_FLOAT_EQ(stage->shadows[1].drop, 20.0f);
            EXPECT_FLOAT_EQ(stage->shadows[1].size, kWaterShadowSize);
            EXPECT_EQ(stage->shadows[1].alpha, kWaterShadowAlpha);
        }
    }
    gFrameCount = 0;
    InitPlatformList();
}


// The restart posts' shadows and the blast rings, as the decal update runs them.
struct PostShadows : ShadowHeights {
    std::vector<uint8_t> block = std::vector<uint8_t>(1u << 20);
    std::unique_ptr<Platform> post = std::make_unique<Platform>(), plain = std::make_unique<Platform>();
    // A set restart pointer is what tells post from plain, so zeroed, aligned bytes are enough for
    // it to point at.
    alignas(8) uint8_t restartRecord[64] = {};
    TextureRecord shadowPicture{}, ring{};
    TextureRecord* savedShadow = gShadowTexture;
    TextureRecord* savedRing = gBlastRingTexture;
    // Static because the hook is a lambda without captures, which can't reach a member of the
    // fixture object.
    static inline int sRings = 0;
    void SetUp() override {
        ShadowHeights::SetUp();
        JallocInit(block.data(), (uint32_t)block.size());
        ResetDecals();
        InitPlatformList();
        // The tests compare texture addresses, so two empty records are enough to tell the shadow
        // picture from the ring.
        gShadowTexture = &shadowPicture;
        gBlastRingTexture = &ring;
        post->restart = reinterpret_cast<Plat_Rest*>(restartRecord);
        post->actor.scale = {2.0f, 1.0f, 2.0f};
        post->actor.position = {20.0f, 40.0f, 0.0f};
        plain->actor.position = {-20.0f, 40.0f, 0.0f};
        AddPlatform(post.get());
        AddPlatform(plain.get());
        sRings = 0;
        gShockwaveRingHook = [](Decal*) { sRings++; };
    }
    void TearDown() override {
        gShockwaveRingHook = nullptr;
        gShadowTexture = savedShadow;
        gBlastRingTexture = savedRing;
        gPlayerBlock.currentFootprint = nullptr;
        ResetDecals();
        InitPlatformList();
        ShadowHeights::TearDown();
    }
};

TEST_F(PostShadows, EveryRestartPostGetsAShadowThatShrinksAsThePostRises) {
    AddPlatformShadows();
    ASSERT_EQ(gDecalList.count, 1u) << "the plain platform has none";
    Decal* d = gDecalList.head.next;
    EXPECT_EQ(d->platform, post.get());
    EXPECT_EQ(d->texture, &shadowPicture);
    EXPECT_EQ(d->flags, 0x05);
    EXPECT_EQ(d->alpha, 200);
    EXPECT_EQ(d->r, 0);
    EXPECT_FLOAT_EQ(d->position[0], 20.0f) << "kept in the world, not the post's frame";
    EXPECT_FLOAT_EQ(d->position[1], 1.5f);
    // Over the floor at 0 the size falls as 6 - 0.04 * height and stops at 1: height 75 gives 3,
    // 120 gives 1.2, and 150 would give 0 but is held at 1.
    struct Case {
        float height, size;
    } cases[] = {{1.0f, 5.96f}, {75.0f, 3.0f}, {120.0f, 1.2f}, {150.0f, 1.0f}, {400.0f, 1.0f}};
    for (const Case& c : cases) {
        post->actor.position.y = c.height;
        UpdateDecals();
        EXPECT_NEAR(d->size, c.size, 1e-4f) << c.height;
        EXPECT_NEAR(d->position[1], 1.5f, 1e-4f) << c.height;
        EXPECT_EQ(d->alpha, 200) << "it never fades";
    }
    // The size of 1 expected below is what the last row, at height 400, left behind. The x of 20
    // shows that the decal does not follow the post sideways to 500.
    post->actor.position = {500.0f, 40.0f, 0.0f};  // off the floor
    UpdateDecals();
    EXPECT_FLOAT_EQ(d->size, 1.0f) << "with nothing under it the shadow stays as it lay";
    EXPECT_FLOAT_EQ(d->position[0], 20.0f);
}

TEST_F(PostShadows, OnlyAFlatFreshBlastRingThatIsNotTheHandsOwnPushes) {
    Decal* d = static_cast<Decal*>(Jalloc(sizeof(Decal), 1, "Footprint"));
    ASSERT_NE(d, nullptr);
    const float at[3] = {0.0f, 1.0f, 0.0f};
    SetupDecal(d, at, nullptr, 2.0f, 0.0f, &ring, 0x02);
    AddDecal(d);
    // The first row is the one that pushes; the others change a single field of it, so a failing
    // row points at the condition that broke.
    struct Case {
        TextureRecord* texture;
        float normalY;
        uint8_t level;
        bool handsOwn;
        int rings;
    } cases[] = {
        {&ring, 1.0f, 9, false, 1},
        {&shadowPicture, 1.0f, 9, false, 0},  // another picture
        {&ring, 0.99f, 9, false, 0},          // tilted
        {&ring, 1.0f, 40, false, 0},          // the level that has its own rings
        {&ring, 1.0f, 9, true, 0},            // the hand's own slam
    };
    for (const Case& c : cases) {
        d->texture = c.texture;
        d->normal[1] = c.normalY;
        gLevel = c.level;
        // Ownership is told by address: the ring is the hand's own when currentFootprint points at
        // this very decal.
        gPlayerBlock.currentFootprint = c.handsOwn ? d : nullptr;
        sRings = 0;
        UpdateDecals();
        EXPECT_EQ(sRings, c.rings) << int(c.level) << " " << c.normalY;
    }
}

}  // namespace
