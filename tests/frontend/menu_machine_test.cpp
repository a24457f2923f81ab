// The page machine's edges and the foreground objects' limits, on bare records.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/fgobjs.h"
#include "frontend/menu.h"
#include "frontend/states.h"
#include "support/log_capture.h"

namespace {

// The fixture owns the actor records and the global list only borrows pointers to them. The vector
// gets its full size once and never grows, so those pointers hold for the whole test.
struct MenuMachine : ::testing::Test {
    LogCapture log;
    std::vector<Actor> actors = std::vector<Actor>(kMaxFGObjs);
    void SetUp() override { ResetMenus(); }
    void TearDown() override {
        // The pointers go before ResetMenus runs and before the vector dies with the fixture, so
        // no later test finds a stale record in the list.
        for (Actor*& a : gFGObjs) a = nullptr;
        gFGObjCount = 0;
        ResetMenus();
    }
    // Puts n bare records in the list without loading a model; n may be at most kMaxFGObjs, the
    // size of the vector.
    void Fill(int n) {
        for (int i = 0; i < n; i++) {
            actors[i] = Actor{};
            actors[i].scale = {1, 1, 1};
            gFGObjs[i] = &actors[i];
        }
        gFGObjCount = n;
    }
};

TEST_F(MenuMachine, APageEndingWithNowhereToGoOpensTheTitle) {
    struct Case {
        int32_t next;
        int32_t page;
        bool logged;
    } cases[] = {{kPageSlots, kPageSlots, false}, {kNoPage, kPageTitle, true}, {-3, kPageTitle, true}};
    for (const Case& c : cases) {
        log.Clear();
        gMenuPage = kPageCredits;
        gMenuNextPage = c.next;
        // Starting from the last phase makes this one step run off the end: the phase wraps to 0
        // and the waiting page is taken up and cleared.
        uint32_t phase = kMenuPhases - 1;
        EXPECT_EQ(MenuNextPhase(&phase), 0u);
        EXPECT_EQ(gMenuPage, c.page) << c.next;
        EXPECT_EQ(gMenuNextPage, kNoPage);
        EXPECT_EQ(log.Contains("ended with no page to go to"), c.logged) << c.next;
    }
}

TEST_F(MenuMachine, AFullListRefusesOneMoreObject) {
    Fill(kMaxFGObjs);
    EXPECT_EQ(MenuAddFGObj("newwave.ndo", 0, 0, 400, 0, 0, 0, 1, 1, 1, 255), nullptr);
    EXPECT_EQ(gFGObjCount, kMaxFGObjs);
    EXPECT_TRUE(log.Contains("refused: all 32 in use"));
}

TEST_F(MenuMachine, TheMotionsMoveAtMostFourObjects) {
    Fill(6);
    // Each object rests at its own height, 0 to 50, so one that settled at another's height would
    // show.
    for (int i = 0; i < 6; i++) actors[i].position = {0.0f, 10.0f * i, 400.0f};
    MenuFGEnter(6);
    EXPECT_TRUE(log.Contains("only the first 4 move"));
    for (int t = 0; t < 200; t++) MenuFGEnterStep(6);
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(actors[i].position.y, 10.0f * i) << "back at rest " << i;
    EXPECT_EQ(gMenuInputOn, 1) << "the fourth has settled";
}

TEST_F(MenuMachine, ThreeObjectsDropEightTicksApartAndSettleOnTheirThirdLanding) {
    Fill(3);
    MenuFGEnter(3);
    std::vector<int> firstMove(3, -1), settled(3, -1);
    int inputFrom = -1;
    for (int t = 0; t < 200; t++) {
        // Copied before the step, so a difference afterwards dates the first movement to exactly
        // this tick.
        float before[3] = {gFGSlide[0], gFGSlide[1], gFGSlide[2]};
        MenuFGEnterStep(3);
        for (int i = 0; i < 3; i++) {
            if (firstMove[i] < 0 && gFGSlide[i] != before[i]) firstMove[i] = t;
            if (settled[i] < 0 && gFGSlideStage[i] == 4) settled[i] = t;
        }
        if (inputFrom < 0 && gMenuInputOn) inputFrom = t;
    }
    EXPECT_EQ(firstMove[1] - firstMove[0], 8);
    EXPECT_EQ(firstMove[2] - firstMove[1], 8);
    for (int i = 0; i < 3; i++) EXPECT_GT(settled[i], 0) << i;
    // Input opens between two events of the last object: after its first movement, yet before it
    // reaches stage 4.
    EXPECT_GT(inputFrom, firstMove[2]) << "input once the last object has landed twice";
    EXPECT_LT(inputFrom, settled[2]);
    EXPECT_EQ(gFGSlide[2], 0.0f);
}

TEST_F(MenuMachine, AnExitLeavesTheObjectsAtFiveHundred) {
    Fill(2);
    MenuFGEnter(2);
    // Lets the entrance finish, so the exit starts from rest with input on.
    for (int t = 0; t < 200; t++) MenuFGEnterStep(2);
    MenuFGLeave(2);
    for (int t = 0; t < 200; t++) MenuFGLeaveStep(2);
    for (int i = 0; i < 2; i++) {
        EXPECT_GE(gFGSlide[i], 500.0f);
        // The upper bound leaves room for the last step's overshoot, but fails if the slide keeps
        // running through the 200 ticks.
        EXPECT_LT(gFGSlide[i], 560.0f) << "it stops once past";
    }
    EXPECT_EQ(actors[0].alpha, 0) << "every object fades with object 0";
    EXPECT_EQ(gMenuInputOn, 0);
}

}  // namespace
