// The bosses through the real tick in the demo's arenas: the walking robot walks, carries
// its feet and is beaten at its socket; the flying robot loses its arms and its face and falls;
// the cockpit seats the hand where its view sees the flying robot; the pirates' boss grows, is
// knocked down and beaten by slams.
#include <cmath>

#include "core/maths.h"
#include "core/progress.h"
#include "enemies/enemies.h"
#include "enemies/flyingrobot.h"
#include "enemies/levelscripts.h"
#include "enemies/shrinkingboss.h"
#include "enemies/walkingrobot.h"
#include "frontend/fgobjs.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "player/ball.h"
#include "player/playerblock.h"
#include "player/hand.h"
#include "world/actors.h"
#include "world/platforms.h"
#include "core/view.h"
#include "level/restart.h"

namespace {

struct BossLevel : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    void Start(uint8_t level) {
        stnewlevel(level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        WithoutGreeting();
    }
    void Tick(int n = 1) { ASSERT_EQ(RunLockstep(&clock, n), n); }
    // The player under fire is kept in its hurt blink, so the boss's shots never end the run.
    void TickUnhurt(int n = 1) {
        for (int i = 0; i < n; i++) {
            gPlayerStats.blinkTicks = 20;
            Tick();
        }
    }
};

TEST_F(BossLevel, TheWalkingRobotGrowsWalksOnItsFeetAndIsBeatenAtItsSocket) {
    Start(kLevelSpaceBoss1);
    ASSERT_GE(gNmeCount, 1);
    NmeRecord& robot = gNmeArray[0];
    ASSERT_EQ(robot.actor.type, 38);
    EXPECT_FALSE(log.Contains("walking robot:"));  // its feet and socket are there
    Platform* feet[2] = {FindPlatform(1), FindPlatform(2)};
    Platform* socket = FindPlatform(3);
    ASSERT_TRUE(feet[0] && feet[1] && socket);
    ASSERT_GE(gNmeCount, 2);
    NmeRecord& rival = gNmeArray[1];
    ASSERT_EQ(rival.actor.type, 42);
    Tick(20);
    // Small at the start; the rival's frog-spell shot strikes it and it grows to its full size,
    // and the rival vanishes.
    EXPECT_LT(robot.actor.scale.y, 0.1f);
    Tick(130);
    EXPECT_NE(rival.actor.lifeState, 1);
    EXPECT_EQ(gPlayerBlock.bladesActor.model, nullptr);  // its blades went with it
    EXPECT_NEAR(robot.actor.scale.y, kRobotModelScale, 0.01f);
    EXPECT_NEAR(robot.actor.position.y, 250.0f, 3.0f);
    EXPECT_GT(robot.index, 0);  // the walk-in is over
    // Walking its circle, it carries its feet with it and they come down in turn.
    const Vec3 from = robot.actor.position;
    float lowest[2] = {1e9f, 1e9f}, highest[2] = {-1e9f, -1e9f};
    for (int i = 0; i < 60; i++) {
        Tick();
        for (int f = 0; f < 2; f++) {
            lowest[f] = fminf(lowest[f], feet[f]->actor.position.y);
            highest[f] = fmaxf(highest[f], feet[f]->actor.position.y);
            EXPECT_LT(VecDistXZ(&feet[f]->actor.position, &robot.actor.position), 400.0f);
        }
    }
    EXPECT_GT(VecDistXZ(&from, &robot.actor.position), 20.0f);
    for (int f = 0; f < 2; f++) {
        EXPECT_LT(lowest[f], feet[f]->halfExtents.y + 10.0f) << f;
        EXPECT_GT(highest[f], lowest[f] + 30.0f) << f;
    }
    EXPECT_EQ(gWalkingRobotBeaten, 0);
    // The test brings the held ball to the socket while the second foot is down.
    bool beaten = false;
    for (int i = 0; i < 200 && !beaten; i++) {
        gBall.holder = &gHand;
        SetHandState(HS_HOLD_BALL);
        const Vec3& s = socket->actor.position;
        gHand.position = {s.x, s.y, s.z - 10.0f};
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        gBall.position = {s.x, s.y, s.z};
        Tick();
        beaten = gWalkingRobotBeaten != 0;
    }
    ASSERT_TRUE(beaten);
    // The ball is drawn into the socket and the level celebrates there, then goes on.
    bool ended = false;
    for (int i = 0; i < 400 && !ended; i++) {
        Tick();
        ended = (gTransitionFlags & kTransitionPending) != 0;
    }
    EXPECT_EQ(gExitPlatform == socket || ended, true);
    EXPECT_TRUE(ended);
    EXPECT_EQ(gPendingTransition, TR_NEXT_LEVEL);
}

TEST_F(BossLevel, TheFlyingRobotLosesItsArmsThenItsFaceAndFalls) {
    Start(kLevelSpaceBoss2);
    ASSERT_GE(gNmeCount, 1);
    NmeRecord& robot = gNmeArray[0];
    ASSERT_EQ(robot.actor.type, 39);
    EXPECT_FALSE(log.Contains("flying robot:"));  // all four arm platforms are there
    TickUnhurt(60);
    EXPECT_EQ(robot.index, 1);  // the fight has started: it bobs and brings in the panel
    EXPECT_EQ(robot.bobPeriod, 8);
    EXPECT_EQ(gFGObjCount, 2);  // the shield's pane and the panel are both in the bank
    EXPECT_FALSE(log.Contains("has no model"));
    ASSERT_TRUE(robot.actor.stats);
    EXPECT_EQ(robot.actor.stats->health, 3);
    // The test deals the strikes of the ball shots: each arm's shoulder or gun three times,
    // further apart than the arm's cool-down.
    const int16_t struck[2] = {kRobotShoulderTags[0], kRobotGunTags[1]};
    for (int arm = 0; arm < 2; arm++) {
        Platform* p = FindPlatform(struck[arm]);
        ASSERT_TRUE(p && p->path);
        for (int hit = 0; hit < 3; hit++) {
            p->path->wait = 1;
            TickUnhurt(25);
            ASSERT_EQ(gGameState, GS_PLAY) << (int)gPendingTransition << " " << gPlayerStats.energy << " " << gPlayerStats.lives;
        }
        EXPECT_EQ(gFlyingRobot.health[arm], 0) << arm;
        EXPECT_EQ(robot.actor.stats->health, 2 - arm) << arm;
    }
    // The face alone: three ball touches, and it comes down smoking until it dies.
    for (int hit = 0; hit < 3 && robot.actor.stats->health > 0; hit++) {
        robot.actor.flags |= 0x4000000;
        TickUnhurt(25);
    }
    EXPECT_EQ(robot.actor.stats->health, 0);
    bool dead = false;
    for (int i = 0; i < 600 && !dead; i++) {
        TickUnhurt();
        dead = robot.actor.lifeState != 1;
    }
    EXPECT_TRUE(dead) << robot.actor.position.y << " " << robot.actor.radius << " " << robot.actor.velocity.y << " " << robot.actor.flags;
}

TEST_F(BossLevel, TheCockpitSeatsTheHandAtItsRestartPointAndItsViewSeesTheRobot) {
    Start(kLevelSpaceBoss2);
    Platform* seat = RestartPlatform();
    ASSERT_TRUE(seat);
    // The hand starts at the seat, so the cockpit never moves it from where the level put it.
    EXPECT_EQ(gHand.position.x, seat->actor.position.x);
    EXPECT_EQ(gHand.position.y, seat->actor.position.y);
    EXPECT_EQ(gHand.position.z, seat->actor.position.z);
    const Vec3 start = gHand.position;
    NmeRecord& robot = gNmeArray[0];
    ASSERT_EQ(robot.actor.type, 39);
    // The opening's camera sequence has the camera on the rival; the turret's view is back once
    // it is over, and the hand never left its seat meanwhile.
    TickUnhurt();
    for (int i = 0; i < 600 && gCameoRunning; i++) {
        TickUnhurt();
        EXPECT_EQ(gHand.position.z, start.z);
    }
    ASSERT_EQ(gCameoRunning, 0);
    // Through its bob the robot stays inside the turret's straight-ahead view, whose half-height
    // is about 0.35 of a radian: under 0.3 off the eye's level.
    float steepest = 0.0f;
    for (int i = 0; i < 400; i++) {
        TickUnhurt();
        EXPECT_EQ(gHand.position.z, start.z);
        if (i < 20) continue;
        const Vec3& eye = gCameraEye.position;
        const Vec3& r = robot.actor.position;
        steepest = fmaxf(steepest, fabsf(atan2f(r.y - eye.y, r.z - eye.z)));
    }
    EXPECT_LT(steepest, 0.3f);
    // And when it comes down from a lift, to the height it sinks back to.
    EXPECT_LT(fabsf(atan2f(350.0f - gCameraEye.position.y, robot.actor.position.z - gCameraEye.position.z)), 0.3f);
}

TEST_F(BossLevel, ThePiratesBossGrowsIsKnockedDownAndSlamsBeatIt) {
    Start(kLevelPiratesBoss);
    ASSERT_GE(gNmeCount, 3);
    NmeRecord& boss = gNmeArray[0];
    ASSERT_EQ(boss.actor.type, 40);
    EXPECT_FALSE(log.Contains("shrinking boss:"));  // the boss and its young hold their places
    Tick(10);
    // Its young start out under a frog spell; the boss starts at half its size, floating.
    EXPECT_GT(gNmeArray[1].effectTicks[2], 1000);
    const float small = boss.actor.scale.y;
    EXPECT_NEAR(small, kShrinkerModelScale / 2.0f, 0.005f);
    // The rival's three frog-spell shots free the young and make the boss grow; then it vanishes.
    ASSERT_GE(gNmeCount, 4);
    ASSERT_EQ(gNmeArray[3].actor.type, 42);
    for (int i = 0; i < 400 && gNmeArray[3].actor.lifeState == 1; i++) {
        gPlayerStats.blinkTicks = 20;
        Tick();
    }
    EXPECT_NE(gNmeArray[3].actor.lifeState, 1);
    Tick(60);
    EXPECT_EQ(gNmeArray[1].effectTicks[2], 0);
    EXPECT_EQ(gNmeArray[2].effectTicks[2], 0);
    EXPECT_NEAR(boss.actor.scale.y, kShrinkerModelScale, 0.005f);
    // Three times: a fast ball knocks it down, and a slam while it lies dazed takes a hit.
    for (int slam = 1; slam <= 3 && boss.actor.lifeState == 1; slam++) {
        bool dazed = false;
        for (int i = 0; i < 300 && !dazed; i++) {
            if (boss.actor.anim->current == 5) {
                gBall.holder = nullptr;
                gBall.position = {boss.actor.position.x, boss.actor.position.y, boss.actor.position.z - 20.0f};
                gBall.velocity = {0.0f, 0.0f, 9.0f};
            }
            gPlayerStats.blinkTicks = 20;
            Tick();
            dazed = boss.actor.anim->current == 6;
        }
        ASSERT_TRUE(dazed) << slam << " anim " << boss.actor.anim->current;
        const int8_t before = boss.actor.stats->health;
        boss.flags |= kNmeTouched;  // the hand's slam
        Tick();
        EXPECT_EQ(boss.actor.stats->health, before - 1) << slam;
    }
    EXPECT_NE(boss.actor.lifeState, 1);
}

}  // namespace
