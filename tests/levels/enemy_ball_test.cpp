// The ENEMY BALL cheat on demo levels: the ball wears the course creature's model at its size and
// gives it back when the cheat goes off; a level without that creature leaves the ball as it is.
#include "levels/demo_world.h"
#include "core/namehash.h"
#include "enemies/enemies.h"
#include "frontend/cheats.h"
#include "player/ball.h"
#include "player/movement.h"
#include "world/actors.h"

namespace {

constexpr int kEnemyBallCheat = 7;

struct EnemyBall : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    void TearDown() override {
        gCheatMask = 0;
        DemoLevelWorld::TearDown();
    }
};

TEST_F(EnemyBall, TheBallWearsTheCoursesCreatureAndGivesItBack) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    ASSERT_EQ(RunLockstep(&clock, 5), 5);
    ASSERT_NE(gBall.model, nullptr);
    ASSERT_EQ(gBall.model->hash, NameHash("gball.ndo"));
    const float ownRadius = gBall.col->spheres[0].radius;
    const Vec3 ownScale = gBall.scale;

    ApplyCheat(kEnemyBallCheat, false);
    ASSERT_TRUE(gCheatMask & 1u << kEnemyBallCheat);
    EXPECT_EQ(gEnemyBallType, 8);  // the hub world's creature
    ASSERT_NE(gBall.model, nullptr);
    EXPECT_EQ(gBall.model->hash, NameHash(gNmeModelNames[8]));
    const float radius = gActBehTable[8].radius;
    EXPECT_EQ(gBall.col->spheres[0].radius, radius);
    EXPECT_FLOAT_EQ(gBall.scale.x, gNmeTypeTable[8].scale * BallKindRadius() / radius);
    EXPECT_EQ(gBall.scale.y, gBall.scale.x);
    for (const Actor& piece : gBallCrackPieces) EXPECT_EQ(piece.alpha, 0);
    ASSERT_EQ(RunLockstep(&clock, 5), 5);
    EXPECT_EQ(gBall.model->hash, NameHash(gNmeModelNames[8]));

    ApplyCheat(kEnemyBallCheat, false);
    EXPECT_FALSE(gCheatMask & 1u << kEnemyBallCheat);
    ASSERT_NE(gBall.model, nullptr);
    EXPECT_EQ(gBall.model->hash, NameHash("gball.ndo"));
    EXPECT_EQ(gBall.col->spheres[0].radius, ownRadius);
    EXPECT_FLOAT_EQ(gBall.scale.x, ownScale.x);
    for (const Actor& piece : gBallCrackPieces) EXPECT_EQ(piece.alpha, 100);
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
}

TEST_F(EnemyBall, ALevelWithoutTheCreatureLeavesTheBallItsOwnLook) {
    stnewlevel(kLevelCarnival2);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_NE(gBall.model, nullptr);
    const ObjectModel* own = gBall.model;
    const float ownRadius = gBall.col->spheres[0].radius;
    ApplyCheat(kEnemyBallCheat, false);
    EXPECT_EQ(gBall.model, own);
    EXPECT_EQ(gBall.col->spheres[0].radius, ownRadius);
    EXPECT_TRUE(log.Contains("ENEMY BALL: no model of enemy type"));
    EXPECT_EQ(gGameState, GS_PLAY);  // a missing look is no reason to stop the level
    ASSERT_EQ(RunLockstep(&clock, 3), 3);
}

}  // namespace
