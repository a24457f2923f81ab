// A bolt's strip as drawing builds it: straight with one segment or a tiny jitter, its width
// rules, and a flicker that draws only the render thread's random numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths.h"
#include "core/render_random.h"
#include "core/snapshot.h"
#include "render/overlays.h"

namespace {

// Only the far end's x is set, so the bolt runs 100 units along x from the origin and any y or z
// in its points comes from jitter.
BoltDraw Bolt(uint8_t segments, float jitter, uint16_t flags = 0, float width = 1.0f) {
    BoltDraw b{};
    b.to[0] = 100.0f;
    b.segments = segments;
    b.jitter = jitter;
    b.flags = flags;
    b.width = width;
    b.r = b.g = b.b = 255;
    return b;
}

// One segment has no inner point to move. A jitter just under 1 / 35 gives 25 x 1.4 x jitter =
// 0.99, which rounds down to nothing, and a negative jitter leaves the bolt straight with or
// without flag 0x8.
TEST(Bolts, StraightWhenOneSegmentOrTheJitterRoundsToNothing) {
    struct Case {
        uint8_t segments;
        float jitter;
        uint16_t flags;
    } cases[] = {{1, 50.0f, 0}, {4, 1.0f / (1.4f * 25.0f) * 0.99f, 0}, {4, -3.0f, 0}, {4, -3.0f, 0x8}};
    RenderSeedRandom(kRenderRandomSeed);
    for (const Case& c : cases) {
        const BoltDraw b = Bolt(c.segments, c.jitter, c.flags);
        // A strip has one point more than it has segments, so 14 entries hold at most 13 segments.
        Vec3 P[14], Q[14];
        BoltStrip(&b, 0.0f, P, Q);
        for (int i = 0; i <= c.segments; i++) {
            EXPECT_FLOAT_EQ(P[i].x, 100.0f * (float)i / (float)c.segments) << int(c.segments) << " " << c.jitter;
            EXPECT_EQ(P[i].y, 0.0f);
            EXPECT_EQ(P[i].z, 0.0f);
        }
    }
}

TEST(Bolts, AJitteredBoltMovesOnlyItsInnerPointsAndHalvesTheFirstAndLast) {
    const BoltDraw b = Bolt(4, 2.0f);  // J = 25 x 2 x 1.4 = 70
    Vec3 P[14], Q[14];
    RenderSeedRandom(kRenderRandomSeed);
    BoltStrip(&b, 0.0f, P, Q);
    EXPECT_EQ(P[0].x, 0.0f);
    EXPECT_EQ(P[4].x, 100.0f);
    // The point next to an end gets at most half of J, 35, while the middle one may reach the full
    // 70. These bounds do not depend on which numbers are drawn.
    EXPECT_LE(P[1].y, 35.0f);
    EXPECT_LE(P[2].y, 70.0f);
    EXPECT_GE(P[1].y, 0.0f) << "plain jitter is positive";
}

// Flags 0x6 widen from 3 to 8 and back, 0x1 widens along the whole bolt by 1.25 a point, and no
// flags keep 8 throughout.
TEST(Bolts, TheStripIsThreeAtTheEndsAndEightInTheMiddleWhenItSwells) {
    struct Case {
        uint16_t flags;
        float widths[5];
    } cases[] = {{0x6, {3, 5.5f, 8, 5.5f, 3}}, {0x1, {3, 4.25f, 5.5f, 6.75f, 8}}, {0x0, {8, 8, 8, 8, 8}}};
    for (const Case& c : cases) {
        const BoltDraw b = Bolt(4, 0.0f, c.flags);
        Vec3 P[14], Q[14];
        BoltStrip(&b, 0.0f, P, Q);
        for (int i = 0; i <= 4; i++) {
            // P and Q are the strip's two edges, so their distance in the ground plane is its
            // width at that point.
            const float dx = Q[i].x - P[i].x, dz = Q[i].z - P[i].z;
            EXPECT_NEAR(sqrtf(dx * dx + dz * dz), c.widths[i], 1e-5f) << "flags " << c.flags << " point " << i;
        }
    }
    // The side turns with the camera's heading.
    const BoltDraw b = Bolt(2, 0.0f);
    Vec3 P[14], Q[14];
    BoltStrip(&b, 1.5707964f, P, Q);
    EXPECT_NEAR(Q[0].x - P[0].x, 0.0f, 1e-5f);
    // At a quarter turn the whole width lies along z. The sign is dropped because which edge comes
    // first is not being tested.
    EXPECT_NEAR(fabsf(Q[0].z - P[0].z), 8.0f, 1e-5f);
}

TEST(Bolts, AHundredDrawnFramesLeaveTheGamesSequenceAsItWas) {
    SeedRandom();
    const uint32_t seed = gRandomSeed;
    gRenderSnapshot.boltCount = 2;
    gRenderSnapshot.bolts[0] = Bolt(10, 3.0f, 0x4);
    gRenderSnapshot.bolts[1] = Bolt(13, 1.0f, 0x8);
    RenderSeedRandom(kRenderRandomSeed);
    // The first number after seeding is noted and the seed set again. Had drawing used no numbers,
    // the next one would equal it.
    const uint32_t before = RenderRandom(1u << 30);
    RenderSeedRandom(kRenderRandomSeed);
    for (int f = 0; f < 100; f++) DrawBolts();
    EXPECT_EQ(gRandomSeed, seed);
    EXPECT_NE(RenderRandom(1u << 30), before) << "the flicker drew the render thread's numbers";
    // The snapshot is global, so the bolts are taken out again for whatever test runs next.
    gRenderSnapshot.boltCount = 0;
}

}  // namespace
