// The assault course's pool through the real tick: read from the level file with its surface,
// it rises when its target is raised, its drawn surface with it.
#include "levels/demo_world.h"
#include "player/water.h"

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

}  // namespace
