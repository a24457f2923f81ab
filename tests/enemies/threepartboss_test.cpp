// Tests of the three-part boss: the roles its three routines need, which ball hits count on the
// big creature and what the third counted one does, and the crab flipped, killed and righted.
#include "enemies/threepartboss.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/log.h"
#include "enemies/boss_fixture.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "support/log_capture.h"

namespace {

constexpr uint32_t kBallTouched = 0x4000000;

struct ThreePartFight : BossLevel {
    LogCapture log;
    void SetUp() override {
        BossLevel::SetUp();
        MakeEnemies({35, 36, 37});
        CheckThreePartRoles();
    }
    NmeRecord& Big() { return gNmeArray[0]; }
    NmeRecord& Crab() { return gNmeArray[1]; }
    NmeRecord& Spitter() { return gNmeArray[2]; }
};

TEST_F(ThreePartFight, TheRolesAreReadOnceALevelAndAMissingOneIsLeftOut) {
    const struct {
        const char* what;
        std::initializer_list<int16_t> types;
        uint32_t roles;
    } cases[] = {
        {"all three", {35, 36, 37}, 7},
        {"no spitter", {35, 36}, 3},
        {"riders swapped", {35, 37, 36}, 1},
        {"no enemies", {}, 0},
        {"the crab first", {36, 35, 37}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        MakeEnemies(c.types);
        gFrameCount = 0;
        ThreePartBossLevel();  // the level's first tick reads the roles
        EXPECT_EQ(ThreePartRoles(), c.roles);
        EXPECT_EQ(log.Contains("three-part boss:"), c.roles != 7);
        // Every routine runs on whatever is there without reaching for a missing part.
        gFrameCount = 1;
        for (int i = 0; i < gNmeCount; i++) {
            NmeThinkOf(gNmeArray[i].actor.type)(&gNmeArray[i]);
            gNmeArray[i].state = 1;
            NmeThinkOf(gNmeArray[i].actor.type)(&gNmeArray[i]);
        }
        // Later ticks keep the answer and say nothing more.
        log.Clear();
        gFrameCount = 2;
        ThreePartBossLevel();
        EXPECT_EQ(ThreePartRoles(), c.roles);
        EXPECT_FALSE(log.Contains("three-part boss:"));
    }
}

TEST_F(ThreePartFight, OnlyABallFromTheAirCountsAndTheThirdThrowsTheRidersOff) {
    const struct {
        const char* what;
        uint8_t ballOnGround;
        int16_t wait;
        int16_t invulnerable;
        bool counts;
    } cases[] = {
        {"a ball in the air", 0, 0, 0, true},
        {"a ball bounced on the ground first", 1, 0, 0, false},
        {"while it spins", 0, 10000, 0, false},
        {"a knocked-out hand", 0, 0, 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Big().actor.stats->health = 5;
        Big().wait = c.wait;
        Big().actor.angularVelocity.y = c.wait ? 0.6f : 0.0f;
        Big().actor.flags |= kBallTouched;
        ballCol.onGround = c.ballOnGround;
        gHandInvulnerable = c.invulnerable;
        NmeType35Think(&Big());
        EXPECT_EQ(Big().actor.stats->health, c.counts ? 4 : 5);
        if (c.counts) {
            EXPECT_EQ(Big().wait, 10000);
            EXPECT_FLOAT_EQ(fabsf(Big().actor.angularVelocity.y), 0.6f);
            EXPECT_EQ(Big().actor.beh->turnMode[1], 0);  // it spins, not steers
            EXPECT_EQ(Big().statsCounter, 20);
        }
        Big().actor.flags &= ~kBallTouched;
        gHandInvulnerable = 0;
    }
    // The spin decayed: the script goes on and the yaw steers again.
    Big().actor.angularVelocity.y = 0.04f;
    NmeType35Think(&Big());
    EXPECT_EQ(Big().wait, 0);
    EXPECT_EQ(Big().actor.beh->turnMode[1], 1);
    // The third counted hit, the counter down to 2, starts the second phase.
    Big().actor.stats->health = 3;
    Big().actor.flags |= kBallTouched | 0x19u;
    gBall.position = {10.0f, 0.0f, 0.0f};
    NmeType35Think(&Big());
    EXPECT_EQ(Big().actor.stats->health, 2);
    EXPECT_EQ(Big().state, 2);
    EXPECT_EQ(Big().actor.flags & 0x19u, 0u);
    EXPECT_FLOAT_EQ(Big().actor.velocity.x, -15.0f);  // thrust away from the ball
    EXPECT_FLOAT_EQ(gBall.position.x, 12.0f);
    EXPECT_EQ(Crab().state, 1);
    EXPECT_EQ(Crab().actor.flags & 0x111u, 0x111u);
    EXPECT_EQ(Spitter().state, 1);
    EXPECT_EQ(Spitter().coolDown, 150);
}

TEST_F(ThreePartFight, TheCrabIsFlippedOnlyWalkingAndKilledOnlyEarlyOnItsBack) {
    const struct {
        const char* what;
        int32_t state;
        int16_t anim;
        bool slam;
        int32_t after;
        bool killed;
    } cases[] = {
        {"a slam while it walks flips it", 1, 15, true, 250, false},
        {"a slam while it throws only bounces the hand", 1, 7, true, 1, false},
        {"not struck it stays upright", 1, 15, false, 1, false},
        {"struck on its back early", 100, 15, true, 99, true},
        {"struck on its back at 31", 31, 15, true, 30, true},
        {"struck on its back at 30", 30, 15, true, 29, false},
        {"at 31 it jumps back up", 31, 15, false, 30, false},
        {"at 10 it is upright again", 10, 15, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NmeRecord& crab = Crab();
        crab.actor.lifeState = 1;
        crab.state = c.state;
        crab.actor.anim->current = c.anim;
        crab.actor.velocity = {};
        crab.flags = c.slam ? kNmeTouched : 0;
        Spitter().state = 1;
        handStats.handState = HS_IDLE;
        NmeType36Think(&crab);
        EXPECT_EQ(crab.state, c.after);
        EXPECT_EQ(crab.actor.lifeState != 1, c.killed);
        EXPECT_EQ(Spitter().state, c.killed ? 2 : 1);  // the crab's death sets the spitter leaping
        if (c.slam && c.state < 10) {
            EXPECT_EQ(handStats.handState, HS_SLAM_LAND);
        }
        if (c.state == 31 && !c.slam) {
            EXPECT_FLOAT_EQ(crab.actor.velocity.y, 10.0f);
        }
    }
}

TEST_F(ThreePartFight, TheSpitterNeverBlowsABigBubbleWhileThreeAreOut) {
    const struct {
        int32_t big, small;
        int16_t fired;
    } cases[] = {{0, 0, 11}, {0, 9, 11}, {3, 0, 12}, {3, 4, 12}, {3, 5, -1}, {7, 9, -1}};
    for (const auto& c : cases) EXPECT_EQ(SpitterBubbleType(c.big, c.small), c.fired) << c.big << " " << c.small;
    // With one or two big ones out it blows another three times in ten, else a small one while
    // fewer than five are out.
    int bigs = 0;
    for (int i = 0; i < 200; i++) {
        const int16_t fired = SpitterBubbleType(1 + i % 2, 5);
        EXPECT_NE(fired, 12);
        bigs += fired == 11;
    }
    EXPECT_GT(bigs, 30);
    EXPECT_LT(bigs, 90);
    for (int i = 0; i < 50; i++) EXPECT_NE(SpitterBubbleType(2, 0), -1);
}

}  // namespace
