// Tests of the fear boss's arena: which slams raise a lift and lower its partner, the arc that
// strikes a boss standing across it, lifts sent on to a point step by step, and a boss model
// without its two sparking hands.
#include "enemies/fearboss.h"

#include <gtest/gtest.h>

#include "enemies/boss_fixture.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "support/log_capture.h"

namespace {

constexpr int16_t kHold = -50;  // the lifts' points hold them until they are sent on

struct FearArena : BossLevel {
    LogCapture log;
    Platform lifts[8]{};
    void SetUp() override {
        BossLevel::SetUp();
        MakeEnemies({32});
        // Eight lifts in a ring, five steps each: 1-4 at the bottom, their partners 5-8 at the top.
        for (int i = 0; i < 8; i++) {
            Platform& p = lifts[i];
            p.tag = (int16_t)(i + 1);
            const float x = i < 4 ? 0.0f : 0.0f, z = i < 4 ? 220.0f : -220.0f;
            for (int k = 0; k < 5; k++) AddPathPoint(&p, x + 30.0f * (float)(i % 4), 40.0f * (float)k, z, (uint16_t)kHold);
            p.path->current = p.path->lastReached = i < 4 ? 0 : 4;
            p.path->wait = kHold;
            AddPlatform(&p);
        }
        gFrameCount = 0;
        FearBossTick(Boss());  // the arena's set-up
        gFrameCount = 1;
    }
    NmeRecord* Boss() { return &gNmeArray[0]; }
    Platform& Lift(int tag) { return lifts[tag - 1]; }
    void LandSlam(int tag, int16_t state, int16_t ticks, uint8_t groundBefore) {
        handCol.platformNow = &Lift(tag);
        handCol.onGround = 1;
        handCol.onGroundBefore = groundBefore;
        handStats.handState = state;
        gPlayerBlock.ticksInState = ticks;
        FearBossTick(Boss());
        handCol.platformNow = nullptr;
    }
};

TEST_F(FearArena, APartnersAreAcrossTheRing) {
    const int16_t partners[9] = {0, 5, 6, 7, 8, 1, 2, 3, 4};
    for (int16_t t = 1; t <= 8; t++) EXPECT_EQ(ElevatorPartner(t), partners[t]) << t;
}

TEST_F(FearArena, OnlyTheFirstTickOfASlamLandingOnALiftBelowTheTopRaisesIt) {
    const struct {
        const char* what;
        int tag;
        uint8_t at;
        int16_t state;
        int16_t ticks;
        uint8_t groundBefore;
        bool raises;
    } cases[] = {
        {"a slam on a bottom lift", 2, 0, HS_SLAM_LAND, 1, 0, true},
        {"a slam one below the top", 3, 3, HS_SLAM_LAND, 1, 0, true},
        {"a slam on a partner below the top", 7, 2, HS_SLAM_LAND, 1, 0, true},
        {"a slam on a lift at the top", 6, 4, HS_SLAM_LAND, 1, 0, false},
        {"the slam's second tick", 2, 0, HS_SLAM_LAND, 2, 0, false},
        {"a landing that was on the ground already", 2, 0, HS_SLAM_LAND, 1, 1, false},
        {"an ordinary landing", 2, 0, HS_LAND, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (Platform& p : lifts) p.path->wait = kHold, p.path->direction = 1;
        Lift(c.tag).path->current = c.at;
        LandSlam(c.tag, c.state, c.ticks, c.groundBefore);
        Platform& partner = Lift(ElevatorPartner((int16_t)c.tag));
        EXPECT_EQ(Lift(c.tag).path->wait, c.raises ? 1 : kHold);
        EXPECT_EQ(partner.path->wait, c.raises ? 1 : kHold);
        if (c.raises) {
            EXPECT_EQ(Lift(c.tag).path->direction, 1);
            EXPECT_EQ(partner.path->direction, -1);
        }
    }
}

TEST_F(FearArena, TheArcStunsABossAcrossItUnlessItsAnimationShieldsIt) {
    const struct {
        const char* what;
        Vec3 at;
        int16_t anim;
        bool stunned;
    } cases[] = {
        {"across the arc", {0.0f, 0.0f, 0.0f}, 15, true},
        {"near one end", {10.0f, 0.0f, 190.0f}, 15, true},
        {"charging", {0.0f, 0.0f, 0.0f}, 4, false},
        {"electrifying", {0.0f, 0.0f, 0.0f}, 0, false},
        {"falling", {0.0f, 0.0f, 0.0f}, 10, false},
        {"far off", {300.0f, 0.0f, 0.0f}, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NmeRecord* boss = Boss();
        boss->effectTicks[0] = 0;
        boss->actor.position = c.at;
        boss->actor.col->spheres[0].radius = 20.0f;
        boss->actor.anim->current = c.anim;
        for (Platform& p : lifts) p.path->wait = kHold;
        Lift(1).path->current = 0;
        LandSlam(1, HS_SLAM_LAND, 1, 0);
        EXPECT_EQ(boss->effectTicks[0] > 0, c.stunned);
        // The arc lasts five ticks; it is gone after them.
        for (int i = 0; i < 5; i++) FearBossTick(boss);
        boss->effectTicks[0] = 0;
        FearBossTick(boss);
        EXPECT_EQ(boss->effectTicks[0], 0);
    }
}

TEST_F(FearArena, ALiftSentToAPointIsSentOnOneStepAtATimeUntilItStandsThere) {
    const struct {
        uint8_t from, to;
        int8_t direction;
        int steps;
    } cases[] = {{0, 3, 1, 3}, {4, 1, -1, 3}, {2, 3, 1, 1}, {2, 2, 0, 0}, {1, 9, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.from << " to " << (int)c.to);
        Plat_Path* path = Lift(2).path;
        path->current = path->lastReached = c.from;
        path->wait = kHold;
        SendPlatformToPoint(2, c.to);
        int steps = 0;
        while (path->wait == 1 && steps < 10) {
            EXPECT_EQ(path->direction, c.direction);
            // The path driver's step: on to the next point, arrive and hold.
            path->current = (uint8_t)(path->current + path->direction);
            path->lastReached = path->current;
            path->wait = kHold;
            steps++;
            EXPECT_EQ(FearElevatorsTravelling(), path->current != c.to);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(path->current, c.steps ? c.to : c.from);
        EXPECT_EQ(FearElevatorsTravelling(), 0);
    }
}

TEST_F(FearArena, ABossWithoutItsTwoHandsLeavesTheirBoltsOutAndSaysSoOnce) {
    // No sprite carries the hands' texture here: the hand bolts and the death bolts to the hands
    // are left out, the rest of the arena runs.
    NmeRecord* boss = Boss();
    boss->actor.anim->current = 0;
    Platform lid{};
    lid.tag = 20;
    AddPathPoint(&lid, 0, 0, 0, (uint16_t)kHold);
    AddPathPoint(&lid, 0, 0, 40, (uint16_t)kHold);
    lid.path->current = 1;
    AddPlatform(&lid);
    for (int i = 0; i < 120; i++, gFrameCount++) FearBossTick(boss);
    EXPECT_EQ(FearBossDeathCounter(), 1);
    const std::string text = log.Text();
    const size_t first = text.find("fear boss: 0 hand sprites");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("fear boss: 0 hand sprites", first + 1), std::string::npos);
    RemovePlatform(&lid);
}

}  // namespace
