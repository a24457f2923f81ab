// Tests of the flying robot: hits on its arms and their cool-down, an arm destroyed, the spacing
// of its shots, a single missile from the surviving gun, the face's hits and the start of its bob.
#include "enemies/flyingrobot.h"

#include <gtest/gtest.h>

#include "core/components.h"
#include "core/model.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "enemies/script_fixture.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/platforms.h"

namespace {

constexpr uint32_t kBallTouch = 0x4000000;

struct FlyingArena : ScriptLevel {
    NmeRecord* robot = &gNmeArray[0];
    ActBeh beh{};
    ActCol col{};
    Act_Stats stats{};
    AnimRange ranges[16]{};
    AnimState anim{};
    Platform arms[4]{};  // left shoulder, right shoulder, left gun, right gun
    Path_Point points[4]{};

    void SetUp() override {
        ScriptLevel::SetUp();
        ResetActorLists();
        InitProjectiles();
        *robot = NmeRecord{};
        gNmeCount = 1;
        Actor* a = &robot->actor;
        a->type = 39;
        a->lifeState = 1;
        a->beh = &beh;
        a->col = &col;
        a->stats = &stats;
        stats.health = 3;
        for (int i = 0; i < 16; i++) ranges[i] = {(int16_t)(i * 10), (int16_t)(i * 10 + 9), 1.0f};
        ranges[0] = {80, 100, 1.0f};
        ranges[1] = {110, 130, 1.0f};
        ranges[10] = {50, 75, 1.0f};
        ranges[12] = {150, 180, 1.0f};
        anim.animCount = 16;
        anim.ranges = ranges;
        anim.current = -1;
        a->anim = &anim;
        a->position = {0.0f, 350.0f, 600.0f};
        const int16_t tags[4] = {kRobotShoulderTags[0], kRobotShoulderTags[1], kRobotGunTags[0], kRobotGunTags[1]};
        for (int i = 0; i < 4; i++) {
            arms[i].tag = tags[i];
            AddPathPoint(&arms[i], 0.0f, 0.0f, 0.0f, 0);
            AddPathPoint(&arms[i], 0.0f, 10.0f, 0.0f, 0);
            arms[i].path->wait = -3;
            AddPlatform(&arms[i]);
        }
        gFrameCount = 0;
        FlyingRobotLevel();
        gFrameCount = 1;
        NmeType39Think(robot);  // the first tick: three strikes left on each part
        gFrameCount = 2;
    }
    void TearDown() override {
        gNmeCount = 0;
        *robot = NmeRecord{};
        ScriptLevel::TearDown();
    }
    void Tick() {
        NmeType39Think(robot);
        gFrameCount++;
    }
    void Strike(int arm) { arms[arm].path->wait = 1; }
    int32_t ShotsAfter(int32_t anim, float frame) {
        PlayAnim(&robot->actor, (uint32_t)anim, 0, 0, 0.0f);
        robot->actor.anim->frame = frame;
        const int32_t before = gProjectileCount;
        Tick();
        return gProjectileCount - before;
    }
};

TEST_F(FlyingArena, AnArmCountsOneStrikeEveryTwentyTicksAndGoesAtTheThird) {
    // A strike on the gun counts as well as one on the shoulder.
    Strike(2);
    Tick();
    EXPECT_EQ(gFlyingRobot.health[0], 2);
    EXPECT_EQ(arms[0].path->wait, -3);
    EXPECT_EQ(arms[2].path->wait, -3);
    // Struck again while it cools down: held stopped, not counted.
    for (int i = 0; i < 19; i++) {
        Strike(0);
        Tick();
        EXPECT_EQ(gFlyingRobot.health[0], 2) << i;
        EXPECT_EQ(arms[0].path->wait, -3) << i;
    }
    Strike(0);
    Tick();
    EXPECT_EQ(gFlyingRobot.health[0], 1);
    EXPECT_EQ(stats.health, 3);
    for (int i = 0; i < 20; i++) Tick();
    col.spheres[1].carryPlatformTag = 1;
    col.spheres[4].carryPlatformTag = 4;
    Strike(0);
    Tick();
    EXPECT_EQ(gFlyingRobot.health[0], 0);
    EXPECT_EQ(stats.health, 2);  // one arm gone
    EXPECT_EQ(col.spheres[1].carryPlatformTag, 0);
    EXPECT_EQ(col.spheres[4].carryPlatformTag, 0);
    EXPECT_EQ(robot->statsCounter, 20);
    EXPECT_EQ(gFlyingRobot.health[1], 3);  // the other arm untouched
}

TEST_F(FlyingArena, ShotsComeAtLeastSixTicksApart) {
    const struct {
        int32_t anim;
        float frame;
        int32_t ticksSinceLast;
        bool fires;
    } cases[] = {{0, 93.0f, 6, true}, {0, 93.0f, 5, false}, {1, 121.0f, 3, false}, {1, 121.0f, 10, true},
                 {12, 156.0f, 6, true}, {0, 92.0f, 20, false}};
    for (const auto& c : cases) {
        gFlyingRobot.lastShot = (int32_t)gFrameCount - c.ticksSinceLast;
        EXPECT_EQ(ShotsAfter(c.anim, c.frame) > 0, c.fires) << c.anim << " " << c.ticksSinceLast;
    }
    // A gun's frame passed with the spacing takes the slot even when its arm is gone.
    gFlyingRobot.health[0] = 0;
    gFlyingRobot.lastShot = -100;
    const int32_t at = (int32_t)gFrameCount;
    EXPECT_EQ(ShotsAfter(0, 93.0f), 0);
    EXPECT_EQ(gFlyingRobot.lastShot, at);
}

TEST_F(FlyingArena, BothGunsFireTogetherUntilOneIsGone) {
    const struct {
        int8_t left, right;
        uint8_t mode;
    } cases[] = {{3, 3, 2}, {0, 3, 1}, {3, 0, 1}};
    int32_t made[3] = {};  // each missile brings its own trail of projectiles
    for (int i = 0; i < 3; i++) {
        const auto& c = cases[i];
        gFlyingRobot.health[0] = c.left;
        gFlyingRobot.health[1] = c.right;
        gFlyingRobot.lastShot = -100;
        made[i] = ShotsAfter(10, 65.0f);
        EXPECT_EQ(robot->fireMode, c.mode) << (int)c.left << (int)c.right;
    }
    EXPECT_GT(made[1], 0);
    EXPECT_EQ(made[0], 2 * made[1]);  // two missiles with both guns, one from the surviving gun
    EXPECT_EQ(made[2], made[1]);
}

TEST_F(FlyingArena, TheFaceTakesThreeHitsAndAHitHighInALiftKeepsTheVolleys) {
    stats.health = 1;
    const struct {
        int32_t state;
        float volleysAfter;
    } cases[] = {{0, 0.0f}, {400, 4.0f}};  // 400: high, before its rise starts
    for (const auto& c : cases) {
        gFlyingRobot.health[2] = 3;
        gFlyingRobot.coolDown[2] = 0;
        robot->state = c.state;
        robot->angleA = 4.0f;
        robot->actor.flags |= kBallTouch;
        Tick();
        robot->actor.flags &= ~kBallTouch;
        EXPECT_EQ(gFlyingRobot.health[2], 2);
        EXPECT_FLOAT_EQ(robot->angleA, c.volleysAfter) << c.state;
    }
    robot->state = 0;
    // The cool-down keeps a touch on the next tick from counting; the third hit brings it down.
    robot->actor.flags |= kBallTouch;
    Tick();
    EXPECT_EQ(gFlyingRobot.health[2], 2);
    for (int i = 0; i < 20; i++) Tick();
    EXPECT_EQ(gFlyingRobot.health[2], 1);
    for (int i = 0; i < 20; i++) Tick();
    EXPECT_EQ(gFlyingRobot.health[2], 0);
    EXPECT_EQ(stats.health, 0);
}

TEST_F(FlyingArena, ItBobsOnlyOnceItsScriptHasReachedTheFight) {
    robot->index = 0;
    for (int i = 0; i < 5; i++) Tick();
    EXPECT_EQ(robot->bobPeriod, 0);
    EXPECT_FLOAT_EQ(robot->actor.velocity.y, 0.0f);
    robot->index = 1;
    Tick();
    EXPECT_EQ(robot->bobPeriod, 8);
    EXPECT_FLOAT_EQ(robot->angleA, 5.0f);
    EXPECT_EQ(gFlyingRobot.ramp, 1);
}

}  // namespace
