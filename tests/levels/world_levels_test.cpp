// The demo's world levels (the generated ones, and the fear and space bonus levels) through the
// real level start and tick: each holds its stated Gems and its creatures, and the hand bringing
// the ball to its exit ends the level toward the state and level the game flow gives that exit.
#include <vector>

#include "core/gamestate.h"
#include "core/progress.h"
#include "core/snapshot.h"
#include "core/transitions.h"
#include "enemies/enemies.h"
#include "frontend/states.h"
#include "level/gems.h"
#include "level/restart.h"
#include "levels/demo_world.h"
#include "player/ball.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "world/platforms.h"

namespace {

struct WorldLevelCase {
    uint8_t level;
    uint32_t gems;               // the level's Gem total
    int exitCode;                // 0: the level has no exit
    int8_t nextState;            // where the exit leads
    uint8_t nextLevel;
    std::vector<int32_t> types;  // its creatures
};

const WorldLevelCase kCases[] = {
    {kLevelAtlantis2, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelAtlantis3, {26, 54}},
    {kLevelAtlantis3, 25, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelAtlantisBoss, {26, 15}},
    {kLevelCarnival1, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelCarnival2, {19, 53}},
    {kLevelCarnival2, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelCarnival3, {}},
    {kLevelCarnival3, 25, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelCarnivalBoss, {33, 19}},
    {kLevelPirates1, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelPirates2, {8, 53}},
    {kLevelPirates2, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelPirates3, {8, 15}},
    {kLevelPirates3, 25, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelPiratesBoss, {53}},
    {kLevelPrehist1, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelPrehist2, {25, 50}},
    {kLevelPrehist2, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelPrehist3, {50}},
    {kLevelPrehist3, 25, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelPrehistBoss, {25, 54}},
    {kLevelFear1, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelFear2, {9, 18}},
    {kLevelFear2, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelFear3, {18, 53}},
    {kLevelFear3, 25, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelFearBoss, {9, 18}},
    {kLevelFearBonus, 15, TR_RETURN_TO_HUB, GS_NEXT_LEVEL, kLevelHub1, {}},
    {kLevelSpace1, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelSpace2, {45, 54}},
    {kLevelSpace2, 20, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelSpace3, {45}},
    {kLevelSpace3, 25, TR_LEVEL_DONE, GS_END_OF_LEVEL, kLevelSpaceBoss1, {50, 45}},
    {kLevelSpaceBonus, 15, TR_RETURN_TO_HUB, GS_NEXT_LEVEL, kLevelHub1, {}},
    {kLevelPresent, 0, 0, GS_PLAY, kLevelPresent, {}},
};

struct WorldLevels : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    void TearDown() override {
        gTransitionFlags = 0;
        gPendingTransition = 0;
        DemoLevelWorld::TearDown();
    }
    void Tick() {
        gPlayerStats.blinkTicks = 20;  // the creatures' shots and blasts never end the run
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
};

// The hand (and the ball, which the player steers in the fear bonus level) goes to every gem the
// level placed, one after another, and picks it up.
template <typename Run>
void CollectEveryGem(Run* run) {
    std::vector<Gem*> gems;
    for (GemGroup* g = gGemGroupList.head.next; g && g != &gGemGroupList.head; g = g->next)
        for (Gem* e = g->members.next; e && e != reinterpret_cast<Gem*>(&g->members); e = e->next)
            if (e->kind != kGemLife) gems.push_back(e);
    for (Gem* e : gems) {
        for (int i = 0; i < 3 && e->state != kGemAbsent; i++) {
            gHand.position = {e->sprite.position[0], e->sprite.position[1], e->sprite.position[2]};
            gHand.velocity = {0.0f, 0.0f, 0.0f};
            gBall.position = gHand.position;
            gBall.velocity = gHand.velocity;
            run->Tick();
        }
    }
}

Platform* ExitPost() {
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p))
        if (p->exitCode != 0) return p;
    return nullptr;
}

TEST_F(WorldLevels, EachHoldsItsGemsAndCreaturesAndItsExitLeadsOnByTheGameFlow) {
    for (const WorldLevelCase& c : kCases) {
        SCOPED_TRACE(gLevelTable[c.level].name);
        gGameState = 0;
        gTransitionFlags = 0;
        gGemTotal = 0;
        log.Clear();
        stnewlevel(c.level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        EXPECT_EQ(gGemTotal, c.gems);
        ASSERT_EQ(gNmeCount, (int32_t)c.types.size());
        for (size_t i = 0; i < c.types.size(); i++) {
            EXPECT_EQ(gNmeArray[i].actor.type, c.types[i]) << i;
            EXPECT_NE(gNmeArray[i].actor.model, nullptr) << c.types[i];
        }
        // A level that opens with the hand jumping out of its restart post waits that out.
        for (int i = 0; i < 40 || (RestartCountdown() != 0 && i < 200); i++) Tick();
        // Every creature found the parts its type binds, and the level file read cleanly.
        for (const char* fault : {"has no part", "no load code", "WARNING!!", "no transition"})
            EXPECT_FALSE(log.Contains(fault)) << fault << " in\n" << log.Text();
        // The hand and the ball stand on the floor by the start.
        EXPECT_GT(gBall.position.y, 0.0f);
        EXPECT_GT(gHand.position.y, 0.0f);
        // Every gem placed can be picked up; with those the creatures carry, they make the total.
        int32_t carried = 0;
        for (int32_t t : c.types) carried += t == 15;
        CollectEveryGem(this);
        EXPECT_EQ(gPlayerStats.gems, (int32_t)c.gems - carried);
        Platform* exit = ExitPost();
        if (c.exitCode == 0) {
            EXPECT_EQ(exit, nullptr);
            FreeLevel();
            continue;
        }
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ((int)exit->exitCode, c.exitCode);
        // The hand walks up to the post holding the ball.
        const Vec3 at = exit->actor.position;
        for (int i = 0; i < 100 && !(gTransitionFlags & kTransitionPending) && !gHandTransitionsFrozen && !gExitDelay; i++) {
            gBall.holder = &gHand;
            SetHandState(HS_HOLD_BALL);
            gHand.position = {at.x, at.y + 10.0f, at.z - 8.0f};
            gHand.velocity = {0.0f, 0.0f, 0.0f};
            gBall.position = {at.x, at.y + 12.0f, at.z - 4.0f};
            Tick();
        }
        bool left = false;
        for (int i = 0; i < 800 && !left; i++) {
            Tick();
            left = gGameState != GS_PLAY;
        }
        ASSERT_TRUE(left) << "pending " << (int)gPendingTransition;
        EXPECT_EQ(gPendingTransition, c.exitCode);
        EXPECT_EQ(gGameState, c.nextState);
        EXPECT_EQ(gLevel, c.nextLevel);
        // The frame published as the level was left draws no ball from its freed banks.
        EXPECT_EQ(gStageSnapshot.scene.ballBitMesh, nullptr);
        EXPECT_EQ(gStageSnapshot.scene.ballMesh, nullptr);
        gPaused = 0;
    }
}

}  // namespace
