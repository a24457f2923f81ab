// The hand's frog form coming and going with its countdown, the slam's crater and shock, and
// the footsteps on the beat of its animations.
#include "player/decals.h"
#include "player/hand_fixture.h"
#include "player/handlocal.h"

namespace {

struct HandForms : HandWorld {};

TEST_F(HandForms, TheFrogCountdownOfFiftyKeepsTheFrogAndFortyNineShrinksItBack) {
    // Fifty or more: the hand shrinks away and comes back as the frog.
    gPlayerBlock.hitEffectTicks[2] = 50;
    int ticks = 0;
    while (!gPlayerBlock.changedForm && ticks < 20) {
        UpdateHandTransform();
        ticks++;
    }
    ASSERT_EQ(gPlayerBlock.changedForm, 1);
    EXPECT_EQ(ticks, 6);  // 0.05 halved six times is below 0.001
    EXPECT_EQ(gHand.stats->handState, HS_FROG);
    for (int i = 0; i < 20; i++) UpdateHandTransform();
    EXPECT_FLOAT_EQ(gHand.scale.x, 0.15f);  // grown to the frog's size
    // Forty-nine: the frog shrinks away and the hand comes back.
    gPlayerBlock.hitEffectTicks[2] = 49;
    for (int i = 0; i < 10 && gPlayerBlock.changedForm; i++) UpdateHandTransform();
    EXPECT_EQ(gPlayerBlock.changedForm, 0);
    EXPECT_FLOAT_EQ(gHand.scale.x, 0.0f);
    for (int i = 0; i < 10; i++) UpdateHandTransform();
    EXPECT_FLOAT_EQ(gHand.scale.x, 0.05f);
    EXPECT_EQ(gPlayerBlock.hitEffectTicks[2], 1);  // the countdown ends on its next tick
}

TEST_F(HandForms, AHurtFrogTurnsBackAtOnce) {
    gPlayerBlock.changedForm = 1;
    HurtHand(0, 1);
    EXPECT_EQ(gPlayerBlock.changedForm, 0);
    EXPECT_EQ(gPlayerBlock.dyingTicks, 1);
}

TEST_F(HandForms, TheStrongHandsSlamLeavesABiggerLongerCrater) {
    CollisionTriangle floor{};
    floor.normal = {0.0f, 1.0f, 0.0f};
    const struct {
        bool strong;
        float size;
        int16_t ticks;
    } cases[] = {{false, 6.0f, 10}, {true, 8.0f, 15}};
    for (const auto& c : cases) {
        SetUp();
        ResetDecals();
        gPlayerStats.powerUpTimers[kPowHercules] = c.strong ? 100 : 0;
        handCol.contactTriangle[0] = &floor;
        MakeFootprint();
        ASSERT_NE(gPlayerBlock.currentFootprint, nullptr);
        EXPECT_EQ(gPlayerBlock.shockTicks, c.ticks);
        EXPECT_FLOAT_EQ(gPlayerBlock.currentFootprint->targetSize, c.size);
        EXPECT_FLOAT_EQ(gPlayerBlock.currentFootprint->size, 1.0f);
        ResetDecals();
        TearDown();
    }
}

TEST_F(HandForms, FootstepsKeepToTheGroundAndSplashInWater) {
    const struct {
        const char* name;
        bool onGround;
        uint8_t water;
        bool sticky;
        int16_t sample;
    } cases[] = {
        {"a step", true, 0, false, 148},
        {"silent in the air", false, 0, false, -1},
        {"a splash in water", true, 2, false, 3},
        {"the sticky hand's step", true, 0, true, 313},
    };
    for (const auto& c : cases) {
        SetUp();
        handCol.onGround = c.onGround ? 1 : 0;
        handStats.waterState = c.water;
        if (c.sticky) gHand.flags |= kActSticky;
        handAnim.frame = 27.0f;
        handAnim.speed = 0.6667f;
        gHandLastSample = -1;
        HandFootstepSounds();
        EXPECT_EQ(gHandLastSample, c.sample) << c.name;
        TearDown();
    }
}

}  // namespace
