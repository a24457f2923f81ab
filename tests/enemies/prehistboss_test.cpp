// Tests of the prehistoric boss's arena: which touches of the ball hurt the boss, the beaten
// boss's last hit, and the charge at a near hand that a hurt hand breaks off.
#include "enemies/prehistboss.h"

#include <gtest/gtest.h>

#include "core/progress.h"
#include "enemies/boss_fixture.h"
#include "player/hand.h"

namespace {

struct PrehistArena : BossLevel {
    NMEInstruction charge{};
    void SetUp() override {
        BossLevel::SetUp();
        MakeEnemies({34});
        NmeRecord& boss = gNmeArray[0];
        boss.actor.stats->health = 3;
        boss.attack[0] = &charge;
        boss.attackCount = 1;
        boss.normal[0] = &charge;
        boss.normalCount = 1;
        boss.list = boss.normal;
        gHand.position = {0.0f, 20.0f, 300.0f};
    }
    void TearDown() override {
        gPlayerStats.blinkTicks = 0;
        BossLevel::TearDown();
    }
    NmeRecord& Boss() { return gNmeArray[0]; }
};

TEST_F(PrehistArena, OnlyAFastSnowCoveredBallHurtsAndEveryTouchTakesTheSnowOff) {
    const struct {
        const char* what;
        float speed, radius;
        int16_t anim;
        bool hurts;
    } cases[] = {
        {"a fast snowball", 6.0f, 20.0f, 15, true},
        {"a slow snowball", 3.0f, 20.0f, 15, false},
        {"a fast ball without snow", 10.0f, 9.0f, 15, false},
        {"while it reels", 6.0f, 20.0f, 12, false},
        {"while it recovers", 6.0f, 20.0f, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NmeRecord& boss = Boss();
        boss.actor.stats->health = 3;
        boss.statsCounter = 0;
        boss.actor.anim->current = c.anim;
        ballCol.spheres[0].radius = c.radius;
        gBall.velocity = {c.speed, 0.0f, 0.0f};
        gBall.position = {0.0f, 30.0f, 0.0f};
        EXPECT_EQ(PrehistBallTouch(&boss), c.hurts);
        EXPECT_EQ(boss.actor.stats->health, c.hurts ? 2 : 3);
        EXPECT_EQ(boss.statsCounter, c.hurts ? 20 : 0);  // the boss bar's pop
        EXPECT_EQ(boss.current.kind, c.hurts ? kNmeStand : 0);
        // Hurt or not, the ball is put back over the hand, still.
        EXPECT_FLOAT_EQ(gBall.position.y, 120.0f);
        EXPECT_FLOAT_EQ(gBall.position.z, 300.0f);
        EXPECT_FLOAT_EQ(gBall.velocity.x, 0.0f);
        boss.current.kind = 0;
    }
    // The last hit: the death animation follows the reel and the boss holds.
    NmeRecord& boss = Boss();
    boss.actor.stats->health = 1;
    boss.actor.anim->current = 15;
    ballCol.spheres[0].radius = 20.0f;
    gBall.velocity = {6.0f, 0.0f, 0.0f};
    EXPECT_TRUE(PrehistBallTouch(&boss));
    EXPECT_EQ(boss.actor.stats->health, 0);
    EXPECT_EQ(boss.wait, 200);
    EXPECT_EQ(boss.actor.anim->current, 12);
    EXPECT_EQ(boss.actor.anim->queued[0], 2);
}

TEST_F(PrehistArena, ANearHandIsChargedAndAHurtHandBreaksTheChargeOff) {
    NmeRecord& boss = Boss();
    // Far off: no charge.
    PrehistBossTick(&boss);
    EXPECT_EQ(boss.attackFrames, 0u);
    // Near: the charge.
    gHand.position.z = 0.0f;
    PrehistBossTick(&boss);
    EXPECT_NE(boss.attackFrames, 0u);
    EXPECT_EQ(boss.list, boss.attack);
    // The hand is hurt: the boss breaks off and waits 400 ticks before the next charge.
    gPlayerStats.blinkTicks = 60;
    PrehistBossTick(&boss);
    EXPECT_EQ(boss.attackFrames, 0u);
    EXPECT_EQ(boss.coolDown, 400);
    gPlayerStats.blinkTicks = 0;
    PrehistBossTick(&boss);
    EXPECT_EQ(boss.attackFrames, 0u);
}

TEST_F(PrehistArena, TheHitFlashCountsDownEveryTick) {
    NmeRecord& boss = Boss();
    boss.statsCounter = 3;
    for (int16_t expected : {2, 1, 0, 0}) {
        PrehistBossTick(&boss);
        EXPECT_EQ(boss.statsCounter, expected);
    }
}

}  // namespace
