// Tests of the rival: its spring entrance (unseen until the pop, the bounce that dies down, the
// boing once a rise), the cockpit's shaking of the boss, and the lightning's frames.
#include "enemies/rival.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/components.h"
#include "core/model.h"
#include "enemies/carnivalboss.h"
#include "enemies/enemies.h"
#include "enemies/script_fixture.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"

namespace {

struct RivalScene : ScriptLevel {
    NmeRecord* boss = &gNmeArray[0];
    NmeRecord* rival = &gNmeArray[1];
    AnimRange ranges[16]{};
    AnimState anim{};
    Act_Stats bossStats{};
    Actor box{};
    static inline int sSteps = 0;  // bit n: step n of the first camera sequence is active

    void SetUp() override {
        ScriptLevel::SetUp();
        ResetActorLists();
        *boss = NmeRecord{};
        *rival = NmeRecord{};
        gNmeCount = 2;
        boss->actor.stats = &bossStats;
        bossStats.health = 3;
        rival->actor.type = 42;
        rival->actor.lifeState = 1;
        for (int i = 0; i < 16; i++) ranges[i] = {(int16_t)(i * 10), (int16_t)(i * 10 + 200), 1.0f};
        anim.animCount = 16;
        anim.ranges = ranges;
        anim.current = -1;
        rival->actor.anim = &anim;
        gRival = RivalState{};
        sSteps = 0;
        gFirstCameoStepHook = [](int32_t step, bool* active, bool* done) {
            *active = (sSteps >> step) & 1;
            *done = false;
            return true;
        };
        gCarnivalSpring = Actor{};
    }
    void TearDown() override {
        gFirstCameoStepHook = nullptr;
        gCameoRunning = 0;
        gNmeCount = 0;
        *boss = NmeRecord{};
        *rival = NmeRecord{};
        gCarnivalSpring = Actor{};
        gLevel = 0;
        ScriptLevel::TearDown();
    }
    void At(uint32_t tick) {
        gFrameCount = tick;
        rival->actor.prevPosition = rival->actor.position;
        NmeType42Think(rival);
    }
};

TEST_F(RivalScene, OnTheSpringItIsUnseenUntilThePopThenBouncesDownToAWobble) {
    gLevel = 18;
    box.type = kActorAnimScenery;
    gRival.box = &box;
    gRival.scene = 1;
    for (uint32_t t = 1; t < kRivalPopTick; t++) {
        At(t);
        EXPECT_FLOAT_EQ(rival->actor.scale.x, 0.0f) << t;
        EXPECT_FLOAT_EQ(gCarnivalSpring.scale.z, 0.0f) << t;
    }
    At(kRivalPopTick);
    EXPECT_GT(rival->actor.scale.x, 0.0f);
    // The spring's length: its bounce dies down by tick 215 to a constant small wobble.
    float early = 0.0f, late = 0.0f;
    for (uint32_t t = kRivalPopTick + 1; t < 400; t++) {
        At(t);
        const float b = gCarnivalSpring.scale.z - 0.035f;
        EXPECT_GE(b, 0.0f) << t;
        if (t < 140) early = fmaxf(early, b);
        if (t > 215) late = fmaxf(late, b);
    }
    EXPECT_GT(early, 0.05f);
    EXPECT_LE(late, 0.015f + 1e-6f);
    EXPECT_NEAR(rival->actor.scale.x, kRivalModelScale, 1e-4f);
}

TEST_F(RivalScene, TheCockpitShakingAlternatesAndTheBossLoopStartsAfterTheLastBang) {
    gLevel = 40;
    gCameoRunning = 1;
    gRival.scene = 1;
    rival->actor.position = {0.0f, 300.0f, 0.0f};
    sSteps = 1 << 9;
    At(500);
    EXPECT_EQ(gRival.shake, kRivalShakeTicks - 1);  // started, and counted down on the same tick
    sSteps = 0;
    // Still for timer values 11 to 20 and 31 to 40, shaking otherwise once below 51.
    int shaken = 0;
    for (int32_t t = kRivalShakeTicks - 2; t >= 0; t--) {
        boss->actor.position = {0.0f, 0.0f, 0.0f};
        At(501 + (uint32_t)(kRivalShakeTicks - 2 - t));
        ASSERT_EQ(gRival.shake, t);
        const bool still = t > 50 || (t >= 11 && t <= 20) || (t >= 31 && t <= 40);
        const bool moved = boss->actor.position.x != 0.0f || boss->actor.position.y != 0.0f || boss->actor.position.z != 0.0f;
        if (still) { EXPECT_FALSE(moved) << t; }
        shaken += moved;
        if (t == 10) { EXPECT_EQ(gRival.loopDelay, kRivalLoopDelay); }
    }
    EXPECT_GT(shaken, 20);  // of the 31 shaking ticks, a few may draw no jump at all
}

TEST_F(RivalScene, TheLightningRunsOnlyForItsFrames) {
    gLevel = 33;
    PlayAnim(&rival->actor, 0, 0, 0, 0.0f);
    const struct {
        float frame;
        bool bolts;
    } cases[] = {{88.0f, false}, {89.0f, true}, {100.0f, true}, {100.5f, false}};
    for (const auto& c : cases) {
        anim.frame = c.frame;
        gFadeLevel = 0;
        At(2001);  // an odd tick: the lightning flashes
        EXPECT_EQ(gFadeLevel.load() == 235, c.bolts) << c.frame;
    }
}

}  // namespace
