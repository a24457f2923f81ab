// Tests of power-ups: their timers when taken again, without end and running out; the pick-up,
// its shrink and comeback; the cast or the at-once apply; the kinds refused; ball kind changes.
#include <array>
#include <cmath>

#include "level_fixture.h"
#include "core/maths.h"
#include "core/progress.h"
#include "level/powerups.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actors.h"

namespace {

// Gives each test a hand with a known push of 5 and run speed of 7, a rubber ball held by nobody,
// and no icons or spell. Tests then either write pick-up records with Place and move the hand onto
// them, or call ApplyPowerUp directly, and step the timers with UpdatePowerUps. Nearly all of the
// state is global, so SetUp and TearDown both reset it.
struct PowerUpTest : LevelTest {
    ActBeh handBeh{};
    void SetUp() override {
        LevelTest::SetUp();
        gLevel = 9;
        gPlayerStats = PlayerStats{};
        gPlayerStats.spellKind = kNoSpell;
        handBeh.accel = 5.0f;
        handBeh.runSpeed = 7.0f;
        gHand.beh = &handBeh;
        gHand.position = {0.0f, 0.0f, 0.0f};
        gHand.holder = nullptr;
        gBall.holder = nullptr;
        gBall.beh = &gActBehTable[0];
        gBallSnow = 0.0f;
        gBallKind = 0;
        gPlayerBlock.fastActor.model = nullptr;
        gPlayerBlock.spellActor.model = nullptr;
        gBallPowerUpIcon.model = nullptr;
    }
    void TearDown() override {
        // Written straight to 0, without EndPowerUp, so no end effect runs on the way out.
        for (int32_t& t : gPlayerStats.powerUpTimers) t = 0;
        // The hand points at handBeh, a member that goes away with the fixture, so the pointer
        // must not outlast the test.
        gHand.beh = nullptr;
        RemoveActor(&gPlayerBlock.fastActor);
        RemoveActor(&gPlayerBlock.spellActor);
        RemoveActor(&gBallPowerUpIcon);
        gPlayerBlock.fastActor.model = gPlayerBlock.spellActor.model = gBallPowerUpIcon.model = nullptr;
        gBall.holder = nullptr;
        LevelTest::TearDown();
    }
    // Pick-ups as the level file places them, 100 apart along x from 100.
    void Place(std::initializer_list<std::array<int16_t, 3>> kindRespawnParam) {
        LoadCourseBanks();
        LevelWriter w("POWERUPS");
        float x = 100.0f;
        for (const auto& k : kindRespawnParam) {
            // The record's order is kind, respawn ticks, parameter, then position; a field more or
            // less would shift every record after it.
            w.Tag(kTagPowerup);
            w.I16(k[0]);
            w.I16(k[1]);
            w.I16(k[2]);
            w.Vec3(x, 0.0f, 0.0f);
            x += 100.0f;
        }
        w.End();
        Parse(w.bytes);
    }
    // The list is a ring through its head, so on an empty list head.next would be the head itself
    // and not a pick-up; hence the check of the count.
    static PowerUp* First() { return gPowerUpList.count ? gPowerUpList.head.next : nullptr; }
    static int32_t Timer(int32_t kind) { return gPlayerStats.powerUpTimers[kind]; }
};

TEST_F(PowerUpTest, TimersTakenAgainRunOutOrNeverEnd) {
    struct Step {
        int32_t parameter;  // applied first, unless 0
        int32_t ticks;      // then this many ticks run
        int32_t timer;
        float accel;        // the fast hand's push: 10 while it runs, 5 once it ended
        // An effect run a second time would move the push off 3. In the second case 200 ticks are
        // left, 300 more make 500, and the push is still 3.
        bool mark;          // then the push is marked 3, so that an effect run again would show
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"runs out", {{300, 0, 300, 10.0f, false}, {0, 299, 1, 10.0f, false}, {0, 1, 0, 5.0f, false}}},
        {"taken again adds time, not the effect", {{300, 0, 300, 10.0f, true}, {0, 100, 200, 3.0f, false}, {300, 0, 500, 3.0f, false}}},
        {"without end", {{-1, 0, -1, 10.0f, false}, {0, 1000, -1, 10.0f, false}}},
        {"without end while running: no second effect", {{300, 0, 300, 10.0f, true}, {0, 10, 290, 3.0f, false}, {-1, 0, -1, 3.0f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPlayerStats.powerUpTimers[kPowerFast] = 0;
        handBeh.accel = 5.0f;
        int step = 0;
        for (const Step& s : c.steps) {
            // A parameter of 0 means that the step only waits, so the case can look at the timer
            // between two takings.
            if (s.parameter != 0) ApplyPowerUp(kPowerFast, s.parameter);
            for (int t = 0; t < s.ticks; t++) UpdatePowerUps();
            EXPECT_EQ(Timer(kPowerFast), s.timer) << "step " << step;
            EXPECT_EQ(handBeh.accel, s.accel) << "step " << step;
            if (s.mark) handBeh.accel = 3.0f;
            step++;
        }
        // An endless timer stays at -1 however many ticks run, so the case ends it by hand before
        // the next one starts.
        EndPowerUp(kPowerFast);
        EXPECT_EQ(Timer(kPowerFast), 0);
    }
}

TEST_F(PowerUpTest, KindsOutsideTheTableAreRefused) {
    for (int32_t kind : {15, 135, -2, -1000}) {
        log.Clear();
        ApplyPowerUp(kind, 300);
        EXPECT_TRUE(log.Contains("ApplyPowerUp: no power-up of kind")) << kind;
    }
    // A refusal must also leave the timers alone, not just log its line.
    for (int32_t t : gPlayerStats.powerUpTimers) EXPECT_EQ(t, 0);
    EndPowerUp(99);  // nothing to end, nothing read past the timers
    log.Clear();
    // Asking for no power-up is a valid request and passes without a warning, unlike the kinds
    // above.
    ApplyPowerUp(kPowerNone, 0);
    EXPECT_FALSE(log.Contains("ApplyPowerUp"));
}

// Follows one pick-up by ticks: the first takes it, the tenth after that ends its shrink and
// scores 300. With respawn 0 it then leaves the list; with 40 it stays away for 39 ticks, is
// present on the 40th, and has its size of 0.4 back ten ticks later.
TEST_F(PowerUpTest, TakenItShrinksScoresAndComesBackOrGoes) {
    struct Case {
        int16_t respawn;
        bool back;
    };
    for (const Case& c : {Case{0, false}, Case{40, true}}) {
        SCOPED_TRACE(c.respawn);
        Fresh();
        gPlayerStats = PlayerStats{};
        for (int32_t& t : gPlayerStats.powerUpTimers) t = 0;
        Place({{kPowerFast, c.respawn, 300}});
        PowerUp* p = First();
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->actor.scale.x, 0.4f);
        gBall.holder = &gHand;  // holding the ball, the hand applies it at once
        gHand.position = {p->actor.position.x + 19.9f, 0.0f, 0.0f};
        UpdatePowerUps();
        EXPECT_EQ(p->present, 0);
        EXPECT_EQ(Timer(kPowerFast), 299) << "applied, then the tick's count";
        EXPECT_EQ(gPlayerStats.lastSpell, kPowerFast);
        // Far out of reach, so that the hand can't take the pick-up again once it is back.
        gHand.position = {5000.0f, 0.0f, 0.0f};
        for (int t = 0; t < 9; t++) UpdatePowerUps();
        EXPECT_EQ(gPlayerStats.score, 0);
        UpdatePowerUps();
        EXPECT_EQ(gPlayerStats.score, 300) << "it scores as it vanishes";
        // A pick-up that doesn't respawn is out of the list by now, so p must not be read in this
        // branch.
        if (!c.back) {
            EXPECT_EQ(gPowerUpList.count, 0);
            continue;
        }
        ASSERT_EQ(gPowerUpList.count, 1);
        // The one countdown field serves both phases: below 0 it counts the ticks until the
        // return, here from -40.
        EXPECT_EQ(p->countdown, -c.respawn);
        for (int t = 0; t < c.respawn - 1; t++) UpdatePowerUps();
        EXPECT_EQ(p->present, 0);
        UpdatePowerUps();
        EXPECT_EQ(p->present, 1);
        for (int t = 0; t < 10; t++) UpdatePowerUps();
        EXPECT_NEAR(p->actor.scale.x, 0.4f, 0.01f);
    }
}

// Both shrink in step and end in the same tick, so the walk over the list has to go on correctly
// after removing two neighbours in a row.
TEST_F(PowerUpTest, TwoVanishingForGoodInOneTickAreBothFreed) {
    Place({{kPowerFast, 0, 10}, {kPowerSticky, 0, 10}});
    ASSERT_EQ(gPowerUpList.count, 2);
    First()->next->actor.position = First()->actor.position;  // side by side: taken in one tick
    gBall.holder = &gHand;
    gHand.position = First()->actor.position;
    UpdatePowerUps();
    // Taken pick-ups stay listed while they shrink, which is why First()->next is still the second
    // one here.
    EXPECT_EQ(First()->present + First()->next->present, 0);
    gHand.position = {5000.0f, 0.0f, 0.0f};
    // The shrink takes ten ticks; the other two are slack.
    for (int t = 0; t < 12; t++) UpdatePowerUps();
    EXPECT_EQ(gPowerUpList.count, 0);
    EXPECT_EQ(gPowerUpList.head.next, &gPowerUpList.head);
}

// A pick-up that is cast leaves its parameter, 250, in spellArg and starts no timer yet; one
// applied at once starts the timer and leaves spellArg at 0. castSpell names the kind either way.
TEST_F(PowerUpTest, CastOrAppliedAtOnce) {
    struct Case {
        const char* name;
        int16_t kind;
        bool holdsBall;
        uint8_t level;
        bool atOnce;
    };
    const Case cases[] = {
        {"a hand change is cast", kPowerFast, false, 9, false},
        {"holding the ball it applies at once", kPowerFast, true, 9, true},
        {"in the space bonus level at once", kPowerFast, false, 41, true},
        {"the first spells at once", kPowerDeath, false, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (int32_t& t : gPlayerStats.powerUpTimers) t = 0;
        gLevel = c.level;
        gPlayerBlock.spellArg = 0;
        Place({{c.kind, 0, 250}});
        gBall.holder = c.holdsBall ? &gHand : nullptr;
        gHand.position = First()->actor.position;
        UpdatePowerUps();
        EXPECT_EQ(Timer(c.kind) == 249, c.atOnce);  // applied, then the tick's count
        EXPECT_EQ(gPlayerBlock.spellArg, c.atOnce ? 0 : 250);
        EXPECT_EQ(gPlayerStats.castSpell, c.kind);
        // Undoes what the case applied, so that the next one starts with the hand's own values.
        EndPowerUp(c.kind);
    }
}

// Of the five records only the last gives a pick-up. It comes after the refused ones, so it also
// shows that each of them was read to its end.
TEST_F(PowerUpTest, RecordsSkipSomeKinds) {
    Place({{kPowerBowling, 0, 1}, {kPowerBearing, 0, 1}, {kPowerSnow, 0, 1}, {20, 0, 1}, {kPowerBeach, 0, 1}});
    EXPECT_TRUE(log.Contains("Power-up of kind 11 has no pick-up"));
    EXPECT_TRUE(log.Contains("Power-up of kind 20 refused"));
    ASSERT_EQ(gPowerUpList.count, 1);
    EXPECT_EQ(First()->kind, kPowerBeach);
}

TEST_F(PowerUpTest, ABowlingBallEndsTheSnowballFirst) {
    ApplyPowerUp(kPowerSnow, 0);
    EXPECT_EQ(gBallSnow, 1.0f);
    EXPECT_EQ(gBall.beh, &gActBehTable[5]);
    ApplyPowerUp(kPowerBowling, 200);
    EXPECT_EQ(gBallSnow, 0.0f);
    EXPECT_EQ(gBall.beh, &gActBehTable[1]);
    EXPECT_EQ(gBallKind, 1);
    EXPECT_EQ(Timer(kPowerBowling), 200);
    // The timer reaches 0 on the 200th tick and ends the kind by itself. The ball goes back to
    // entry 0 of the table, not to the snowball it was before.
    for (int t = 0; t < 200; t++) UpdatePowerUps();
    EXPECT_EQ(gBall.beh, &gActBehTable[0]) << "run out, the ball is rubber again";
    EXPECT_EQ(gBallKind, 0);
}

TEST_F(PowerUpTest, TwoIconsCircleOppositeEachOther) {
    LoadCourseBanks();
    gBallPowerUpIcon.angles.y = 1.0f;
    ApplyPowerUp(kPowerBoomer, 100);
    ASSERT_NE(gBallPowerUpIcon.model, nullptr);
    // Set again after the first apply, so that the second icon is placed against a known angle:
    // half a turn on from 1.0, about 4.14.
    gBallPowerUpIcon.angles.y = 1.0f;
    ApplyPowerUp(kPowerDeath, 100);
    ASSERT_NE(gPlayerBlock.spellActor.model, nullptr);
    EXPECT_NEAR(gPlayerBlock.spellActor.angles.y, 1.0f + kPi, 1e-5);
    EXPECT_EQ(gPlayerStats.spellKind, kPowerDeath);
    EndPowerUp(kPowerDeath);
    EXPECT_EQ(gPlayerBlock.spellActor.model, nullptr);
    EXPECT_EQ(gPlayerStats.spellKind, kNoSpell);
    EndPowerUp(kPowerBoomer);
    EXPECT_EQ(gBallPowerUpIcon.model, nullptr);
}

}  // namespace
