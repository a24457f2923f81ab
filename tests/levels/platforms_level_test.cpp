// The assault course's platforms through the real tick: the lift rides up and back carrying the
// ball, the turntable turns by quarters and rests, the ledge crumbles and returns.
#include <cmath>

#include "levels/demo_world.h"
#include "core/maths.h"
#include "world/platforms.h"
#include "level/restart.h"
#include "player/collision.h"
#include "world/collisiontri.h"
#include "core/model.h"

namespace {

struct CoursePlatforms : CourseRun {
    // The height of the platform's model top above its position, from the model itself.
    static float TopOf(const Platform* p) {
        const Mesh* mesh = p->actor.model->root->mesh;
        float top = -1e9f;
        for (int32_t i = 0; i < mesh->vertCount; i++) top = std::max(top, mesh->positions[i].y * p->actor.scale.y);
        return top;
    }
};

TEST_F(CoursePlatforms, TheLiftRidesUpAndBackRestingAtItsEnds) {
    Start();
    Platform* lift = FindPlatform(1);
    ASSERT_TRUE(lift && lift->path);
    EXPECT_FALSE(lift->flags & kPlatStatic);
    std::vector<float> rests;  // the heights where it stops for its long wait
    for (int t = 0; t < 400; t++) {
        Tick();
        EXPECT_LE(lift->actor.speed, lift->pathSpeed + 1e-4f);
        if (lift->path->wait == 20 && lift->actor.speed == 0.0f) rests.push_back(lift->actor.position.y);
    }
    std::vector<float> ends;
    for (float y : rests)
        if (ends.empty() || ends.back() != y) ends.push_back(y);
    ASSERT_GE(ends.size(), 3u);
    EXPECT_EQ(ends[0], 80.0f);
    EXPECT_EQ(ends[1], 0.0f);
    EXPECT_EQ(ends[2], 80.0f);
}

TEST_F(CoursePlatforms, TheTurntableTurnsByQuartersAndRests) {
    Start();
    Platform* table = FindPlatform(2);
    ASSERT_TRUE(table && table->spin);
    int still = 0, longestRest = 0;
    float last = table->spin->angles.y;
    for (int t = 0; t < 300; t++) {
        Tick();
        float now = table->spin->angles.y;
        still = now == last ? still + 1 : 0;
        longestRest = std::max(longestRest, still);
        last = now;
    }
    EXPECT_EQ(longestRest, 30);  // the stop tick and the pause after it
    // Its rotation follows its spin.
    EXPECT_NEAR(std::fabs(table->actor.rotation.y), std::fabs(std::sin(table->spin->angles.y / 2)), 1e-5);
}

TEST_F(CoursePlatforms, TheLedgeCrumblesOnceStoodOnAndComesBack) {
    Start();
    Platform* ledge = FindPlatform(3);
    ASSERT_TRUE(ledge && ledge->crumble);
    const Vec3 home = ledge->crumble->home;
    Tick(kRestartTicks);  // the level opens with the restart, while which crumbled ledges stay up
    Tick(5);
    EXPECT_EQ(ledge->actor.position.y, home.y);  // untouched, it stays
    ledge->crumble->counter = 1;                 // the touch of the hand
    Tick(41);
    EXPECT_TRUE(ledge->flags & kPlatHidden);
    EXPECT_LT(ledge->actor.position.y, home.y);
    Tick(400);
    EXPECT_FALSE(ledge->flags & kPlatHidden);
    EXPECT_EQ(ledge->actor.position.y, home.y);
    EXPECT_EQ(ledge->actor.alpha, 100);
}

TEST_F(CoursePlatforms, TheRopeBridgeSwingsBackAfterAPush) {
    Start();
    ASSERT_EQ(gRopeCount, 1);
    Platform* middle = FindPlatform(10002);
    Platform* end = FindPlatform(10000);
    ASSERT_TRUE(middle && middle->spin && end);
    middle->spin->angularVelocity.x = 0.1f;  // a push on the middle plank
    float reached = 0.0f;
    for (int t = 0; t < 10; t++) {
        Tick();
        reached = std::max(reached, std::fabs(WrapAngle(end->spin->angles.x + 3.14159265f) - 3.14159265f));
    }
    EXPECT_GT(reached, 0.0f) << "the push reached the end plank";
    EXPECT_LE(std::fabs(WrapAngle(middle->spin->angles.x + 3.14159265f) - 3.14159265f), 0.4f + 1e-4f) << "within its limit";
}

TEST_F(CoursePlatforms, TheHandBringingTheBallToTheExitPostCelebrates) {
    Start();
    Platform* exit = nullptr;
    for (Platform* p = gPlatformList.head.next; p != &gPlatformList.head; p = p->next)
        if (p->exitCode) exit = p;
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->exitCode, 13u);
    EXPECT_EQ(exit->actor.radius, 20.0f);
    gBall.holder = &gHand;
    Tick(5);
    EXPECT_EQ(gExitPlatform, nullptr) << "the ball starts far from it";
    gBall.position = exit->actor.position;
    Tick();
    EXPECT_EQ(gExitPlatform, exit);
    EXPECT_EQ(gPendingTransition, 13);
}

TEST_F(CoursePlatforms, FreeingTheLevelFreesItsPlatforms) {
    Start();
    EXPECT_EQ(gPlatformList.count, 21);  // with the spike, the catapult, the bounce pad, the plate, the gate, the blade, the two restart posts, the belt, the two teleport pads and the cracked slab
    FreeLevel();
    EXPECT_EQ(gPlatformList.count, 0);
}

}  // namespace

// The floor probe finds the moving lift's top where the lift is now, not where it was built.
TEST_F(CoursePlatforms, TheFloorProbeFindsTheLiftsTopWhereItIsNow) {
    Start();
    Platform* lift = FindPlatform(1);
    ASSERT_TRUE(lift && lift->actor.planes);
    const float top = TopOf(lift);
    const float built = lift->actor.position.y;
    int t = 0;
    while (std::fabs(lift->actor.position.y - built) < 20.0f && t++ < 400) Tick();
    ASSERT_GE(std::fabs(lift->actor.position.y - built), 20.0f);
    Vec3 probe{lift->actor.position.x, lift->actor.position.y + top + 30.0f, lift->actor.position.z};
    CollisionTriangle* floor = nullptr;
    Platform* on = nullptr;
    EXPECT_NEAR(FindFloor(&probe, &floor, &on, nullptr), 30.0f, 0.01f);
    EXPECT_EQ(on, lift);
}

// The ball set down on the lift rides up on its top, and down again, never sinking into it.
TEST_F(CoursePlatforms, TheBallRestingOnTheLiftRidesUpWithIt) {
    Start();
    Platform* lift = FindPlatform(1);
    ASSERT_TRUE(lift && lift->actor.planes);
    const float top = TopOf(lift);
    gBall.position = gBall.prevPosition = {lift->actor.position.x, lift->actor.position.y + top + 12.0f, lift->actor.position.z};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    Tick(10);
    int risingTicks = 0;
    for (int t = 0; t < 150; t++) {
        const float before = lift->actor.position.y;
        Tick();
        const float above = gBall.position.y - (lift->actor.position.y + top);
        ASSERT_GT(above, 4.0f) << "tick " << t;
        if (lift->actor.position.y > before) {
            risingTicks++;
            EXPECT_NEAR(above, 9.0f, 0.05f) << "tick " << t;  // its radius: resting on the top
        }
    }
    EXPECT_GE(risingTicks, 30);
}
