// Shots on the assault course through the real tick: every kind finds its model or its frames in
// the demo install, a boulder shatters on a hard landing and rolls on after a soft one, flying
// shots reach the drawn copy, and the level's end frees whatever still flies.
#include <cmath>

#include "enemies/projectiles.h"
#include "levels/demo_world.h"
#include "world/effects.h"

namespace {

struct ShotsCourse : DemoLevelWorld {
    ShotsCourse() { display = true; }  // the sprite frames are made only with a display
};

TEST_F(ShotsCourse, EveryKindFindsItsModelOrItsFrames) {
    stnewlevel(kLevelAssaultCourse);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    for (int t = 0; t < kProjectileTypes; t++) {
        const ProjectileType& R = gProjectileTypes[t];
        if (R.partCount == 0) {
            EXPECT_NE(R.model, nullptr) << R.modelName;
            continue;
        }
        for (int k = 0; k < R.partCount; k++) EXPECT_GT(R.part[k].anim->frameSet->count, 0) << t << " " << R.part[k].anim->frameSet->name;
    }
}

TEST_F(ShotsCourse, ABoulderShattersFromHighAndRollsOnFromLow) {
    struct Case {
        float height;  // above the run's floor top (5)
        bool whole;
    } cases[] = {{400.0f, false}, {30.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        stnewlevel(kLevelAssaultCourse);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        const Vec3 at = {60.0f, 5.0f + c.height, -300.0f}, roll = {0.0f, 0.0f, 2.0f};  // clear of the restart post
        Projectile* p = LaunchProjectile(19, &at, &roll);
        ASSERT_NE(p, nullptr);
        FakeClock clock;
        bool landed = false;
        float lastY = at.y;
        for (int tick = 0; tick < 60 && gProjectileCount > 0; tick++) {
            ASSERT_EQ(RunLockstep(&clock, 1), 1);
            if (gProjectileCount == 0) break;
            lastY = p->body.position.y;
            if (p->body.col->onGround) landed = true;
        }
        EXPECT_EQ(gProjectileCount, c.whole ? 1 : 0);
        EXPECT_LT(lastY, 5.0f + 17.0f + 16.0f);  // it came down to the floor (shattering as it struck)
        if (c.whole) {
            EXPECT_TRUE(landed);
            EXPECT_GT(p->body.position.y, 5.0f);  // on the floor, not through it
        }
        FreeLevel();
    }
}

TEST_F(ShotsCourse, FlyingShotsAreDrawnAndTheLevelsEndFreesThem) {
    stnewlevel(kLevelAssaultCourse);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    const Vec3 at = {0.0f, 60.0f, -300.0f}, still = {0.0f, 0.0f, 0.0f};
    Projectile* rock = LaunchProjectile(19, &at, &still);
    Projectile* spark = LaunchProjectile(4, &at, &still);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(spark, nullptr);
    gCameraEye.position = {0.0f, 80.0f, -500.0f};
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);  // drawn from the level's second tick
    bool rockDrawn = false, sparkDrawn = false;
    for (uint32_t i = 0; i < gRenderActorCount; i++) rockDrawn |= gRenderActors[i].actor == &rock->body;
    for (uint32_t i = 0; i < gRenderSnapshot.spriteCount; i++) sparkDrawn |= gRenderSnapshot.sprites[i].sprite == &spark->trail[0];
    EXPECT_TRUE(rockDrawn);
    EXPECT_TRUE(sparkDrawn);
    EXPECT_NE(rock->loop.sample, 0);  // rolling with its sound
    FreeLevel();
    EXPECT_EQ(gProjectileCount, 0);
    EXPECT_EQ(gProjectileList.next, &gProjectileList);
}

}  // namespace
