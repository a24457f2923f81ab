// The screens after a level through the real tick and frame: the end of a level with its Gem
// count, the end of a world, and the game over.
#include <cerrno>

#include "core/keyboard.h"
#include "core/pads.h"
#include "platform/plat_keys.h"
#include "frontend/results.h"
#include "frontend/sequences.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"

namespace {

struct ResultScreens : DemoLevelWorld {
    FakeClock clock;
    ResultScreens() { display = true; }
    void SetUp() override {
        DemoLevelWorld::SetUp();
        ASSERT_EQ(LoadFonts(), nullptr);
        // The demo install's save files stay as they are.
        gSaveFaultHook = [](SaveStep, const char*) { return EACCES; };
        memset(gPads, 0, sizeof gPads);
        gActivePad = 0;
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 3;
        gPlayerStats.energy = 3;
        gTransitionFlags = 0;
    }
    void TearDown() override {
        PlatResetKeys();
        gSaveFaultHook = nullptr;
        gGameOverFrame = 0;
        gEndScreenFrame = 0;
        gPaused = 0;
        FreeFonts();
        gPlayerStats = PlayerStats{};
        DemoLevelWorld::TearDown();
    }
    // Atlantis 1 just done in 75 s with some of its Gems.
    void LevelDone(int32_t gems, uint32_t total) {
        gPrevLevel = kLevelAtlantis1;
        gLevel = kLevelAtlantis2;
        gWorld = 1;
        gTransitionFlags = kTransitionCompleted;
        gLevelTime = 75.0f;
        gPlayerStats.gems = gems;
        gGemTotal = total;
        gPlayerStats.score = 500;
        gGameState = GS_END_OF_LEVEL;
        gEndScreenFrame = 0;
    }
};

TEST_F(ResultScreens, TheEndOfALevel) {
    LevelDone(4, 6);
    ASSERT_EQ(RunLockstep(&clock, 80), 80);
    ExpectPresentedGolden("result_end_of_level");
}

// In the software mode the screen is laid over its world's full-screen backdrop.
struct SwResultScreens : ResultScreens {
    SwResultScreens() { renderMode = 1; }
};

TEST_F(SwResultScreens, TheEndOfALevelOverItsBackdrop) {
    LevelDone(4, 6);
    ASSERT_EQ(RunLockstep(&clock, 80), 80);
    ExpectPresentedGolden("sw_result_end_of_level");
}

TEST_F(ResultScreens, TheGemsCountIntoTheScoreAndTheNextLevelFollows) {
    const struct {
        int32_t gems;
        int pressAt;  // 0 never: the screen leaves by itself
    } cases[] = {{0, 0}, {4, 0}, {10, 0}, {10, 100}};
    for (const auto& c : cases) {
        LevelDone(c.gems, 10);
        int32_t scoreAt150 = -1;
        int ticks = 0;
        while (gGameState == GS_END_OF_LEVEL && ticks < 600) {
            PlatSetKey(VK_RETURN, ticks + 1 == c.pressAt);
            ASSERT_EQ(RunLockstep(&clock, 1), 1);
            ticks++;
            if (gEndScreenFrame == 150) scoreAt150 = gPlayerStats.score;
            // Two ticks a Gem from tick 151.
            if (!c.pressAt && gEndScreenFrame == 151 + 2 * (uint32_t)c.gems) {
                EXPECT_EQ(gPlayerStats.score, 500 + 10 * c.gems) << c.gems;
            }
        }
        if (!c.pressAt && c.gems) {
            EXPECT_EQ(scoreAt150, 500) << c.gems;
        }
        // Every Gem counts, also when the screen was left before the count was through.
        EXPECT_EQ(gPlayerStats.score, 500 + 10 * c.gems) << c.gems;
        EXPECT_EQ(gGameState, GS_PLAY) << c.gems;
        EXPECT_EQ(gLevel, kLevelAtlantis2);
        // Left by itself: 60 ticks after the count is done (at once without Gems), and the fade.
        if (!c.pressAt) {
            EXPECT_GT(ticks, (c.gems ? 150 + 2 * c.gems : 0) + 60);
        }
        FreeLevel();
    }
}

TEST_F(ResultScreens, TheEndOfAWorld) {
    gPrevLevel = kLevelAtlantisBoss;
    gPrevWorld = 1;
    gLevel = 0;
    gWorld = 0;
    gTransitionFlags = kTransitionCompleted;
    gGameState = GS_END_OF_WORLD;
    gEndScreenFrame = 0;
    ASSERT_EQ(RunLockstep(&clock, 90), 90);
    ExpectPresentedGolden("result_end_of_world");
    // It leaves by itself at tick 501 for the level the transition chose.
    ASSERT_EQ(RunLockstep(&clock, 460), 460);
    EXPECT_EQ(gGameState, GS_PLAY);
    EXPECT_EQ(gLevel, 0);
}

TEST_F(ResultScreens, AWorldWithoutANameStillEnds) {
    gPrevWorld = 9;
    gLevel = 0;
    gGameState = GS_END_OF_WORLD;
    gEndScreenFrame = 0;
    ASSERT_EQ(RunLockstep(&clock, 10), 10);
    PlatSetKey(VK_RETURN, true);
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    PlatSetKey(VK_RETURN, false);
    ASSERT_EQ(RunLockstep(&clock, 40), 40);
    EXPECT_EQ(gGameState, GS_PLAY);
}

TEST_F(ResultScreens, TheGameOverInALevel) {
    stnewlevel(kLevelAssaultCourse);
    ASSERT_EQ(RunLockstep(&clock, 25), 25);
    gPlayerStats.lives = -1;
    gGameOverFrame = 1;
    ASSERT_EQ(RunLockstep(&clock, 40), 40);
    ExpectPresentedGolden("result_game_over");
    ASSERT_EQ(RunLockstep(&clock, 80), 80);
    EXPECT_EQ(gGameOverFrame, 0u);
    EXPECT_EQ(gGameState, GS_MENU);
}

TEST_F(ResultScreens, TheErrorScreen) {
    stnewlevel(kLevelAssaultCourse);
    snprintf(gErrorText, sizeof gErrorText, "LEVEL UNPLAYABLE - %s MISSING", "BOX.NDO");
    gGameState = GS_ERROR;
    gErrorFrames = 0;
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    ExpectPresentedGolden("result_error");
    PlatSetKey(VK_RETURN, true);
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    PlatSetKey(VK_RETURN, false);
    ASSERT_EQ(RunLockstep(&clock, 40), 40);
    EXPECT_EQ(gGameState, GS_MENU);
}

TEST_F(ResultScreens, TheCongratulationsAfterTheOutro) {
    stnewlevel(kLevelOutro);
    ASSERT_EQ(gGameState, GS_PLAY_SKIPPABLE) << gErrorText;
    CurrentSlot()->completed = 1u << 4 | 1u << 9;  // four bonus levels missed
    // The end picture fades in over the scene, then the words come.
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    gEndPicture = 1;
    ASSERT_EQ(RunLockstep(&clock, 9), 9);
    EXPECT_EQ(gEndingDone, 1);
    ASSERT_EQ(RunLockstep(&clock, 70), 70);
    ExpectPresentedGolden("result_game_complete");
    // It leaves by itself at tick 200 for the fly-through.
    ASSERT_EQ(RunLockstep(&clock, 170), 170);
    EXPECT_EQ(gLevel, kLevelFlyThrough2);
    EXPECT_EQ(gEndingDone, 0);
    CurrentSlot()->completed = 0;
}

}  // namespace
