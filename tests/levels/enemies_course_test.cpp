// The creatures of the assault course through the real tick: they stand on their yard and run
// their scripts, and the hopper that the ball strikes is knocked out and leaves a gem the hand takes.
#include <cmath>

#include "core/maths.h"
#include "core/progress.h"
#include "enemies/enemies.h"
#include "level/gems.h"
#include "levels/demo_world.h"
#include "player/movement.h"
#include "world/actors.h"

namespace {

struct EnemiesCourse : DemoLevelWorld {
    LogCapture log;
};

// The gems enemies dropped, with the first of them.
int DroppedGems(Gem** first) {
    *first = nullptr;
    if (!gNmeGemGroup) return 0;
    int n = 0;
    Gem* head = reinterpret_cast<Gem*>(&gNmeGemGroup->members);
    for (Gem* g = head->next; g && g != head; g = g->next, n++)
        if (!*first) *first = g;
    return n;
}

TEST_F(EnemiesCourse, TheCreaturesStandOnTheirYardAndRunTheirScripts) {
    gGemTotal = 0;
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(gNmeCount, 10);
    EXPECT_EQ(gGemTotal, 14u);  // the course's thirteen and the hopper's
    WithoutGreeting();
    const std::string text = log.Text();  // the restart that opens the course sets them up again
    FakeClock clock;
    const Vec3 boxSpawn = gNmeArray[4].spawn;
    float boxTravel = 0.0f;
    for (int tick = 0; tick < kCourseOpeningTicks; tick++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        boxTravel = fmaxf(boxTravel, VecDistXZ(&boxSpawn, &gNmeArray[4].actor.position));
    }
    EXPECT_GT(boxTravel, 10.0f);
    const int32_t types[10] = {43, 21, 29, 8, 56, 7, 22, 30, 27, 16};
    for (int32_t i = 0; i < gNmeCount; i++) {
        const NmeRecord& e = gNmeArray[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.actor.type, types[i]);
        EXPECT_EQ(e.actor.lifeState, 1);
        EXPECT_NE(e.actor.activeLink.next, nullptr);
        EXPECT_GT(e.actor.position.y, 5.0f);  // on the yard, not through it
        EXPECT_LT(e.actor.position.y, e.flying ? 120.0f : 60.0f);  // the bee and the pot hover
        EXPECT_GT(e.normalCount, 0);
    }
    // The hopper walked off toward the far end of its beat; the box kept circling its corner.
    EXPECT_LT(gNmeArray[0].actor.position.z, -710.0f);
    EXPECT_TRUE(PointInBox(&gNmeArray[4].box, &gNmeArray[4].actor.position))
        << gNmeArray[4].actor.position.x << "," << gNmeArray[4].actor.position.z;
    // Only the box has no set-up of its own, and says so when it is made.
    const size_t first = text.find("This enemy has no load code");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("This enemy has no load code", first + 1), std::string::npos);
    EXPECT_FALSE(log.Contains("has no part"));
    // The hand walks up to the charger: it leaves its stand for its attack.
    NmeRecord& charger = gNmeArray[1];
    EXPECT_EQ(charger.list, charger.normal);
    gHand.position = {charger.actor.position.x, charger.actor.position.y, charger.actor.position.z + 120.0f};
    ASSERT_EQ(RunLockstep(&clock, 3), 3);
    EXPECT_EQ(charger.list, charger.attack);
    EXPECT_GT(charger.attackFrames, 0u);
}

TEST_F(EnemiesCourse, TheBallKnocksOutTheHopperWhichLeavesItsGem) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 20), 20);
    NmeRecord& hopper = gNmeArray[0];
    ASSERT_EQ(hopper.actor.type, 43);
    ASSERT_TRUE(hopper.flags & kNmeGem);
    const int32_t score = gPlayerStats.score;
    // The ball thrown at it from just beside it.
    gBall.holder = nullptr;
    gBall.position = {hopper.actor.position.x + 40.0f, hopper.actor.position.y, hopper.actor.position.z};
    gBall.velocity = {-8.0f, 0.0f, 0.0f};
    int tick = 0;
    for (; tick < 30 && hopper.actor.lifeState == 1; tick++) ASSERT_EQ(RunLockstep(&clock, 1), 1);
    ASSERT_LT(tick, 30) << "the ball never reached the hopper";
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    EXPECT_EQ(hopper.actor.lifeState, 0);
    EXPECT_EQ(hopper.actor.activeLink.next, nullptr);  // taken off the lists
    EXPECT_TRUE(hopper.flags & kNmeGemDropped);
    EXPECT_EQ(gNmeGemsDropped, 1);
    EXPECT_EQ(gPlayerStats.score, score + 100);
    // Its gem jumps up out of it, shown among the sprites, and is not taken at once.
    Gem* gem = nullptr;
    ASSERT_EQ(DroppedGems(&gem), 1);
    EXPECT_NE(gem->sprite.next, nullptr);
    EXPECT_GT(gem->state, kGemPresent);
    EXPECT_NEAR(gem->sprite.position[1], hopper.actor.position.y + 3.0f, 30.0f);
    const float dropY = gem->sprite.position[1];
    float highest = dropY;
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        highest = fmaxf(highest, gem->sprite.position[1]);
    }
    EXPECT_GT(highest, dropY + 20.0f);
    // A second blow finds nothing to kill: one gem and one score only.
    ASSERT_EQ(RunLockstep(&clock, 40), 40);
    EXPECT_EQ(DroppedGems(&gem), 1);
    EXPECT_EQ(gPlayerStats.score, score + 100);
    // It came down onto the yard, and the hand walking up to it takes it.
    EXPECT_TRUE(gem->state == kGemPresent || gem->state == kGemSettled) << int(gem->state);
    EXPECT_LT(gem->sprite.position[1], highest - 20.0f);
    const int32_t gems = gPlayerStats.gems;
    gBall.position = {0.0f, -3000.0f, 0.0f};
    gHand.position = {gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    EXPECT_EQ(gem->state, kGemAbsent);
    EXPECT_EQ(gem->sprite.next, nullptr);
    EXPECT_EQ(gPlayerStats.gems, gems + 1);
}

}  // namespace
