// The rival's scenes in the demo's boss levels through the real tick: its lightning, its frog
// spell, its fire spray, its spring entrance and its jet flight, each ending in its vanishing act,
// with the bosses keeping their places ahead of it.
#include <cmath>

#include "audio/sound.h"
#include "core/mainwindow.h"
#include "platform/dsound.h"
#include "core/progress.h"
#include "enemies/carnivalboss.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "enemies/rival.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/raster_fixture.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/bolts.h"
#include "world/platforms.h"
#include "enemies/flyingrobot.h"
#include "core/gamestate.h"
#include "player/collision.h"

namespace {

struct RivalScene : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    // The scenes' loops are heard: what a loop still playing does is part of them.
    void SetUp() override {
        DemoLevelWorld::SetUp();
        DSSetOutput(DSOutput::Null);
        gMainWindow = 1;
        ASSERT_TRUE(InitSoundEffects());
    }
    void TearDown() override {
        DemoLevelWorld::TearDown();
        ResetSoundForTests();
        gMainWindow = 0;
    }
    void Start(uint8_t level) {
        stnewlevel(level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        WithoutGreeting();
        EXPECT_FALSE(log.Contains("has no model"));
        EXPECT_FALSE(log.Contains("rival:"));
    }
    // The player is kept in its hurt blink, so a boss's shots never end the run.
    void Tick() {
        gPlayerStats.blinkTicks = 20;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
};

int LiveBolts() {
    int n = 0;
    for (const Bolt& b : gBolts) n += b.life != 0;
    return n;
}

// A frog-spell shot on its way to the target.
bool SpellShotAt(const Actor* target) {
    for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next)
        if (p->target == target && p->carriedKind == 2) return true;
    return false;
}

// What each scene leaves to see.
enum class Act { kLightning, kFrogOnHand, kMeltsBlock };

struct Scene {
    const char* name;
    uint8_t level;
    int32_t rival;     // its enemy number, after the boss's fixed ones
    int32_t bossType;  // enemy 0's type, -1 for none
    int32_t anim;      // the act's animation
    Act act;
};

const Scene kScenes[] = {
    {"AtlantisBoss", kLevelAtlantisBoss, 3, 35, 0, Act::kLightning},
    {"AtlantisBonus", kLevelAtlantisBonus, 0, -1, 0, Act::kFrogOnHand},
    {"PrehistBoss", kLevelPrehistBoss, 1, 34, 2, Act::kMeltsBlock},
    {"FortressBoss", kLevelFearBoss, 1, 32, 0, Act::kLightning},
};

struct RivalActs : RivalScene, testing::WithParamInterface<Scene> {};

TEST_P(RivalActs, PlaysItsActAndVanishes) {
    const Scene& s = GetParam();
    Start(s.level);
    ASSERT_GT(gNmeCount, s.rival);
    NmeRecord& rival = gNmeArray[s.rival];
    ASSERT_EQ(rival.actor.type, 42);
    ASSERT_TRUE(rival.actor.model && rival.actor.anim);
    if (s.bossType >= 0) {
        EXPECT_EQ(gNmeArray[0].actor.type, s.bossType);
    }
    Platform* block = FindPlatform(1);
    if (s.act == Act::kMeltsBlock) {
        ASSERT_TRUE(block);
    }
    const float tall = block ? block->actor.scale.y : 0.0f;
    float flattest = tall;
    bool acted = false, flashed = false;
    int bolts = 0;
    for (int i = 0; i < 400 && rival.actor.lifeState == 1; i++) {
        Tick();
        acted |= rival.actor.anim && rival.actor.anim->current == s.anim;
        bolts = std::max(bolts, LiveBolts());
        if (s.act == Act::kMeltsBlock && FindPlatform(1)) flattest = fminf(flattest, FindPlatform(1)->actor.scale.y);
        flashed |= gPlayerBlock.hitEffectTicks[2] > 0;
    }
    EXPECT_TRUE(acted);
    EXPECT_NE(rival.actor.lifeState, 1);  // the vanishing act ended it
    switch (s.act) {
        case Act::kLightning: EXPECT_GE(bolts, 2); break;
        case Act::kFrogOnHand: EXPECT_TRUE(flashed); break;
        case Act::kMeltsBlock:
            // Flattened to nothing, never turned inside out, and then gone.
            EXPECT_LT(flattest, tall * 0.2f);
            EXPECT_GE(flattest, 0.0f);
            EXPECT_EQ(FindPlatform(1), nullptr);
            break;
    }
    if (s.bossType >= 0) {
        EXPECT_EQ(gNmeArray[0].actor.type, s.bossType);
    }
}

INSTANTIATE_TEST_SUITE_P(BossLevels, RivalActs, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

TEST_F(RivalScene, PopsOutOfTheCarnivalBoxOnTheSpringAndPutsItsSpellOnTheBoss) {
    Start(kLevelCarnivalBoss);
    ASSERT_GE(gNmeCount, 2);
    EXPECT_EQ(gNmeArray[0].actor.type, 33);
    NmeRecord& rival = gNmeArray[1];
    ASSERT_EQ(rival.actor.type, 42);
    Tick();
    ASSERT_TRUE(gRival.box);
    // Unseen in its box until the pop, then it grows to its size on the spring and bobs.
    while (gFrameCount < kRivalPopTick - 5) Tick();
    EXPECT_EQ(rival.actor.scale.x, 0.0f);
    float low = 1e9f, high = -1e9f;
    while (gFrameCount < kRivalPopTick + 60) {
        Tick();
        low = fminf(low, rival.actor.position.y);
        high = fmaxf(high, rival.actor.position.y);
    }
    EXPECT_NEAR(rival.actor.scale.x, kRivalModelScale, 0.002f);
    EXPECT_GT(high, low + 5.0f);
    // Its frog-spell shot homes on the boss and strikes it.
    Actor* boss = &gNmeArray[0].actor;
    bool shot = false;
    for (int i = 0; i < 300 && rival.actor.lifeState == 1; i++) {
        Tick();
        shot |= SpellShotAt(boss);
    }
    EXPECT_TRUE(shot);
    for (int i = 0; i < 60 && SpellShotAt(boss); i++) Tick();
    EXPECT_FALSE(SpellShotAt(boss));
    EXPECT_NE(rival.actor.lifeState, 1);
    // The box is gone and the spring waits out of sight for the bomb.
    EXPECT_EQ(gRival.box, nullptr);
    EXPECT_FLOAT_EQ(gCarnivalSpring.position.y, -5000.0f);
    EXPECT_FALSE(log.Contains("has no model"));
}

// The ride between the space bosses plays back its record: the hand at the cannon is seated,
// fires twice at the rival, which dodges both and leaps off on its jets, and the
// record's end takes the game on into the cockpit.
TEST_F(RivalScene, TheRideBetweenTheSpaceBossesEndsWithTheRivalsGetawayAndGoesOnToTheCockpit) {
    Start(kLevelSpaceBetween);
    EXPECT_EQ(gDemoMode, 2);
    ASSERT_GE(gNmeCount, 2);
    NmeRecord& rival = gNmeArray[1];
    ASSERT_EQ(rival.actor.type, 42);
    const Vec3 start = rival.actor.position;
    bool seated = false, jets = false;
    int shots = 0, prev = 0;
    float widest = 0.0f;
    for (int i = 0; i < 600 && gLevel == kLevelSpaceBetween; i++) {
        Tick();
        if (gLevel != kLevelSpaceBetween) break;
        seated |= gHand.stats && gHand.stats->handState == 41;
        int now = 0;
        for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next) now++;
        if (now > prev) shots += now - prev;
        prev = now;
        widest = fmaxf(widest, fabsf(rival.actor.position.x - start.x));
        jets |= rival.index == 5 && rival.actor.anim && rival.actor.anim->current == 4;
    }
    EXPECT_TRUE(seated);
    EXPECT_EQ(shots, 2);
    EXPECT_GT(widest, 40.0f);  // it dodged
    EXPECT_TRUE(jets);
    // The next level loads in the same run, with nothing left of the ride's banks in reach.
    for (int i = 0; i < 5 && gGameState != GS_PLAY; i++) Tick();
    EXPECT_EQ(gLevel, kLevelSpaceBoss2);
    EXPECT_EQ(gGameState, GS_PLAY);
    EXPECT_EQ(gDemoMode, 0);
}

}  // namespace

namespace {

// The cockpit level through the real tick: its opening has the rival loop on its jets without
// falling and shake the robot (its alarm, the bangs, the robot's loop after them), and the
// robot's fall starts the ending, in which the rival comes down in flames past the wreck, is
// brought to it and the level ends.
TEST_F(RivalScene, TheCockpitOpensWithTheRivalsLoopAndShakingAndEndsWithItsFallPastTheWreck) {
    Start(kLevelSpaceBoss2);
    ASSERT_GE(gNmeCount, 2);
    NmeRecord& robot = gNmeArray[0];
    NmeRecord& rival = gNmeArray[1];
    ASSERT_EQ(robot.actor.type, 39);
    ASSERT_EQ(rival.actor.type, 42);
    Tick();
    EXPECT_EQ(gCameoRunning, 1);
    const float start = rival.actor.position.y;
    // The loop: up well above where it started and back down near it, never dropping away.
    float top = start, bottomAfterTop = 1e9f;
    int looping = 0, shakes = 0, jolts = 0, prevShake = 0;
    Vec3 before = robot.actor.position;
    bool robotLoop = false;
    for (int i = 0; i < 500 && gCameoRunning; i++) {
        Tick();
        if (gRival.scene == 0) {
            looping++;
            top = fmaxf(top, rival.actor.position.y);
            if (top > start + 400.0f) bottomAfterTop = fminf(bottomAfterTop, rival.actor.position.y);
        }
        shakes += gRival.shake == kRivalShakeTicks - 1;
        // The robot is jolted only in the shaking's last fifty ticks.
        const float moved = fabsf(robot.actor.position.x - before.x) + fabsf(robot.actor.position.z - before.z);
        if (gRival.shake > 0 && prevShake <= 50) jolts += moved > 0.0f;
        prevShake = gRival.shake;
        before = robot.actor.position;
        robotLoop |= robot.loopA.buffer != nullptr;
    }
    EXPECT_EQ(gCameoRunning, 0);
    EXPECT_GT(looping, 100);
    EXPECT_GT(top, start + 400.0f);
    EXPECT_LT(bottomAfterTop, start + 150.0f);
    EXPECT_GT(bottomAfterTop, start - 150.0f);
    EXPECT_EQ(shakes, 1);
    EXPECT_GT(jolts, 10);
    EXPECT_TRUE(robotLoop);  // woken 25 ticks after the last bang
    EXPECT_GT(rival.actor.position.y, 4000.0f);  // it waits out of sight
    EXPECT_EQ(gPlayerControlLock, 0u);
    // The fight, dealt by the test: each arm three times, then the face.
    for (int16_t tag : {kRobotShoulderTags[0], kRobotGunTags[1]}) {
        Platform* p = FindPlatform(tag);
        ASSERT_TRUE(p && p->path);
        for (int hit = 0; hit < 3; hit++) {
            p->path->wait = 1;
            for (int t = 0; t < 25; t++) Tick();
        }
    }
    for (int hit = 0; hit < 3 && robot.actor.stats->health > 0; hit++) {
        robot.actor.flags |= 0x4000000;
        for (int t = 0; t < 25; t++) Tick();
    }
    ASSERT_EQ(robot.actor.stats->health, 0);
    // The ending: once the wreck is down, the rival falls in flames, is brought to the wreck and
    // the hand shows again; then the level ends.
    bool ending = false, broughtIn = false, ended = false;
    float lowest = 1e9f;
    for (int i = 0; i < 900 && !ended; i++) {
        Tick();
        ending |= gCameoRunning && robot.actor.lifeState != 1;
        lowest = fminf(lowest, rival.actor.position.y);
        if (!broughtIn && lowest <= -5000.0f && rival.actor.position.y > -5000.0f) {
            broughtIn = true;
            EXPECT_NEAR(rival.actor.position.y, robot.actor.position.y + 100.0f, 30.0f);
            EXPECT_EQ(gHand.alpha, 100);
            EXPECT_TRUE(rival.actor.flags & kActQuatSpin);
        }
        ended = (gTransitionFlags & kTransitionPending) != 0;
    }
    EXPECT_TRUE(ending);
    EXPECT_TRUE(broughtIn);
    EXPECT_TRUE(ended);
}

}  // namespace
