// A new player's first steps through the real tick and frame, driven only by the keys: from the
// title through the name and the castle's story into the hub, through the cave to the next part,
// into Atlantis and back, and out through the title's quit, with a picture at each stop.
#include "frontend/menu_fixture.h"
#include "frontend/states.h"
#include "player/ball.h"
#include "player/hand.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"

namespace {

bool BallInHand() { return HandHoldingBall() || gBall.holder == &gHand; }

struct PlayThrough : Menus {
    void SetUp() override {
        Menus::SetUp();
        ASSERT_EQ(LoadFonts(), nullptr);
    }
    void TearDown() override {
        FreeFonts();
        gBallAway = 0;
        Menus::TearDown();
    }
    // Runs until the level is loaded, in play and faded in (or the ticks run out).
    void RunIntoLevel(uint8_t level, int ticks = 600) {
        int i = 0;
        while (i++ < ticks && !(gLevel == level && IsInGame() && gGameState != GS_NEXT_LEVEL &&
                                gGameState != GS_ENTER_WORLD && gFadeLevel == 0))
            Run(1);
        ASSERT_EQ(gLevel, level) << "state " << int(gGameState) << " " << gErrorText;
        ASSERT_EQ(gFadeLevel, 0) << "level " << int(level) << " never faded in";
    }
    // Holds a key down until a door asks for the next level, for at most the given ticks.
    void WalkThroughDoor(int vk, int ticks = 400) {
        const uint8_t from = gLevel;
        PlatSetKey(vk, true);
        for (int i = 0; i < ticks && !(gTransitionFlags & kTransitionPending); i++) Run(1);
        PlatSetKey(vk, false);
        ASSERT_TRUE(gTransitionFlags & kTransitionPending)
            << "no door reached in level " << int(from) << " hand at " << gHand.position.x << ","
            << gHand.position.y << "," << gHand.position.z;
    }
};

TEST_F(PlayThrough, FromTheTitleIntoAtlantisAndBackThenQuit) {
    RunUntilPage(kPageTitle);
    ExpectPresentedGolden("play_title");

    Press(VK_SPACE);  // START
    RunUntilPage(kPageSlots);
    Press(VK_DOWN);  // NEW GAME
    Press(VK_SPACE);
    Run(2);
    ASSERT_TRUE(IsSlotEmpty(gCurrentSlot));
    Press(VK_SPACE);
    RunUntilPage(kPageName);
    for (int vk : {'B', 'R', 'K'}) Press(vk);
    Run(10);
    ExpectPresentedGolden("play_name");
    Press(VK_RETURN);
    RunUntilPage(kPageDifficulty);
    Press(VK_SPACE);  // NORMAL

    // The castle's story, until a button skips it.
    RunIntoLevel(kLevelIntro);
    EXPECT_EQ(gGameState, GS_PLAY_SKIPPABLE);
    Run(100);
    ExpectPresentedGolden("play_intro");
    Press(VK_SPACE);

    // The first part of the hub; the walk to its cave door passes the row of gems.
    RunIntoLevel(kLevelHub1);
    EXPECT_EQ(gGameState, GS_PLAY);
    EXPECT_EQ(gGemTotal, 5u);
    Run(20);
    ExpectPresentedGolden("play_hub1");
    // The ball drops from above into the hand at its start.
    for (int i = 0; i < 60 && !BallInHand(); i++) Run(1);
    ASSERT_TRUE(BallInHand()) << "the ball was not taken";
    WalkThroughDoor(VK_UP);
    EXPECT_EQ(gPendingTransition, TR_ENTER_CAVE);
    EXPECT_EQ(gPlayerStats.gems, 3) << "the gems in the hand's way";

    // The cave carries the ball to the next part's pillar; its door then leads there.
    RunIntoLevel(kLevelCave);
    SaveSlot* slot = CurrentSlot();
    for (int i = 0; i < 800 && slot->hubLevel == 0; i++) Run(1);
    ASSERT_EQ(slot->hubLevel, 1) << "the ball never reached the pillar";
    Run(10);
    ExpectPresentedGolden("play_cave");
    WalkThroughDoor(VK_UP);
    EXPECT_EQ(gPendingTransition, TR_RETURN_TO_HUB);

    RunIntoLevel(kLevelHub2);
    Run(20);
    ExpectPresentedGolden("play_hub2");
    WalkThroughDoor(VK_UP);
    EXPECT_EQ(gPendingTransition, TR_ENTER_WORLD_1);

    // The wayroom of Atlantis, and its way into the world's first level.
    RunIntoLevel(kLevelWayroom);
    EXPECT_EQ(gWorld, 1);
    WalkThroughDoor(VK_UP);
    EXPECT_EQ(gPendingTransition, TR_WORLD_LEVEL_1);

    RunIntoLevel(kLevelAtlantis1);
    EXPECT_EQ(gGemTotal, 10u);
    Run(20);
    ExpectPresentedGolden("play_atlantis1");
    PlatSetKey(VK_UP, true);
    for (int i = 0; i < 200 && gPlayerStats.gems == 0; i++) Run(1);
    EXPECT_GE(gPlayerStats.gems, 1) << "a gem collected";
    ExpectPresentedGolden("play_atlantis1_gem");
    PlatSetKey(VK_UP, false);
    WalkThroughDoor(VK_UP);
    EXPECT_EQ(gPendingTransition, TR_RETURN_TO_HUB);

    // Back in the hub part the cave opened, with Atlantis's first level counted as done.
    RunIntoLevel(kLevelHub2);
    EXPECT_TRUE(slot->completed & (1u << gLevelTable[kLevelAtlantis1].progress));
    Run(20);
    ExpectPresentedGolden("play_hub2_back");

    // The pause menu's quit, its question answered YES, and the title's own quit.
    Press(VK_ESCAPE);
    Run(20);
    Press(VK_DOWN);
    Press(VK_SPACE);
    Press(VK_SPACE);
    for (int i = 0; i < 200 && gGameState != GS_MENU; i++) Run(1);
    ASSERT_EQ(gGameState, GS_MENU);
    RunUntilPage(kPageTitle, 400);
    ExpectPresentedGolden("play_title_again");
    Press(VK_ESCAPE);
    PlatSetKey(VK_LEFT, true);
    Run(2);
    PlatSetKey(VK_LEFT, false);
    Press(VK_SPACE);
    EXPECT_EQ(gQuit, 1);
}

}  // namespace
