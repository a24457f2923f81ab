// Tests of the walking robot: its stops to fire, the turns of its walk (firing, backing away,
// halting, returning), its size and pace from its body, its feet, and the socket that beats it.
#include "enemies/walkingrobot.h"

#include <gtest/gtest.h>

#include "core/components.h"
#include "core/model.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "world/actorlist.h"
#include "enemies/script_fixture.h"
#include "player/ball.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/platforms.h"

namespace {

struct RobotArena : ScriptLevel {
    NmeRecord* robot = &gNmeArray[0];
    ActBeh beh{};
    ActCol col{};
    Act_Stats stats{};
    AnimRange ranges[16]{};
    AnimState anim{};
    Platform feet[2]{};
    Platform socket{};
    static inline Platform* sExit = nullptr;
    static inline int sCode = 0;

    void SetUp() override {
        ScriptLevel::SetUp();
        ResetActorLists();
        InitProjectiles();
        *robot = NmeRecord{};
        gNmeCount = 1;
        Actor* a = &robot->actor;
        a->type = 38;
        a->lifeState = 1;
        a->beh = &beh;
        a->col = &col;
        a->stats = &stats;
        stats.enemyIndex = 0;
        for (int i = 0; i < 16; i++) ranges[i] = {(int16_t)(i * 10), (int16_t)(i * 10 + 9), 0.5f};
        anim.animCount = 16;
        anim.ranges = ranges;
        anim.current = -1;
        a->anim = &anim;
        a->scale = {kRobotModelScale, kRobotModelScale, kRobotModelScale};
        beh.radius = 200.0f;
        col.sphereCount = 3;
        col.spheres[0].radius = col.spheres[0].targetRadius = 200.0f;  // full size
        for (int i = 0; i < 2; i++) {
            feet[i].tag = kRobotFootTags[i];
            feet[i].halfExtents = {20.0f, 10.0f, 20.0f};
            AddPlatform(&feet[i]);
        }
        socket.tag = kRobotSocketTag;
        AddPlatform(&socket);
        gWalkingRobotBeaten = 0;
        gRobotChargeStopping = 0;
        gHandTransitionsFrozen = 0;
        sExit = nullptr;
        sCode = 0;
        gLevelExitHook = [](Platform* p, int code) {
            sExit = p;
            sCode = code;
        };
        gFrameCount = 200;
    }
    void TearDown() override {
        gLevelExitHook = nullptr;
        gWalkingRobotBeaten = 0;
        gRobotChargeStopping = 0;
        gHandTransitionsFrozen = 0;
        gNmeCount = 0;
        *robot = NmeRecord{};
        gBall.holder = nullptr;
        ScriptLevel::TearDown();
    }
    void Tick() { NmeType38Think(robot); }
    void Walking() {
        robot->index = 1;
        robot->state = 0;
        anim.current = -1;
        PlayAnim(&robot->actor, 15, 1, 0, 0.0f);
    }
};

TEST_F(RobotArena, ItStopsToFireOnceEveryEightHundredTicks) {
    const struct {
        uint32_t tick;
        bool stops;
    } cases[] = {{550, true}, {1350, true}, {2150, true}, {549, false}, {551, false}, {800, false}, {1550, false}};
    for (const auto& c : cases) {
        Walking();
        gFrameCount = c.tick;
        Tick();
        EXPECT_EQ(anim.queueCount == 1 && anim.queued[0] == 10, c.stops) << c.tick;
        EXPECT_EQ(anim.loop == 0, c.stops) << c.tick;
    }
}

TEST_F(RobotArena, ItFiresBacksAwayHaltsAndReturnsToWhereItFired) {
    Walking();
    robot->actor.position = {300.0f, 0.0f, 900.0f};
    // The stop to fire ends: the firing animation, and the place it fired from is kept.
    PlayAnim(&robot->actor, 10, 0, 0, 0.0f);
    anim.finished = 11;
    Tick();
    EXPECT_EQ(anim.current, 11);
    EXPECT_FLOAT_EQ(robot->target.x, 300.0f);
    // The firing ends: it walks backwards at twice its pace.
    anim.finished = 12;
    Tick();
    EXPECT_EQ(robot->state, kRobotBackAwayTicks);
    EXPECT_EQ(anim.current, 15);
    EXPECT_FLOAT_EQ(anim.speed, -1.0f);
    anim.finished = 0;
    for (int i = 1; i < kRobotBackAwayTicks; i++) Tick();
    EXPECT_EQ(robot->state, 1);
    EXPECT_EQ(gRobotChargeStopping, 0);
    Tick();
    EXPECT_EQ(gRobotChargeStopping, 1);
    EXPECT_EQ(robot->state, kRobotHaltTicks);
    // Halting: the halt counts only once a foot has come down and stopped the stride.
    Tick();
    EXPECT_EQ(robot->state, kRobotHaltTicks);
    anim.speed = 0.0f;
    for (int i = 0; i < kRobotHaltTicks - 1; i++) Tick();
    EXPECT_EQ(robot->state, 1);
    Tick();
    EXPECT_EQ(robot->state, -1);
    EXPECT_EQ(gRobotChargeStopping, 0);
    EXPECT_FLOAT_EQ(anim.speed, 0.5f);
    // Back where it fired, it walks its circle again.
    robot->actor.position = {305.0f, 0.0f, 900.0f};
    Tick();
    EXPECT_EQ(robot->state, 0);
}

TEST_F(RobotArena, ItsSizeAndPaceFollowItsBodyAndTheWalkInSlowsItDown) {
    const struct {
        float body;
        uint32_t tick;
        int8_t index;
        float scale, pace, height, stride;
    } cases[] = {
        {200.0f, 200, 1, 0.5f, 3.4f, 250.0f, 0.5f},   // full size, walking its circle
        {10.0f, 200, 1, 0.025f, 0.17f, 12.5f, 0.5f},  // small as it starts
        {200.0f, 50, 0, 0.5f, 6.8f, 250.0f, 1.0f},    // walking in: r = 2
        {200.0f, 100, 0, 0.5f, 0.0f, 250.0f, 0.0f},   // the walk-in is over
        {200.0f, 120, 0, 0.5f, -2.72f, 250.0f, 0.0f}, // and never runs backwards
    };
    for (const auto& c : cases) {
        Walking();
        robot->index = c.index;
        col.spheres[0].radius = c.body;
        gFrameCount = c.tick;
        Tick();
        EXPECT_FLOAT_EQ(robot->actor.scale.y, c.scale) << c.body << " " << c.tick;
        EXPECT_NEAR(beh.runSpeed, c.pace, 1e-4f) << c.body << " " << c.tick;
        EXPECT_FLOAT_EQ(robot->actor.position.y, c.height) << c.body << " " << c.tick;
        EXPECT_FLOAT_EQ(anim.speed, c.stride) << c.body << " " << c.tick;
    }
}

TEST_F(RobotArena, AFootThudsAsItComesDownAndOnlyThen) {
    Walking();
    Platform& foot = feet[0];
    const struct {
        float sphereY;  // the foot sphere's height, the foot goes with it
        bool thud;
    } cases[] = {{30.0f, false}, {9.0f, true}, {10.0f, false}, {10.0f, false}, {30.0f, false}, {10.0f, true}};
    int thuds = 0;
    for (const auto& c : cases) {
        col.spheres[1].centre = {0.0f, c.sphereY, 0.0f};
        robot->actor.position = {0.0f, 0.0f, 0.0f};
        robot->actor.angles.y = 0.0f;
        // A halting robot stops its stride on a landing: that shows the thud.
        gRobotChargeStopping = 1;
        robot->state = 5;
        anim.speed = 0.5f;
        Tick();
        const bool thudded = anim.speed == 0.0f;
        thuds += thudded;
        EXPECT_EQ(thudded, c.thud) << c.sphereY;
        EXPECT_FLOAT_EQ(foot.actor.position.x, 170.0f);
    }
    EXPECT_EQ(thuds, 2);
}

TEST_F(RobotArena, TheBallAtTheSocketBeatsItOnlyWithTheSecondFootDown) {
    const struct {
        float footY;
        bool held;
        float ballDist;
        bool beaten;
    } cases[] = {{15.0f, true, 40.0f, true}, {25.0f, true, 40.0f, false}, {15.0f, false, 40.0f, false}, {15.0f, true, 60.0f, false}};
    for (const auto& c : cases) {
        gWalkingRobotBeaten = 0;
        Walking();
        feet[1].actor.position.y = c.footY;
        col.spheres[2].centre = feet[1].actor.position;
        socket.actor.position = {0.0f, 0.0f, 0.0f};
        gBall.position = {c.ballDist, 0.0f, 0.0f};
        gBall.holder = c.held ? &gHand : nullptr;
        handStats.handState = c.held ? HS_HOLD_BALL : HS_IDLE;
        // The win test reads where the feet and the socket stand before this tick carries them.
        robot->actor.position = {0.0f, 15.0f, 0.0f};
        NmeType38Think(robot);
        EXPECT_EQ(gWalkingRobotBeaten, c.beaten ? 1 : 0) << c.footY << " " << c.held << " " << c.ballDist;
    }
}

TEST_F(RobotArena, BeatenItDrawsTheBallIntoTheSocketAndTheLevelEndsThere) {
    gWalkingRobotBeaten = 1;
    socket.actor.position = {0.0f, 100.0f, 0.0f};
    gBall.position = {0.0f, 80.0f, 0.0f};
    gBall.radius = 8.0f;
    Tick();
    EXPECT_FLOAT_EQ(gBall.position.y, 85.0f);  // drawn in, the hand's states not yet frozen
    EXPECT_EQ(sExit, nullptr);
    for (int i = 0; i < 3; i++) Tick();
    EXPECT_EQ(sExit, &socket);
    EXPECT_EQ(sCode, TR_NEXT_LEVEL);
    EXPECT_EQ(gHandTransitionsFrozen, 10000);
    EXPECT_EQ(handStats.handState, HS_VICTORY);
    sExit = nullptr;
    Tick();  // once
    EXPECT_EQ(sExit, nullptr);
}

}  // namespace

namespace {

// The pause menu reads the beaten flag in every level: a level's load tick clears what the
// robot's fight left, whichever level it is.
TEST_F(RobotArena, TheFightsFlagsNeverOutliveTheirLevel) {
    for (uint8_t level : {(uint8_t)kLevelSpaceBoss1, (uint8_t)kLevelAtlantis1}) {
        gWalkingRobotBeaten = 1;
        gRobotChargeStopping = 1;
        gLevel = level;
        gFrameCount = 0;
        UpdateLevelSpecials();
        EXPECT_EQ(gWalkingRobotBeaten, 0) << (int)level;
        EXPECT_EQ(gRobotChargeStopping, 0) << (int)level;
    }
    gLevel = 0;
}

}  // namespace
