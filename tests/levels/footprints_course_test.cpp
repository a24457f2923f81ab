// The hand's prints on the assault course through the real tick: landing with dry feet leaves none
// on the run's hard floor, with feet still wet from the pool a pair beside its shadow that fades.
#include <cmath>

#include "levels/demo_world.h"
#include "platform/plat_window.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/texbank.h"

namespace {

struct PrintsCourse : DemoLevelWorld {
    PrintsCourse() { display = true; }  // the print's picture comes with the level's textures
    FakeClock clock;
    void TearDown() override {
        PlatResetKeys();
        DemoLevelWorld::TearDown();
    }
    // A jump: A pressed for a few ticks, then the hand is left to land and settle.
    void Jump() {
        PressFor(&clock, kBindA, 3);
        int ticks = 0;
        while (gHand.stats->handState != HS_LAND && ticks++ < 60) ASSERT_EQ(RunLockstep(&clock, 1), 1);
        ASSERT_EQ(gHand.stats->handState, HS_LAND);
    }
    static int Prints() {
        int n = 0;
        for (Decal* d = gDecalList.head.next; d && d != &gDecalList.head; d = d->next)
            n += d->texture == gFootprintTexture && d->alpha > 0;
        return n;
    }
};

TEST_F(PrintsCourse, WetFeetLeaveAPairThatFadesDryFeetNone) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_NE(gFootprintTexture, nullptr) << "the print's picture is found at level load";
    PlayThroughOpening(&clock);
    Jump();
    EXPECT_EQ(Prints(), 0) << "dry feet on the run's hard floor";
    ASSERT_EQ(RunLockstep(&clock, 20), 20);
    // As if just out of the pool behind the start.
    gPlayerBlock.wetTicks = 100;
    Jump();
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ASSERT_EQ(Prints(), 2);
    float across = 0.0f;
    for (Decal* d = gDecalList.head.next; d != &gDecalList.head; d = d->next) {
        if (d->texture != gFootprintTexture) continue;
        EXPECT_NEAR(d->position[1], gHand.position.y - 11.0f, 1.5f) << "on the floor under the hand";
        EXPECT_NEAR(fabsf(d->position[0] - gHand.position.x), 4.0f, 0.5f) << "beside it, one each side";
        across += d->position[0] - gHand.position.x;
        EXPECT_EQ(d->r, 255) << "a wet print is white";
        EXPECT_GT(d->alpha, 0);
        EXPECT_LE(d->alpha, 40);
    }
    EXPECT_NEAR(across, 0.0f, 0.5f);
    // Drawn as the decals' copies: the pair is in the published snapshot.
    int drawn = 0;
    for (uint32_t i = 0; i < gStageSnapshot.decalCount; i++)
        drawn += gStageSnapshot.decals[i].texture == gFootprintTexture && gStageSnapshot.decals[i].alpha > 0;
    EXPECT_EQ(drawn, 2);
    // A second of life, a fade at one a tick, and the pair is gone.
    ASSERT_EQ(RunLockstep(&clock, 60 + 40 + 6), 60 + 40 + 6);
    EXPECT_EQ(Prints(), 0);
}

}  // namespace
