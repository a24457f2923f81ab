// Tests of the shrinking boss and its young: the fast ball that knocks the floating creature
// down, its body's one unit a tick, its slams, the young ones' daze and their bite.
#include "enemies/shrinkingboss.h"

#include <gtest/gtest.h>

#include "core/components.h"
#include "core/model.h"
#include "enemies/enemies.h"
#include "enemies/script_fixture.h"
#include "player/ball.h"
#include "world/actors.h"
#include "world/anim.h"

namespace {

// Runs the think routines of enemy types 40 and 41 directly, one call standing for one tick, with
// the boss in slot 0 of gNmeArray and two young in slots 1 and 2. A test puts an enemy in an
// animation, sets the flags, ball or tick count the routine reads, calls it, then checks the
// animation, timer, health or body size it left. The enemies, ball and tick count are globals, so
// the fixture sets them up before a test and clears them after it.
constexpr uint32_t kBallTouch = 0x4000000;

struct PiratesArena : ScriptLevel {
    struct Body {
        ActBeh beh{};
        ActCol col{};
        Act_Stats stats{};
        AnimRange ranges[16]{};
        AnimState anim{};
    } bodies[3];
    NMEInstruction stand{};
    NMEInstruction* normal[8]{};

    void SetUp() override {
        ScriptLevel::SetUp();
        gNmeCount = 3;
        stand.kind = kNmeStand;
        // All eight entries point at the one stand instruction, so whichever the script picks, the
        // enemy is told to stand.
        for (NMEInstruction*& n : normal) n = &stand;
        for (int i = 0; i < 3; i++) {
            NmeRecord& e = gNmeArray[i];
            e = NmeRecord{};
            Body& b = bodies[i];
            Actor* a = &e.actor;
            a->type = (int16_t)(i == 0 ? 40 : 41);
            a->lifeState = 1;
            a->beh = &b.beh;
            a->col = &b.col;
            a->stats = &b.stats;
            b.stats.enemyIndex = (int8_t)i;
            b.stats.health = 3;
            for (int k = 0; k < 16; k++) b.ranges[k] = {(int16_t)(k * 10), (int16_t)(k * 10 + 200), 1.0f};
            b.anim.animCount = 16;
            b.anim.ranges = b.ranges;
            b.anim.current = -1;
            a->anim = &b.anim;
            b.beh.radius = 80.0f;
            b.beh.accel = 1.0f;
            b.beh.runSpeed = 5.0f;
            // Filled after the record was wiped above. The list then points into the record's own
            // array, so a record copied elsewhere would still point back here.
            for (int k = 0; k < 8; k++) e.normal[k] = normal[k];
            e.normalCount = 8;
            e.list = e.normal;
        }
        gBall.holder = nullptr;
        gFrameCount = 600;
    }
    void TearDown() override {
        // The records hold pointers into bodies, which goes away with the fixture, so they are
        // emptied first.
        for (int i = 0; i < 3; i++) gNmeArray[i] = NmeRecord{};
        gNmeCount = 0;
        gBall.holder = nullptr;
        gBall.speed = 0.0f;
        ScriptLevel::TearDown();
    }
    NmeRecord& Boss() { return gNmeArray[0]; }
    NmeRecord& Young(int i) { return gNmeArray[i]; }
};

TEST_F(PiratesArena, OnlyAFastFreeBallKnocksTheFloatingCreatureDown) {
    const struct {
        float speed;
        bool touched, knocked;
    } cases[] = {{6.5f, true, true}, {6.0f, true, false}, {3.0f, true, false}, {9.0f, false, false}};
    // Exactly 6.0 is not fast enough while 6.5 is, and a speed of 9.0 does nothing without the
    // touch flag.
    for (const auto& c : cases) {
        NmeRecord& boss = Boss();
        boss.angleA = 0.0f;
        PlayAnim(&boss.actor, 5, 1, 0, 0.0f);
        boss.actor.flags = c.touched ? kBallTouch : 0u;
        gBall.speed = c.speed;
        NmeType40Think(&boss);
        EXPECT_EQ(boss.actor.anim->current == 11, c.knocked) << c.speed << " " << c.touched;
        EXPECT_EQ(boss.angleA, c.knocked ? (float)kShrinkerKnockTimer : 0.0f) << c.speed;
        // Forgets the animation this case ended in, so the next case does not begin from it.
        bodies[0].anim.current = -1;
    }
}

TEST_F(PiratesArena, ItsBodyChangesByAtMostOneUnitATickAndThreeSlamsKillIt) {
    NmeRecord& boss = Boss();
    ColSphere& body = bodies[0].col.spheres[kShrinkerBodySphere];
    gFrameCount = 1;
    NmeType40Think(&boss);
    EXPECT_FLOAT_EQ(body.radius, 40.0f);  // half its motion radius on the first tick
    gFrameCount = 600;
    // The target is 40 away and a quarter of that is 10, so the one-unit limit applies: 40 becomes
    // 41.
    body.targetRadius = 80.0f;
    NmeType40Think(&boss);
    EXPECT_FLOAT_EQ(body.radius, 41.0f);
    EXPECT_FLOAT_EQ(boss.actor.scale.y, 41.0f / 80.0f * kShrinkerModelScale);
    // Now the gap is -0.5, and a quarter of it, -0.125, is under the limit: 41 becomes 40.875.
    body.targetRadius = 40.5f;
    NmeType40Think(&boss);
    EXPECT_FLOAT_EQ(body.radius, 40.875f);  // a quarter of the way when that is under a unit
    // Slams while it is dazed: each shrinks its body's rest by a quarter; the third kills it.
    body.targetRadius = 80.0f;
    for (int slam = 1; slam <= 3; slam++) {
        // Put back in animation 6 before each slam, since the slam before may have changed it.
        PlayAnim(&boss.actor, 6, 1, 0, 0.0f);
        boss.flags |= kNmeTouched;
        NmeType40Think(&boss);
        boss.flags &= ~kNmeTouched;
        // Each slam takes 20, a quarter of the full 80 and not of what is left: 60, 40, 20.
        EXPECT_FLOAT_EQ(body.targetRadius, 80.0f - 20.0f * (float)slam) << slam;
        EXPECT_EQ(bodies[0].stats.health, 3 - slam) << slam;
    }
    EXPECT_EQ(boss.actor.lifeState, 2);
}

TEST_F(PiratesArena, AYoungOneDazedByASlamStaysDazedLongerWhenSlammedAgain) {
    NmeRecord& young = Young(1);
    PlayAnim(&young.actor, 9, 1, 0, 0.0f);
    young.flags |= kNmeTouched;
    NmeType41Think(&young);
    EXPECT_EQ(young.actor.anim->current, 11);
    EXPECT_FLOAT_EQ(young.angleA, (float)kYoungDazeTicks);
    EXPECT_EQ(young.coolDown, 170);
    PlayAnim(&young.actor, 6, 1, 0, 0.0f);
    NmeType41Think(&young);  // still slammed this tick: dazed again, for longer
    EXPECT_FLOAT_EQ(young.angleA, (float)kYoungDazeAgainTicks);
    EXPECT_EQ(young.actor.anim->current, 4);
}

TEST_F(PiratesArena, AYoungOneHoldingTheBallBitesOnlyAfterItsFramesAndThenByChance) {
    NmeRecord& young = Young(2);
    PlayAnim(&young.actor, 9, 1, 0, 0.0f);
    gBall.holder = &young.actor;
    const struct {
        uint32_t frames;
        int tries;
        bool bites;
    } cases[] = {{kYoungBiteFrames - 1, 200, false}, {kYoungBiteFrames, 200, true}};
    for (const auto& c : cases) {
        bool bit = false;
        for (int i = 0; i < c.tries && !bit; i++) {
            young.framesInInstruction = c.frames;
            young.coolDown = 0;
            // Set before each try. The loop stops at the bite, so the check at the end sees the
            // value that tick left.
            Young(1).state = 1;
            // Emptied so that a queued animation 12 can only come from this try.
            bodies[2].anim.queueCount = 0;
            NmeType41Think(&young);
            bit = bodies[2].anim.queueCount > 0 && bodies[2].anim.queued[0] == 12;
        }
        EXPECT_EQ(bit, c.bites) << c.frames;
    }
    EXPECT_EQ(Young(1).state, 0);  // its partner is told the ball is no longer passed
}

}  // namespace
