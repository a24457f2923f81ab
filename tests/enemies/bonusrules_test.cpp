// Tests of the switch of control between the hand and the ball, the ways the bonus levels are
// lost, the gallery cannon's limit on shots in flight, and the wayroom's trophies.
#include "enemies/bonusrules.h"

#include <gtest/gtest.h>

#include "enemies/script_fixture.h"

#include <vector>

#include "core/components.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "enemies/smallscripts.h"
#include "player/forcezones.h"
#include "player/water.h"
#include "player/camera.h"
#include "player/hand.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

std::vector<StateRequest>& gRequests = gStateRequests;

struct BonusRules : ScriptLevel {
    void SetUp() override {
        ScriptLevel::SetUp();
        gHand.position = gBall.position = {0.0f, 0.0f, 0.0f};
        gFrameCount = 1;
    }
    void TearDown() override {
        gControlMode = 1;
        gPlayerControlLock = 0;
        gProjectileCount = 0;
        ScriptLevel::TearDown();
    }
    Platform* Add(Platform* p, int16_t tag, Vec3 at) {
        *p = Platform{};
        p->tag = tag;
        p->actor.position = at;
        AddPlatform(p);
        return p;
    }
};

TEST_F(BonusRules, FocusSwitchesToTheBallOnlyFromFreeHandControl) {
    struct Case {
        uint8_t mode;
        uint32_t lock;
        uint8_t expectMode;
        bool followsBall;
    } cases[] = {{1, 0, 2, true}, {1, 5, 1, false}, {0, 0, 0, false}, {2, 0, 2, false}};
    for (const Case& c : cases) {
        gControlMode = c.mode;
        gPlayerControlLock = c.lock;
        gCameraFollowPoint = &gHand.position;
        gHand.scale = {0.05f, 0.05f, 0.05f};
        gHand.alpha = 100;
        FocusBall();
        EXPECT_EQ(gControlMode, c.expectMode) << int(c.mode) << " " << c.lock;
        EXPECT_EQ(gCameraFollowPoint == &gBall.position, c.followsBall) << int(c.mode) << " " << c.lock;
        // The hand is hidden on every call, whatever the control.
        EXPECT_EQ(gHand.scale.x, 0.0f);
        EXPECT_EQ(gHand.alpha, 0);
    }
    for (uint8_t mode : {0, 2}) {
        gControlMode = mode;
        FocusHand();
        EXPECT_EQ(gControlMode, 1);
        EXPECT_EQ(gCameraFollowPoint, &gHand.position);
        EXPECT_FLOAT_EQ(gHand.scale.y, 0.05f);
        EXPECT_EQ(gHand.alpha, 100);
    }
}

TEST_F(BonusRules, TheBonusLevelsAreLostTheirOwnWays) {
    struct Case {
        const char* what;
        void (*rules)();
        Vec3 hand, ball;
        uint8_t waterState;
        int ticksBefore;  // ticks with no request, then the one that asks
        int completed;
    } cases[] = {
        {"the river left downstream", AtlantisBonusRules, {0, 0, 101}, {}, 0, 0, 0},
        {"the river left upstream", AtlantisBonusRules, {0, 0, -4101}, {}, 0, 0, 0},
        {"under the river's water", AtlantisBonusRules, {0, 0, -50}, {}, 3, 20, 0},
        {"the run's end reached", PrehistBonusRules, {}, {0, 0, 3751}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gRequests.clear();
        gTransitionFlags = 0;
        gDrownTicks = 0;
        gHand.position = c.hand;
        gBall.position = c.ball;
        handStats.waterState = c.waterState;
        for (int i = 0; i < c.ticksBefore; i++) c.rules();
        EXPECT_TRUE(gRequests.empty());
        c.rules();
        ASSERT_FALSE(gRequests.empty());
        EXPECT_EQ(gRequests[0].code, TR_LIFE_LOST);
        EXPECT_EQ(gRequests[0].completed, c.completed);
        handStats.waterState = 0;
    }
}

TEST_F(BonusRules, TheGalleryEndsSixtyTicksAfterItsLastTarget) {
    Platform targets[kCarnivalTargetCount];
    for (int i = 0; i < kCarnivalTargetCount; i++) {
        Add(&targets[i], (int16_t)(70 + (i / 10) * 20 + i % 10), {});
        targets[i].pathStopFlags = 1;
        AddPathPoint(&targets[i], 0.0f, 0.0f, 0.0f, 0);
    }
    gCarnivalTargets = kCarnivalTargetCount - 1;
    CarnivalGalleryRules();  // the shown count reaches 30: the end countdown starts
    EXPECT_EQ(gCarnivalTargets, kCarnivalTargetCount);
    for (int i = 0; i < 59; i++) CarnivalGalleryRules();
    EXPECT_TRUE(gRequests.empty());
    CarnivalGalleryRules();
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].code, TR_LIFE_LOST);
    EXPECT_EQ(gRequests[0].completed, 1);
}

TEST_F(BonusRules, TheCannonRefusesTheNinthShotInFlight) {
    Platform cannon;
    Add(&cannon, 1, {0.0f, 50.0f, 0.0f});
    ASSERT_NE(NewPlatformSpin(&cannon), nullptr);
    const int8_t pad = gActivePad;
    gActivePad = 0;
    gFrameCount = 0;  // the gallery's first tick finds the cannon's place
    CarnivalGalleryRules();
    gFrameCount = 1;
    struct Case {
        int32_t inFlight;
        int32_t shots;
    } cases[] = {{0, 1}, {7, 1}, {8, 0}, {20, 0}};
    for (const Case& c : cases) {
        gCarnivalShots = 0;
        gCarnivalFireDelay = 0;
        gProjectileCount = c.inFlight;
        gPads[0].pressed[kButA] = 1;
        CarnivalGalleryRules();
        EXPECT_EQ(gCarnivalShots, c.shots) << c.inFlight;
        // A shot sets the fire delay: the next press is too soon.
        CarnivalGalleryRules();
        EXPECT_EQ(gCarnivalShots, c.shots) << c.inFlight;
    }
    gPads[0].pressed[kButA] = 0;
    gActivePad = pad;
    // The hand sits on the cannon, 13 along its up, and the cannon stays about its place.
    EXPECT_NEAR(VecDist(&gHand.position, &cannon.actor.position), 13.0f, 0.01f);
    EXPECT_NEAR(cannon.actor.position.y, 50.0f, 1.0f);
}

TEST_F(BonusRules, TheWayroomShowsEachAchievementOfItsWorld) {
    struct Case {
        const char* what;
        uint8_t world;
        uint32_t allGems, completed;
        std::vector<int> swapped;  // k of the pairs 11 + k and 21 + k
    } cases[] = {
        {"nothing earned", 2, 0, 0, {}},
        {"all gems of the first level", 2, 1u << 5, 0, {0}},
        {"all gems of the third level and the bonus", 2, (1u << 7) | (1u << 9), 0, {2, 4}},
        {"the boss beaten", 2, 0, 1u << 8, {3}},
        {"another world's achievements", 3, 1u << 5, 1u << 8, {}},
        {"the hub shows none", 0, 0xFFFFFFFFu, 0xFFFFFFFFu, {}},
        {"the sixth world's bonus", 6, 1u << 29, 0, {4}},
    };
    Platform shown[5], hidden[5];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitPlatformList();
        for (int k = 0; k < 5; k++) {
            Add(&shown[k], (int16_t)(11 + k), {(float)k, 0.0f, 0.0f});
            Add(&hidden[k], (int16_t)(21 + k), {(float)k, -500.0f, 0.0f});
        }
        gWorld = c.world;
        gCurrentSlot = 0;
        gSaveSlots[0].allGems = c.allGems;
        gSaveSlots[0].completed = c.completed;
        gFrameCount = 0;
        WayroomScript();
        for (int k = 0; k < 5; k++) {
            bool swap = false;
            for (int s : c.swapped) swap = swap || s == k;
            EXPECT_EQ(shown[k].actor.position.y, swap ? -500.0f : 0.0f) << k;
            EXPECT_EQ(hidden[k].actor.position.y, swap ? 0.0f : -500.0f) << k;
        }
    }
    gSaveSlots[0] = SaveSlot{};
}

TEST_F(BonusRules, ThePiratesArenaKeepsHandAndBallInside) {
    gHand.position = {3000.0f, 40.0f, 4000.0f};
    gBall.position = {-100.0f, 5.0f, 200.0f};
    PiratesBossScript();
    EXPECT_NEAR(gHand.position.x, 720.0f, 0.01f);
    EXPECT_NEAR(gHand.position.z, 960.0f, 0.01f);
    EXPECT_EQ(gHand.position.y, 40.0f);
    EXPECT_EQ(gBall.position.x, -100.0f);  // inside: untouched
}

}  // namespace

namespace {

TEST_F(BonusRules, TheRiverSetsItsLogsAfloatAndHangsEachBlockFromACarrier) {
    Platform log, block, other;
    Add(&log, 1, {10.0f, 0.0f, -300.0f});
    Add(&block, 2, {-40.0f, 5.0f, -900.0f});
    Add(&other, 7, {0.0f, 0.0f, 0.0f});
    log.flags = block.flags = other.flags = kPlatStatic;
    gFrameCount = 0;
    AtlantisBonusRules();
    EXPECT_EQ(log.flags & kPlatStatic, 0u);
    ASSERT_NE(log.push, nullptr);
    EXPECT_EQ(log.push->axes[1], 1);
    EXPECT_FLOAT_EQ(log.push->factor, 10.0f);
    EXPECT_EQ(other.flags & kPlatStatic, kPlatStatic);  // only the river's own platforms
    // The block now hangs from a carrier of its own, tag 3, that runs the river's length.
    Platform* carrier = FindPlatform(3);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(block.parent, carrier);
    EXPECT_EQ(block.tag, 0);
    ASSERT_NE(carrier->path, nullptr);
    ASSERT_EQ(carrier->path->count, 2);
    // Its path stays level with it: it drifts upstream by its velocity, not along the path.
    EXPECT_FLOAT_EQ(carrier->path->points[1]->position.y, carrier->actor.position.y);
    EXPECT_FLOAT_EQ(carrier->path->points[1]->position.x, -40.0f);
    EXPECT_NEAR(carrier->actor.velocity.z, -2.2222f, 0.0001f);
    ASSERT_NE(block.path, nullptr);
    EXPECT_EQ(block.path->count, 2);
    EXPECT_EQ(carrier->flags & kPlatNoModel, kPlatNoModel);
    // Each tick the logs drift downstream and wrap round at the course's end.
    gFrameCount = 1;
    log.actor.position.z = 250.0f;
    AtlantisBonusRules();
    EXPECT_FLOAT_EQ(log.actor.position.z, -4500.0f);
    EXPECT_NEAR(log.actor.velocity.z, 1.1111f, 0.0001f);
    // Standing on the block starts its bob once.
    handCol.platformNow = &block;
    block.path->wait = -100;
    AtlantisBonusRules();
    EXPECT_EQ(block.path->wait, 25);
    handCol.platformNow = nullptr;
}

}  // namespace

namespace {

TEST_F(BonusRules, TheLevelsSmallScriptsDriveTheirObjects) {
    // The pirates' bonus: the first force zone reaches up to the moving water's surface.
    InitWaterList();
    ResetForceZones();
    WaterVolume water{};
    water.id = 159;
    water.surface = 140.0f;
    AddWater(&water);
    ForceZone zone{};
    zone.boxMin = {0.0f, 20.0f, 0.0f};
    AddForceZone(&zone);
    PiratesBonusScript();
    EXPECT_FLOAT_EQ(zone.boxSize.y, 120.0f);
    EXPECT_EQ(gCameraHeight, 200);
    water.surface = 90.0f;
    PiratesBonusScript();
    EXPECT_FLOAT_EQ(zone.boxSize.y, 70.0f);
    InitWaterList();
    ResetForceZones();

    // The first carnival level's gate stands open while the hand is in its box.
    Platform gate;
    Add(&gate, 8, {});
    gLevel = kLevelCarnival1;
    const struct {
        Vec3 hand;
        bool open;
    } spots[] = {{{330.0f, 110.0f, 920.0f}, true}, {{371.0f, 197.0f, 992.0f}, true}, {{373.0f, 110.0f, 920.0f}, false},
                 {{330.0f, 100.0f, 920.0f}, false}};
    for (const auto& s : spots) {
        gHand.position = s.hand;
        UpdateLevelSpecials();
        EXPECT_EQ((gate.flags & kPlatHidden) != 0, s.open) << s.hand.x << " " << s.hand.y;
    }
    gLevel = 0;
}

TEST_F(BonusRules, TheRideBetweenTheBossesSeatsTheHandAndEasesTheCannonBack) {
    Platform cannon, follower;
    Add(&cannon, 4, {0.0f, 0.0f, 60.0f});
    Add(&follower, 5, {5.0f, 0.0f, 0.0f});
    gHand.position = {100.0f, 0.0f, 60.0f};
    BetweenBossesScript();
    EXPECT_NE(handStats.handState, 41);  // too far to sit down
    gHand.position = {20.0f, 0.0f, 60.0f};
    BetweenBossesScript();
    EXPECT_EQ(handStats.handState, 41);
    EXPECT_EQ(gBetweenBossesTicks, 0);
    BetweenBossesScript();
    EXPECT_EQ(gBetweenBossesTicks, 1);
    EXPECT_FLOAT_EQ(cannon.actor.position.z, 60.0f - 160.0f / 4.0f);
    EXPECT_FLOAT_EQ(follower.actor.position.z, cannon.actor.position.z);
    while (gBetweenBossesTicks < 29) BetweenBossesScript();
    const float before = cannon.actor.position.z;
    BetweenBossesScript();  // the first shot: the cannon recoils 17
    const float eased = before > -100.0f ? before - (before + 100.0f) / 4.0f : before;
    EXPECT_FLOAT_EQ(cannon.actor.position.z, eased + 17.0f);
    for (int i = 0; i < 10; i++) BetweenBossesScript();
    // Seated from the thirtieth tick on: the hand keeps the seat's z, 4 behind the cannon.
    EXPECT_FLOAT_EQ(gHand.position.z, cannon.actor.position.z + 4.0f);
}

}  // namespace
