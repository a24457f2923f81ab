// Decals: fading in and out, the 40-decal limit and who it expires, a footprint's life, the
// refused set-ups, and the ripples of a splash.
#include <gtest/gtest.h>

#include <vector>

#include "core/jalloc.h"
#include "player/decals.h"
#include "player/water.h"
#include "render/texbank.h"

namespace {

struct Decals : ::testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    TextureRecord print{}, ring{};
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetDecals();
    }
    void TearDown() override {
        ResetDecals();
        gRippleTexture = nullptr;
    }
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
        EXPECT_EQ(d->alpha, c.flags & kDecalFadesIn ? 0 : (c.flags & kDecalFaint ? 80 : 250));
        d->alpha = c.alpha;
        d->targetAlpha = c.target;
        d->fadeSpeed = c.speed;
        AddDecal(d);
        Ticks(c.ticks);
        EXPECT_EQ(d->alpha, c.after) << (int)c.alpha << " to " << (int)c.target << " in " << c.ticks;
    }
}

TEST_F(Decals, AboveFortyTheOldestRecyclableDecalGoes) {
    Decal* first = nullptr;
    for (uint32_t k = 0; k < kDecalLimit; k++) {
        Decal* d = Make(kDecalRecyclable, k % 2 ? &print : &ring);
        if (!first) first = d;
        EXPECT_EQ(AddDecal(d), d);
        UpdateDecals();  // each one a tick older than the next
    }
    Decal* extra = Make(kDecalRecyclable, &print);
    EXPECT_EQ(AddDecal(extra), first);
    EXPECT_EQ(first->alpha, 0);  // gone at once
    EXPECT_EQ(gDecalList.count, kDecalLimit + 1);
    Ticks(5);
    EXPECT_EQ(gDecalList.count, kDecalLimit);  // and freed five ticks later
    // The decals of one texture stand together, the newest in front.
    EXPECT_EQ(extra->next->texture, &print);
    // Nothing recyclable: the newcomer itself goes.
    ResetDecals();
    for (uint32_t k = 0; k < kDecalLimit; k++) AddDecal(Make(0, &print));
    UpdateDecals();
    Decal* late = Make(0, &ring);
    EXPECT_EQ(AddDecal(late), late);
    EXPECT_EQ(late->alpha, 0);
}

TEST_F(Decals, AFootprintLivesFadesAndIsDeleted) {
    Decal* d = Make(kDecalRecyclable | kDecalFaint | kDecalFadesOut, &print, 60.0f);
    d->alpha = d->targetAlpha = 120;
    d->fadeSpeed = 2;
    AddDecal(d);
    Ticks(59);
    EXPECT_EQ(d->alpha, 120);
    int tick = 59;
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
    Decal attached{};
    attached.platform = reinterpret_cast<Platform*>(&attached);  // any platform; it is not read
    const float at[3] = {1.0f, 2.0f, 3.0f};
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
        sizes += d->targetSize;
    }
    EXPECT_FLOAT_EQ(sizes, 1.0f + 2.0f + 3.0f);
    Ticks(24);  // fading at 10 a tick, gone after 20, freed five ticks after that
    EXPECT_EQ(gDecalList.count, 3u);
    Ticks(1);
    EXPECT_EQ(gDecalList.count, 0u);
}

}  // namespace
