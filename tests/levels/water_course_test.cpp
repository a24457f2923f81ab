// The assault course's pool through the real tick: read from the level file with its surface,
// it rises when its target is raised, its drawn surface with it.
#include "levels/demo_world.h"
#include "player/shadows.h"
#include "player/water.h"
#include "world/platforms.h"

namespace {

struct WaterCourse : DemoLevelWorld {};

TEST_F(WaterCourse, ThePoolIsReadAndItsSurfaceRisesToItsTarget) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WaterVolume* pool = FindWater(1);
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool->surfaceActor, nullptr);
    EXPECT_EQ(pool->surfaceActor->type, kActorWater);
    EXPECT_FLOAT_EQ(pool->surface, 10.0f);
    EXPECT_FLOAT_EQ(pool->current.x, 0.2f);
    EXPECT_LE(pool->boxMin.y, pool->surface - 25.0f);
    const float drawnAt = pool->surfaceActor->position.y;
    pool->target = 20.0f;
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    EXPECT_GT(pool->surface, 19.0f);
    EXPECT_NEAR(pool->surfaceActor->position.y - drawnAt, pool->surface - 10.0f, 1e-3f);
    EXPECT_EQ(gUnderwater, 0u);  // the camera stays above it
}

// The pirates' bonus lake takes the hand's shadow and its raft's on its water, as high above it as
// they are, published for drawing.
TEST_F(WaterCourse, TheBonusLakeTakesTheHandsAndTheRaftsShadows) {
    stnewlevel(kLevelWaterShadows);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    const WaterVolume* lake = FindWater(kWaterShadowsId);
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(lake->surfaceActor, nullptr);
    const Platform* raft = FindPlatform(1);
    ASSERT_NE(raft, nullptr);
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 10), 10);
    ASSERT_NE(raft->actor.shad, nullptr) << "the level gives its platforms shadows";
    const float surface = lake->surfaceActor->position.y;
    bool hand = false, onRaft = false;
    for (uint32_t i = 0; i < gStageSnapshot.shadowCount; i++) {
        const ShadowDraw& d = gStageSnapshot.shadows[i];
        if (d.position[0] == gHand.position.x && d.position[2] == gHand.position.z) {
            hand = true;
            EXPECT_FLOAT_EQ(d.drop, gHand.position.y - surface);
        }
        if (d.position[0] == raft->actor.position.x && d.position[2] == raft->actor.position.z) {
            onRaft = true;
            EXPECT_FLOAT_EQ(d.drop, raft->actor.position.y - surface);
            EXPECT_FLOAT_EQ(d.size, kWaterShadowSize);
            EXPECT_EQ(d.alpha, kWaterShadowAlpha);
        }
    }
    EXPECT_TRUE(hand);
    EXPECT_TRUE(onRaft);
}

}  // namespace
