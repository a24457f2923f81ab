// Decals: fading in and out, the 40-decal limit and who it expires, a footprint's life, the
// refused set-ups, the ripples of a splash, and the hand's prints and splashes.
#include <gtest/gtest.h>

#include <vector>

#include "core/components.h"
#include "core/config.h"
#include "core/gamestate.h"
#include "core/levels.h"
#include "core/jalloc.h"
#include "player/decals.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "render/texbank.h"
#include "world/actors.h"
#include "world/collisiontri.h"
#include "world/effects.h"

namespace {

struct Decals : ::testing::Test {
    // Decals come out of this pool, so JallocInit runs before the first one is made, and TearDown
    // drops them while the pool still exists.
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    TextureRecord print{}, ring{};
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetDecals();
    }
    void TearDown() override {
        ResetDecals();
        // The ripple test points this global at a texture of its own, which is gone by the time
        // another test runs.
        gRippleTexture = nullptr;
    }
    // Returns a decal that is set up but not yet in the list, so callers can adjust its fields
    // before passing it to AddDecal. It comes from Jalloc because a listed decal is freed when it
    // ends.
    Decal* Make(uint8_t flags, TextureRecord* texture, float lifetime = -1.0f) {
        Decal* d = static_cast<Decal*>(Jalloc(sizeof(Decal), 1, "Footprint"));
        const float at[3] = {0.0f, 0.0f, 0.0f};
        EXPECT_TRUE(SetupDecal(d, at, nullptr, 1.0f, lifetime, texture, flags));
        return d;
    }
    static void Ticks(int n) {
        for (int k = 0; k < n; k++) UpdateDecals();
    }
};

// Upward, 49 steps of 5 give 245, the 50th reaches 250 and ten more change nothing. Downward, 37
// steps of 4 take 150 to 2. The 38th would go to -2, which wraps to 254 in a uint8_t, so the fade
// has to stop at 0.
TEST_F(Decals, AlphaMovesByTheFadeSpeedAndStopsAtTheTarget) {
    struct Case {
        uint8_t flags, alpha, target, speed;
        int ticks;
        uint8_t after;
    } cases[] = {
        {kDecalFadesIn, 0, 250, 5, 49, 245}, {kDecalFadesIn, 0, 250, 5, 50, 250}, {kDecalFadesIn, 0, 250, 5, 60, 250},
        {0, 150, 0, 4, 37, 2},               {0, 150, 0, 4, 38, 0},               {kDecalFaint, 80, 80, 5, 10, 80},
    };
    for (const Case& c : cases) {
        ResetDecals();
        Decal* d = Make(c.flags, &print);
        // Set-up picks the first alpha from the flags: 0 for a decal that fades in, 80 for a faint
        // one, 250 otherwise. It is checked before the case's own values overwrite it.
        EXPECT_EQ(d->alpha, c.flags & kDecalFadesIn ? 0 : (c.flags & kDecalFaint ? 80 : 250));
        d->alpha = c.alpha;
        d->targetAlpha = c.target;
        d->fadeSpeed = c.speed;
        AddDecal(d);
        Ticks(c.ticks);
        // A decal that has reached 0 stays linked for a few ticks before it is freed, so it can
        // still be read right after the 38th tick.
        EXPECT_EQ(d->alpha, c.after) << (int)c.alpha << " to " << (int)c.target << " in " << c.ticks;
    }
}

TEST_F(Decals, AboveFortyTheOldestRecyclableDecalGoes) {
    Decal* first = nullptr;
    for (uint32_t k = 0; k < kDecalLimit; k++) {
        // The textures alternate, so the grouping by texture checked further down cannot come from
        // the order of adding.
        Decal* d = Make(kDecalRecyclable, k % 2 ? &print : &ring);
        if (!first) first = d;
        // AddDecal hands back the new decal while there is room. Past the limit it hands back the
        // one it expired.
        EXPECT_EQ(AddDecal(d), d);
        UpdateDecals();  // each one a tick older than the next
    }
    Decal* extra = Make(kDecalRecyclable, &print);
    EXPECT_EQ(AddDecal(extra), first);
    EXPECT_EQ(first->alpha, 0);  // gone at once
    // Expiring sets the alpha to 0 but leaves the decal linked, so for a while the list holds one
    // more than the limit.
    EXPECT_EQ(gDecalList.count, kDecalLimit + 1);
    Ticks(5);
    EXPECT_EQ(gDecalList.count, kDecalLimit);  // and freed five ticks later
    // The decals of one texture stand together, the newest in front.
    EXPECT_EQ(extra->next->texture, &print);
    // Nothing recyclable: the newcomer itself goes.
    ResetDecals();
    // Without kDecalRecyclable none of these may be expired to make room.
    for (uint32_t k = 0; k < kDecalLimit; k++) AddDecal(Make(0, &print));
    UpdateDecals();
    Decal* late = Make(0, &ring);
    EXPECT_EQ(AddDecal(late), late);
    // The return value is the newcomer here, just as when there is room, so its alpha of 0 is what
    // tells that it was turned away.
    EXPECT_EQ(late->alpha, 0);
}

TEST_F(Decals, AFootprintLivesFadesAndIsDeleted) {
    Decal* d = Make(kDecalRecyclable | kDecalFaint | kDecalFadesOut, &print, 60.0f);
    // With alpha and target equal, nothing moves until the lifetime ends.
    d->alpha = d->targetAlpha = 120;
    d->fadeSpeed = 2;
    AddDecal(d);
    Ticks(59);
    EXPECT_EQ(d->alpha, 120);
    // Tick 60 both ends the lifetime and takes the first step of the fade, which is why the sum
    // below has 59 in the middle. The 60 steps run on ticks 60 to 119, and five more ticks end at
    // 124.
    int tick = 59;
    // The bound of 400 keeps a decal that stays forever from hanging the test, and the tick check
    // then fails.
    while (gDecalList.count && tick < 400) {
        UpdateDecals();
        tick++;
    }
    EXPECT_EQ(tick, 60 + 59 + 5);  // 60 ticks, then 60 steps of 2 to nothing, then 5 to go
}

TEST_F(Decals, SetUpsThatAreRefusedOrUnlimited) {
    Decal* d = Make(0, &print, 0.7f);
    EXPECT_EQ(d->lifetime, 0);  // truncated: it lives until expired
    AddDecal(d);
    Ticks(300);
    EXPECT_EQ(gDecalList.count, 1u);
    // This decal can live on the stack because it is refused and not added to the list, which
    // would free it.
    Decal attached{};
    attached.platform = reinterpret_cast<Platform*>(&attached);  // any platform; it is not read
    const float at[3] = {1.0f, 2.0f, 3.0f};
    // A decal that already has a platform is refused before its fields are written, so the texture
    // keeps the null it started with.
    EXPECT_FALSE(SetupDecal(&attached, at, nullptr, 1.0f, 10.0f, &print, 0));
    EXPECT_EQ(attached.texture, nullptr);  // nothing changed
}

TEST_F(Decals, ASplashLeavesRipplesOfGrowingSize) {
    TextureRecord ripple{};
    gRippleTexture = &ripple;
    SpawnSplashRipples(5.0f, 10.0f, -5.0f, 2.0f, 3, nullptr);
    ASSERT_EQ(gDecalList.count, 3u);
    float sizes = 0.0f;
    for (Decal* d = gDecalList.head.next; d != &gDecalList.head; d = d->next) {
        EXPECT_EQ(d->texture, &ripple);
        EXPECT_EQ(d->flags, 0x26);
        EXPECT_EQ(d->alpha, 200);
        EXPECT_EQ(d->targetAlpha, 0);
        EXPECT_EQ(d->size, 0.0f);
        EXPECT_FLOAT_EQ(d->position[1], 10.0f);
        // Adding the targets up avoids relying on where each ripple stands in the list.
        sizes += d->targetSize;
    }
    EXPECT_FLOAT_EQ(sizes, 1.0f + 2.0f + 3.0f);
    Ticks(24);  // fading at 10 a tick, gone after 20, freed five ticks after that
    EXPECT_EQ(gDecalList.count, 3u);
    Ticks(1);
    EXPECT_EQ(gDecalList.count, 0u);
}

}  // namespace

namespace {

// The hand standing on one floor triangle, its feet wet or dry, in water or out.
struct HandPrints : Decals {
    TextureRecord footprint{};
    Act_Stats stats{};
    ActCol col{};
    CollisionTriangle floor{};
    void SetUp() override {
        Decals::SetUp();
        // gHand and the other globals outlive the fixture but point at its members from here on,
        // so TearDown has to set them back.
        gHand = Actor{};
        gHand.stats = &stats;
        gHand.col = &col;
        gHand.position = {10.0f, 13.0f, 20.0f};
        // With the hand at y 13 and a radius of 13, the bottom of the sphere is at y 0, so prints
        // are expected at y 2.
        col.spheres[0].radius = 13.0f;
        col.contactTriangle[0] = &floor;
        floor.normal = {0.0f, 1.0f, 0.0f};
        gFootprintTexture = &footprint;
        gPlayerBlock = PlayerBlock{};
        gAlphaTextures = 1;
        for (Effect& e : gEffectPool) e.inUse = 0;
    }
    void TearDown() override {
        gHand = Actor{};
        // Cleared before the base drops the decals, so currentFootprint is not left pointing at a
        // freed one.
        gPlayerBlock = PlayerBlock{};
        gFootprintTexture = nullptr;
        gLevel = 0;
        for (Effect& e : gEffectPool) e.inUse = 0;
        Decals::TearDown();
    }
    static int Splashes() {
        int n = 0;
        // A slot counts only while it is in use, since clearing the pool resets the use mark and
        // leaves the old kind behind.
        for (const Effect& e : gEffectPool) n += e.inUse && e.kind == 3;
        return n;
    }
};

// Wet feet decide first: alpha is wetTicks capped at 40 (100 gives 40, 12 gives 12), with colour
// 255 and a fade of 1, even on snow. Dry feet print on surfaces 10 and 11 with alpha 120, colour
// 80 and a fade of 2. Water state 1 or 2 gives a splash in place of a print, and 3 gives neither.
TEST_F(HandPrints, AFootLeavesAPrintOnlyWhenWetOrOnSnow) {
    struct Case {
        const char* what;
        uint8_t water;
        uint16_t wetTicks;
        uint8_t surface;
        uint8_t alphaTextures;
        bool onFloor;
        // A side other than 0 is one foot, shifted by that much and printed at 0.3. A side of 0
        // stands for both feet in one print of 0.6.
        int32_t side;
        int prints, splashes;
        uint8_t alpha, colour, fade;
        float size;
    } cases[] = {
        {"dry on plain ground", 0, 0, 0, 1, true, 4, 0, 0, 0, 0, 0, 0.0f},
        {"dry on snow", 0, 0, 10, 1, true, 4, 1, 0, 120, 80, 2, 0.3f},
        {"dry on hard snow, both feet", 0, 0, 11, 1, true, 0, 1, 0, 120, 80, 2, 0.6f},
        {"dry in the air", 0, 0, 10, 1, false, 4, 0, 0, 0, 0, 0, 0.0f},
        {"just out of the water", 0, 100, 0, 1, true, -4, 1, 0, 40, 255, 1, 0.3f},
        {"nearly dry", 0, 12, 0, 1, true, -4, 1, 0, 12, 255, 1, 0.3f},
        {"wet on snow", 0, 12, 10, 1, true, 4, 1, 0, 12, 255, 1, 0.3f},
        {"wet on a watery surface", 0, 100, kSurfaceWater, 1, true, 4, 0, 0, 0, 0, 0, 0.0f},
        {"without alpha textures", 0, 100, 10, 0, true, 4, 0, 0, 0, 0, 0, 0.0f},
        {"wading", 1, 100, 0, 1, true, 4, 0, 1, 0, 0, 0, 0.0f},
        {"wading deeper", 2, 100, 0, 1, true, 4, 0, 1, 0, 0, 0, 0.0f},
        {"swimming", 3, 100, 0, 1, true, 4, 0, 0, 0, 0, 0, 0.0f},
    };
    gLevel = kLevelSpaceBoss2;  // effects spawn wherever the eye is
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDecals();
        for (Effect& e : gEffectPool) e.inUse = 0;
        stats.waterState = c.water;
        gPlayerBlock.wetTicks = c.wetTicks;
        floor.surface = c.surface;
        gAlphaTextures = c.alphaTextures;
        col.contactTriangle[0] = c.onFloor ? &floor : nullptr;
        AddHandFootprint(c.side);
        EXPECT_EQ((int)gDecalList.count, c.prints);
        EXPECT_EQ(Splashes(), c.splashes);
        // In an empty list head.next is the head itself and not a decal, so the fields are read
        // only when exactly one print is there.
        if (c.prints != 1 || gDecalList.count != 1) continue;
        const Decal* d = gDecalList.head.next;
        EXPECT_EQ(d->texture, &footprint);
        EXPECT_EQ(d->alpha, c.alpha);
        // A target equal to the alpha keeps the print steady until its 60 ticks are up.
        EXPECT_EQ(d->targetAlpha, c.alpha);
        EXPECT_EQ(d->r, c.colour);
        EXPECT_EQ(d->fadeSpeed, c.fade);
        EXPECT_FLOAT_EQ(d->size, c.size);
        EXPECT_EQ(d->lifetime, 60);
        EXPECT_EQ(d->flags, kDecalRecyclable | kDecalFaint | kDecalFadesOut);
        // The foot's side of the hand, 2 above the bottom of its sphere.
        EXPECT_FLOAT_EQ(d->position[0], 10.0f + (float)c.side);
        EXPECT_FLOAT_EQ(d->position[1], 2.0f);
        EXPECT_FLOAT_EQ(d->position[2], 20.0f);
    }
}

TEST_F(HandPrints, APrintIsLaidBesideTheFootTheHandFacesWith) {
    gPlayerBlock.wetTicks = 100;
    gHand.angles.y = 1.5707964f;  // facing +x: the right foot is toward -z
    AddHandFootprint(4);
    ASSERT_EQ(gDecalList.count, 1u);
    const Decal* d = gDecalList.head.next;
    // A quarter turn carries the side offset from x over to z: (4, 0) becomes (0, -4), so z is 20
    // - 4 = 16. The float angle is not exactly a right angle, hence the tolerance.
    EXPECT_NEAR(d->position[0], 10.0f, 1e-4f);
    EXPECT_NEAR(d->position[2], 20.0f - 4.0f, 1e-4f);
}

TEST_F(HandPrints, AWadingStepSplashesAHalfSizedSpray) {
    gLevel = kLevelSpaceBoss2;
    stats.waterState = 1;
    // Twice this speed is 6, which just reaches the cap on the spray's rise.
    gHand.velocity = {3.0f, 0.0f, 0.0f};
    AddHandFootprint(0);
    const Effect* splash = nullptr;
    for (const Effect& e : gEffectPool)
        if (e.inUse && e.kind == 3) splash = &e;
    ASSERT_NE(splash, nullptr);
    EXPECT_FLOAT_EQ(splash->actor.position.y, 16.0f);  // 3 above the hand
    EXPECT_FLOAT_EQ(splash->actor.velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(splash->actor.velocity.y, 6.0f);  // twice the speed, at most 6
    EXPECT_EQ(gDecalList.count, 0u);
}

TEST_F(HandPrints, ADeletedPrintIsNoLongerTheHandsCurrentOne) {
    gPlayerBlock.wetTicks = 100;
    AddHandFootprint(0);
    ASSERT_EQ(gDecalList.count, 1u);
    gPlayerBlock.currentFootprint = gDecalList.head.next;
    DeleteDecal(gDecalList.head.next);
    // Otherwise the player block would keep pointing at the freed decal.
    EXPECT_EQ(gPlayerBlock.currentFootprint, nullptr);
}

}  // namespace
