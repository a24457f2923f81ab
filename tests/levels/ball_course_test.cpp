// The ball on the assault course through the real tick: dropped from its start onto the
// slippery ramp, it rolls down onto the floor of the run, stops against the steps' foot and settles;
// dropped on the ringing crate it leaves its rings.
#include <cmath>

#include "core/maths.h"
#include "levels/demo_world.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/collision.h"
#include "player/forcezones.h"
#include "player/movement.h"
#include "world/actors.h"

namespace {

struct BallCourse : DemoLevelWorld {};

TEST_F(BallCourse, TheBallFallsRollsDownTheRampAndSettles) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    ASSERT_EQ(gBall.beh, &gActBehTable[0]);
    const Vec3 start = gBall.position;
    FakeClock clock;
    bool onRamp = false, onFloor = false;
    float lowestZ = start.z;
    int still = 0;
    for (int tick = 0; tick < 240 && still < 20; tick++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        const CollisionTriangle* t = gBall.col->contactTriangle[0];
        if (t && t->surface == 7) onRamp = true;
        if (t && t->surface == 0 && t->normal.y > 0.99f) onFloor = true;
        lowestZ = fminf(lowestZ, gBall.position.z);
        ASSERT_GT(gBall.position.y, 0.0f) << "tick " << tick;  // never through the floor
        still = onFloor && VecDistSq(&gBall.position, &gBall.prevPosition) < 1e-6f ? still + 1 : 0;
    }
    EXPECT_TRUE(onRamp);
    EXPECT_TRUE(onFloor);
    EXPECT_EQ(still, 20) << "the ball still moves at " << gBall.position.z;
    EXPECT_LT(lowestZ, start.z - 100.0f);  // it travelled down the ramp and beyond
    EXPECT_NEAR(gBall.position.y, 5.0f + 9.0f, 0.01f);  // resting on the floor's top
    EXPECT_EQ(gBall.col->onGround, 1);
}

TEST_F(BallCourse, TheCourseHasItsWindAndItsSolidScenery) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(gForceZoneList.count, 1);
    const ForceZone* z = gForceZoneList.anchor.next;
    EXPECT_EQ(z->kind, kForceZoneBlows);
    EXPECT_FLOAT_EQ(z->direction.x, 1.0f);
    // Every landscape piece got its triangles; a probe from above the run finds the floor's top.
    CollisionTriangle* floor = nullptr;
    Platform* platform = nullptr;
    const Vec3 above = {0.0f, 30.0f, -300.0f};
    EXPECT_NEAR(FindFloor(&above, &floor, &platform, nullptr), 25.0f, 1e-3f);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(platform, nullptr);
    const Vec3 outside = {1000.0f, 30.0f, 0.0f};
    EXPECT_EQ(FindFloor(&outside, &floor, &platform, nullptr), -1.0f);
    EXPECT_EQ(floor, nullptr);
}

TEST_F(BallCourse, TheBallDroppedOnTheRingingCrateLeavesTwoRings) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    gBall.position = gBall.prevPosition = {100.0f, 120.0f, -30.0f};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    FakeClock clock;
    int struck = -1;
    for (int tick = 0; tick < 60 && struck < 0; tick++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        for (const CollisionTriangle* t : gBall.col->contactTriangle)
            if (t && t->surface == kSurfaceRings) struck = tick;
    }
    ASSERT_GE(struck, 0) << "the ball never met the crate";
    ASSERT_NE(gBlastRingTexture, nullptr);
    int rings = 0;
    for (Decal* d = gDecalList.head.next; d != &gDecalList.head; d = d->next) rings += d->texture == gBlastRingTexture;
    EXPECT_EQ(rings, 2);
}

}  // namespace
