// The title and its menus through the real tick on the demo install, driven by the keys the
// pad is bound to: from the title to the first level, the quit, the cursor.
#include "frontend/menu_fixture.h"

namespace {

TEST_F(Menus, ANewPlayerGoesFromTheTitleToTheFirstLevel) {
    RunUntilPage(kPageTitle);
    EXPECT_EQ(gFieldsPerFrame, 2);
    EXPECT_EQ(gFGObjCount, 5) << "four waves and the hand";
    EXPECT_EQ(Title().current, 1) << "START";
    EXPECT_TRUE(log.Contains("Stop Drawing Requested from 'domenu'"));

    Press(VK_SPACE);  // START
    RunUntilPage(kPageSlots);
    Press(VK_DOWN);
    EXPECT_EQ(gMenuPages[kPageSlots].current, 2) << "NEW GAME";
    Press(VK_SPACE);  // the cursor goes to the first empty slot
    Run(2);
    EXPECT_EQ(gMenuPages[kPageSlots].current, 0);
    ASSERT_TRUE(IsSlotEmpty(gCurrentSlot));
    const int16_t slot = gCurrentSlot;
    Press(VK_SPACE);  // an empty slot: no question
    RunUntilPage(kPageName);

    for (int vk : {'A', 'B', 'C', 'D'}) Press(vk);
    EXPECT_STREQ(gNameEntry, "ABC") << "a fourth letter is not taken";
    Press(VK_BACK);
    EXPECT_STREQ(gNameEntry, "AB");
    Press(VK_RETURN);
    RunUntilPage(kPageDifficulty);
    EXPECT_EQ(gMenuPages[kPageDifficulty].current, 1) << "NORMAL";
    Press(VK_SPACE);
    for (int i = 0; i < 100 && gGameState == GS_MENU; i++) Run(1);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    EXPECT_EQ(gLevel, kLevelAssaultCourse);
    EXPECT_EQ(gCurrentSlot, slot);
    EXPECT_EQ(memcmp(gSaveSlots[slot].initials, "AB ", 3), 0) << "a short name is kept padded";
    EXPECT_EQ(gSaveSlots[slot].difficulty, kNormal);
    EXPECT_EQ(gFGObjCount, 0);
    Run(5);
    EXPECT_EQ(gGameState, GS_PLAY);
}

TEST_F(Menus, EscapeAsksOnceAndQuitsTheSecondTime) {
    RunUntilPage(kPageTitle);
    Press(VK_ESCAPE);
    EXPECT_EQ(gQuitConfirm, 2u) << "NO highlighted";
    EXPECT_EQ(gQuit, 0);
    Run(10);
    EXPECT_GT(gQuitTextAlpha, 0u);
    // A on NO closes the question and does not also choose START.
    Press(VK_SPACE);
    Run(3);
    EXPECT_EQ(gQuitConfirm, 0u);
    EXPECT_EQ(gMenuPage, kPageTitle);
    EXPECT_EQ(gMenuPhase, 3u);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(Menus, StickLeftThenAQuits) {
    RunUntilPage(kPageTitle);
    Press(VK_ESCAPE);
    PlatSetKey(VK_LEFT, true);
    Run(2);
    PlatSetKey(VK_LEFT, false);
    EXPECT_EQ(gQuitConfirm, 1u) << "YES highlighted";
    Press(VK_SPACE);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(Menus, TheHeldStickMovesOnceThenEverySeventhTick) {
    RunUntilPage(kPageTitle);
    PlatSetKey(VK_DOWN, true);
    std::vector<int32_t> items;
    for (int i = 0; i < 16; i++) {
        Run(1);
        items.push_back(Title().current);
    }
    PlatSetKey(VK_DOWN, false);
    // Read by the menu one tick after the key: START, then 2 at once, 3 seven ticks on, 4 seven more.
    const std::vector<int32_t> want = {1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 4};
    EXPECT_EQ(items, want);
}

TEST_F(Menus, TheLevelSelectItemIsHiddenWithoutItsCheat) {
    struct Case {
        uint32_t cheats;
        int32_t after;
    } cases[] = {{0, 1}, {1u << 23, 0}};
    for (const Case& c : cases) {
        RunUntilPage(kPageTitle);
        Run(8);  // the stick's repeat from the case before has run out
        gCheatMask = c.cheats;
        Press(VK_UP);
        Run(1);
        EXPECT_EQ(Title().current, c.after) << c.cheats;
        gCheatMask = 0;
        Title().current = 1;
    }
}

TEST_F(Menus, TheTimeTrialItemIsTheTitlesOwn) {
    RunUntilPage(kPageTitle);
    Title().current = 4;
    Press(VK_SPACE);
    Run(20);
    EXPECT_EQ(gMenuPage, kPageTitle);
    EXPECT_EQ(gMenuPhase, 3u);
    EXPECT_EQ(gMenuNextPage, kNoPage);
}

}  // namespace
