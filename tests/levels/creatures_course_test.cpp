// The yard's shooting, charging and ball-stealing creatures and the hub's singing creature through
// the real tick: each does its thing when the ball or the hand comes near.
#include <cmath>
#include <cstring>

#include "core/jalloc.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "enemies/creatures.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "levels/demo_world.h"
#include "player/hand.h"
#include "core/model.h"
#include "tools/lib/moowrite.h"

namespace {

struct CreaturesCourse : CourseRun {
    void SetUp() override {
        CourseRun::SetUp();
        Start();
        PlayThroughOpening(&clock);
        gPlayerStats.energy = 3;
        gPlayerStats.lives = 5;
    }
    NmeRecord& OfType(int16_t type) {
        for (int32_t i = 0; i < gNmeCount; i++)
            if (gNmeArray[i].actor.type == type) return gNmeArray[i];
        ADD_FAILURE() << "no creature of type " << type;
        return gNmeArray[0];
    }
    // The ball lying still on the yard beside a creature, away from the hand.
    void BallBeside(const NmeRecord& e, float dx, float dz) {
        if (gBall.holder == &gHand) DropBall();
        gBall.holder = nullptr;
        gBall.position = {e.actor.position.x + dx, e.actor.position.y, e.actor.position.z + dz};
        gBall.velocity = {0.0f, 0.0f, 0.0f};
    }
    int ShotsOfType(uint8_t type) {
        int n = 0;
        for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next) n += p->type == type;
        return n;
    }
};

TEST_F(CreaturesCourse, TheThiefRunsToTheBallPicksItUpAndCarriesItOff) {
    NmeRecord& thief = OfType(30);
    BallBeside(thief, -50.0f, 0.0f);
    int tick = 0;
    for (; tick < 60 && gBall.holder != &thief.actor; tick++) Tick();
    ASSERT_EQ(gBall.holder, &thief.actor) << "the thief never took the ball";
    EXPECT_EQ(gBallCarrier, &thief.actor);
    const Vec3 took = thief.actor.position;
    for (int t = 0; t < 40; t++) Tick();
    EXPECT_EQ(gBall.holder, &thief.actor);
    EXPECT_GT(VecDistXZ(&took, &thief.actor.position), 10.0f);  // off with it
    EXPECT_LT(VecDist(&gBall.position, &thief.actor.position), 40.0f);
}

TEST_F(CreaturesCourse, TheBeeChargesABallComingNear) {
    NmeRecord& bee = OfType(7);
    BallBeside(bee, -90.0f, -40.0f);
    const Vec3 from = bee.actor.position, ball = gBall.position;
    Tick(2);
    EXPECT_EQ(bee.state, 1);  // charging
    EXPECT_EQ(bee.coolDown, 149);
    Tick(40);
    EXPECT_LT(VecDistXZ(&bee.actor.position, &ball), VecDistXZ(&from, &ball));
}

TEST_F(CreaturesCourse, TheBeeTurnsOnAHandComingNearAndStingsIt) {
    NmeRecord& bee = OfType(7);
    gHand.position = {bee.actor.position.x - 120.0f, 25.0f, bee.actor.position.z};
    int stings = 0;
    for (int t = 0; t < 200 && !stings; t++) {
        Tick();
        stings = ShotsOfType(10);
    }
    EXPECT_GT(stings, 0);
}

TEST_F(CreaturesCourse, ThePotSpraysFireAtTheNearerOfHandAndBall) {
    NmeRecord& pot = OfType(22);
    gHand.position = {pot.actor.position.x + 100.0f, 25.0f, pot.actor.position.z - 60.0f};
    int flames = 0;
    for (int t = 0; t < 150 && !flames; t++) {
        Tick();
        flames = ShotsOfType(6);
    }
    EXPECT_GT(flames, 0);
    EXPECT_EQ(pot.state, 1);  // the hand was nearer than the ball
}

TEST_F(CreaturesCourse, TheSuckerDrawsTheBallIntoItsMouthAndHoldsIt) {
    NmeRecord& sucker = OfType(27);
    BallBeside(sucker, -60.0f, 0.0f);
    int tick = 0;
    for (; tick < 150 && gBall.holder != &sucker.actor; tick++) Tick();
    ASSERT_EQ(gBall.holder, &sucker.actor) << "the sucker never took the ball";
    Tick(5);
    EXPECT_EQ(sucker.actor.anim->current, 9);  // it holds it in its mouth
    EXPECT_EQ(gPlayerStats.powerUpTimers[12], -1);
    EXPECT_FALSE(gBall.flags & 0x18);  // the held ball touches nothing
}

TEST_F(CreaturesCourse, TheHandClimbsOntoTheRunnerFromBehind) {
    NmeRecord& runner = OfType(16);
    Actor* a = &runner.actor;
    // Right behind it, facing the way it faces.
    Vec3 back = {0.0f, 0.0f, -(runner.actor.radius + gHand.radius)}, turned;
    VecRotateY(&turned, &back, a->angles.y);
    gHand.position = {a->position.x + turned.x, a->position.y, a->position.z + turned.z};
    gHand.angles.y = gHand.targetAngles.y = a->angles.y;
    gHand.velocity = {0.0f, 0.0f, 0.0f};
    int tick = 0;
    for (; tick < 10 && gPlayerBlock.ridden != a; tick++) Tick();
    ASSERT_EQ(gPlayerBlock.ridden, a);
    EXPECT_EQ(gHand.holder, a);
    EXPECT_EQ(gHand.stats->handState, HS_GRAB_CREATURE);
    EXPECT_GE(runner.wait, 29000);  // its script waits while it is ridden
    // Off again: the runner goes back to its script.
    JumpOffRide();
    EXPECT_EQ(gPlayerBlock.ridden, nullptr);
    EXPECT_EQ(runner.wait, 0);
    EXPECT_EQ(runner.coolDown, 50);
    EXPECT_EQ(runner.index, 1);
    Tick(2);
    EXPECT_GT(runner.framesInInstruction, 0u);
}

// The first hub part: pressing B beside the singing creature refills the hand and it sings.
struct HubSong : DemoLevelWorld {
    LogCapture log;
    void TearDown() override {
        StopDemo();
        gDemoMode = 0;
        DemoLevelWorld::TearDown();
    }
};

TEST_F(HubSong, PressingBBesideTheCreatureRefillsTheHandAndItSingsItsCode) {
    gPlayerStats = PlayerStats{};
    gPlayerStats.lives = 5;
    gPlayerStats.energy = 1;
    gDemoMode = 2;
    stnewlevel(0);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(gNmeCount, 1);
    NmeRecord& bird = gNmeArray[0];
    ASSERT_EQ(bird.actor.type, 31);
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    const ModelNode* node = bird.actor.stats->liftNode;
    ASSERT_NE(node, nullptr);
    const float keyY = node->posKeyCount > 0 ? node->posKeys[0].y : 0.0f;
    EXPECT_FALSE(log.Contains("has no part"));
    constexpr uint16_t kPress = 40;
    const std::vector<uint16_t> words = MooWords({{kPress, kPadB}, {kPress + 2, 0}, {2000, 0}});
    auto* record = static_cast<uint16_t*>(Jalloc((int32_t)(words.size() * 2), 1, "DemoRec"));
    ASSERT_NE(record, nullptr);
    memcpy(record, words.data(), words.size() * 2);
    gDemoBuffer = record;
    gDemoWords = (uint32_t)words.size();
    int sang = -1, ended = -1;
    float highest = 0.0f, liftAtEnd = -1.0f;
    for (int t = 0; t < 300; t++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        const int32_t m = NmeSongTick(&bird);
        if (sang < 0 && m != 0) sang = t;
        if (sang >= 0 && ended < 0) {
            highest = fmaxf(highest, bird.actor.stats->liftHeight);
            if (m == 0) ended = t, liftAtEnd = bird.actor.stats->liftHeight;
        }
    }
    ASSERT_GE(sang, 0) << "the creature never sang";
    EXPECT_EQ(ended - sang, 118);  // ticks 1 to 119 of the song
    EXPECT_EQ(gPlayerStats.energy, 3);
    EXPECT_EQ(highest, 20.0f);    // its head rose for its notes
    EXPECT_EQ(liftAtEnd, 0.0f);   // and came down again
    // The bank's keys, which drawing samples meanwhile, stay as they were.
    EXPECT_EQ(node->posKeyCount > 0 ? node->posKeys[0].y : 0.0f, keyY);
}

}  // namespace
