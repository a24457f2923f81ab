// Tests of the carnival boss's arena: the boss's pace by strength, which ball strikes set the
// spring off, and the spring's explosion that takes a strength from a boss close by.
#include "enemies/carnivalboss.h"

#include <gtest/gtest.h>

#include "core/components.h"
#include "core/model.h"
#include "enemies/script_fixture.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

struct CarnivalArena : ScriptLevel {
    Actor boss{};
    ActBeh bossBeh{};
    Act_Stats bossStats{};
    AnimRange ranges[16]{};
    AnimState bossAnim{};
    ActCol ballCol{};
    Platform targets[4]{};

    void SetUp() override {
        ScriptLevel::SetUp();
        boss.beh = &bossBeh;
        boss.stats = &bossStats;
        bossAnim.animCount = 16;
        bossAnim.ranges = ranges;
        bossAnim.current = -1;
        boss.anim = &bossAnim;
        boss.position = {0.0f, 0.0f, 300.0f};
        gBall.col = &ballCol;
        gBall.velocity = {5.0f, 0.0f, 0.0f};
        gCarnivalSpring = Actor{};
        ActorAddComponents(&gCarnivalSpring, kCompBeh | kCompCol);
        // The target platforms 1 to 4 on their paths, none started.
        for (int i = 0; i < 4; i++) {
            targets[i].tag = (int16_t)(i + 1);
            AddPathPoint(&targets[i], 0.0f, 10.0f, 0.0f, 0);
            targets[i].path->wait = -101;
            AddPlatform(&targets[i]);
            targets[i].actor.position = {100.0f * (float)(i + 1), 10.0f, -200.0f};
        }
        gFrameCount = 1;
    }
    void TearDown() override {
        gBall.col = nullptr;
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        gCarnivalSpring = Actor{};
        ScriptLevel::TearDown();
    }
    void Strike(int target) {
        ballCol.platformNow = &targets[target - 1];
        CarnivalBossTick(&boss);
        ballCol.platformNow = nullptr;
    }
};

TEST_F(CarnivalArena, TheBossPaceFollowsItsStrength) {
    const struct {
        int32_t strength;
        float walk, accel, stride;
    } cases[] = {{1, 2.3f, 1.84f, 2.0f}, {2, 1.6f, 1.28f, 1.4f}, {3, 1.0f, 0.8f, 1.0f},
                 // no row: the pace stays as it was
                 {0, 9.0f, 9.0f, 9.0f}, {4, 9.0f, 9.0f, 9.0f}, {-3, 9.0f, 9.0f, 9.0f}};
    for (const auto& c : cases) {
        bossBeh.runSpeed = bossBeh.accel = ranges[15].speed = 9.0f;
        SetBossPace(&boss, c.strength);
        EXPECT_FLOAT_EQ(bossBeh.runSpeed, c.walk) << c.strength;
        EXPECT_FLOAT_EQ(bossBeh.accel, c.accel) << c.strength;
        EXPECT_FLOAT_EQ(ranges[15].speed, c.stride) << c.strength;
    }
    SetBossPace(nullptr, 2);  // no boss: nothing to pace
}

TEST_F(CarnivalArena, OnlyAHardStrikeOnAWaitingTargetSetsTheSpringOff) {
    const struct {
        const char* what;
        int32_t strength;
        int target;
        float speed;
        int16_t handState;
        bool fires;
        int partner;
    } cases[] = {
        {"platform 1 at strength 3", 3, 1, 5.0f, 0, true, 4},
        {"platform 2 at strength 2", 2, 2, 5.0f, 0, true, 3},
        {"a soft roll", 3, 1, 3.0f, 0, false, 4},
        {"at strength 1 the targets are spent", 1, 1, 5.0f, 0, false, 4},
        {"platform 3 is no target", 3, 3, 5.0f, 0, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (Platform& t : targets) t.path->wait = -101;
        bossStats.health = (int8_t)c.strength;
        handStats.handState = c.handState;
        gBall.velocity = {c.speed, 0.0f, 0.0f};
        Strike(c.target);
        EXPECT_EQ(targets[c.partner - 1].path->wait, c.fires ? 1 : -101);
        EXPECT_EQ(targets[0].path->wait, c.fires ? 1 : -101);
        EXPECT_EQ(targets[1].path->wait, c.fires ? 1 : -101);
    }
    // A second strike on platform 1 finds its partner started: nothing more happens.
    for (Platform& t : targets) t.path->wait = -101;
    bossStats.health = 3;
    gBall.velocity = {5.0f, 0.0f, 0.0f};
    Strike(1);
    targets[0].path->wait = targets[1].path->wait = 7;
    Strike(1);
    EXPECT_EQ(targets[0].path->wait, 7);
}

TEST_F(CarnivalArena, TheSpringExplodesAfterItsFlightAndHitsABossWithinReach) {
    const struct {
        Vec3 bossAt;
        int8_t after;
    } cases[] = {{{-100.0f, 0.0f, 220.0f}, 2}, {{1000.0f, 0.0f, 1000.0f}, 3}};
    for (const auto& c : cases) {
        for (Platform& t : targets) t.path->wait = -101;
        gCarnivalSpring.position = {};
        gCarnivalSpring.velocity = {};
        bossStats.health = 3;
        boss.position = c.bossAt;
        gBall.velocity = {5.0f, 0.0f, 0.0f};
        Strike(1);  // the spring stands on platform 1, 20 ticks from its launch
        EXPECT_FLOAT_EQ(gCarnivalSpring.position.x, 120.0f);
        // The spring does not move by itself here: it comes down where the test puts it.
        for (int i = 0; i < 19 + 78; i++) {  // the launch after 20 ticks, the blast 79 ticks on
            gCarnivalSpring.position = {-100.0f, 40.0f, 200.0f};
            CarnivalBossTick(&boss);
            EXPECT_EQ(bossStats.health, 3) << i;
        }
        gCarnivalSpring.position = {-100.0f, 40.0f, 200.0f};
        CarnivalBossTick(&boss);
        EXPECT_EQ(bossStats.health, c.after);
    }
}

}  // namespace
