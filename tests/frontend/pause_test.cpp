// Tests of the pause menu and the volume easing: the settled levels, the layouts by item count,
// when the checkpoint item is offered, the checkpoint choice, and QUIT needing two presses.
#include "level/restart.h"
#include "frontend/pause.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/pads.h"
#include "core/progress.h"
#include "enemies/levelscripts.h"
#include "frontend/cheats.h"
#include "frontend/debris.h"
#include "frontend/hud.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "platform/plat_path.h"
#include "player/hand.h"
#include "player/ball.h"
#include "player/playerblock.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "support/temp_dir.h"
#include "world/platforms.h"

namespace {

TEST(VolumeEasing, SettlesWhereTheTruncatedStepStops) {
    const struct {
        int32_t slider;
        int16_t from;
        int16_t settled;
        int ticks;  // to settle; 0 not checked
    } cases[] = {
        {160, 0, 32758, 83},
        {110, 0, 22518, 0},
        {0, 32767, 0, 0},  // falling does reach its target
        {80, 32767, 16383, 0},
    };
    gPaused = 0;
    gTransitionFlags = 0;
    for (const auto& c : cases) {
        gMusicVolume = gEffectsVolume = c.slider;
        gMusicLevel = gSfxLevel = c.from;
        int ticks = 0;
        int16_t last = -1;
        while (gMusicLevel != last && ticks < 1000) {
            last = gMusicLevel;
            EaseVolumeLevels();
            if (gMusicLevel != last) ticks++;
        }
        EXPECT_EQ(gMusicLevel, c.settled) << c.slider;
        EXPECT_EQ(gSfxLevel, c.settled) << c.slider;
        if (c.ticks) {
            EXPECT_EQ(ticks, c.ticks);
        }
    }
    gMusicVolume = gEffectsVolume = 160;
    gMusicLevel = gSfxLevel = 32767;
}

TEST(VolumeEasing, PausedTheEffectsDieAwayAndTheMusicOnlyWhenNothingHoldsIt) {
    const struct {
        uint8_t tip;
        uint32_t gameOver;
        int16_t timeOut;
        bool musicKept;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, 7, 0, true}, {0, 0, 30, true}};
    for (const auto& c : cases) {
        gPaused = 1;
        gTipOpen = c.tip;
        gGameOverFrame = c.gameOver;
        gLevelTimeOut = c.timeOut;
        gMusicLevel = gSfxLevel = 32767;
        int ticks = 0;
        while (gSfxLevel > 0 && ticks < 200) {
            EaseVolumeLevels();
            ticks++;
        }
        EXPECT_EQ(ticks, 83);
        EXPECT_EQ(gMusicLevel, c.musicKept ? 32767 : 0);
    }
    gPaused = 0;
    gTipOpen = 0;
    gGameOverFrame = 0;
    gLevelTimeOut = 0;
    gMusicLevel = gSfxLevel = 32767;
}

struct PauseMenu : testing::Test {
    TempDir dir;  // a quit saves the high scores
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    Platform points[3]{};
    Plat_Rest rest[3]{};  // reached posts: none armed

    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        InitScreenBitmapList();
        InitScreenDebris();
        InitPlatformList();
        mkdir((dir / "data").c_str(), 0755);
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.path.c_str());
        PlatFlushPathCache();
        ResetSaveTables();
        gCurrentSlot = 0;
        gSaveSlots[0].difficulty = kNormal;
        gGameState = GS_PLAY;
        gLevel = kLevelAtlantis1;
        gTransitionFlags = 0;
        gFadeLevel = gFadeTarget = 0;
        gPaused = 0;
        gCheatMask = 0;
        gCameoRunning = 0;
        gHandInvulnerable = 0;
        gBall = Actor{};
        gBall.holder = &gHand;  // the hand holds the ball
        gBallAway = 1;
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 3;
        memset(gPads, 0, sizeof gPads);
        gActivePad = 0;
        gKeyEnterPressed = gKeyEscapePressed = 0;
        gPauseStep = 0;
        gPauseMenuOpen = 0;
        gPlayerBlock.gRestartPlatform = nullptr;
    }
    void TearDown() override {
        gPauseMenuOpen = 0;
        gPauseStep = 0;
        gPaused = 0;
        gTransitionFlags = 0;
        gFadeLevel = gFadeTarget = 0;
        gBall = Actor{};
        gBallAway = 0;
        gPlayerBlock.gRestartPlatform = nullptr;
        InitPlatformList();
        InitScreenBitmapList();
        InitScreenDebris();
        InitTextList();
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        gGameState = GS_MENU;
    }
    // Restart points: the first `current` is the active one.
    void ListPoints(int n, int current) {
        for (int i = 0; i < n; i++) {
            points[i].restart = &rest[i];
            AddPlatform(&points[i]);
        }
        gPlayerBlock.gRestartPlatform = &points[current];
    }
    void Tick() {
        ExpireTexts();
        UpdatePauseMenu();
        for (int b = 0; b < kPadButtons; b++) gPads[0].pressed[b] = 0;
        gKeyEnterPressed = 0;
    }
    void Open(int ticks = 20) {
        gPauseMenuOpen = 1;
        for (int i = 0; i < ticks; i++) Tick();
    }
    void PressA() {
        gPads[0].pressed[kButA] = 1;
        Tick();
    }
    void Stick(int x, int y) {
        gPads[0].stickX = (int16_t)x;
        gPads[0].stickY = (int16_t)y;
        Tick();
        gPads[0].stickX = gPads[0].stickY = 0;
        Tick();
    }
    // This tick's menu texts (not the button pictures), in sorted order.
    std::vector<std::string> Printed() const {
        std::vector<std::string> out;
        for (TextItem* t = gTextList.head.next; t && t != &gTextList.head; t = t->next)
            // Button pictures, and the one-key labels printed beside them, are not menu lines.
            if (t->text[0] && (uint8_t)t->text[0] < 0xA0 && t->text[1]) out.push_back(t->text);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(PauseMenu, LayoutsByItemCount) {
    const struct {
        uint8_t level;
        uint8_t difficulty;
        bool restartPoint;
        std::vector<std::string> items;
        int top;
    } cases[] = {
        {kLevelAtlantis1, kNormal, true, {"PAUSE", "CONTINUE", "CHECKPOINT", "QUIT GAME"}, 80},
        {kLevelAtlantisBoss, kNormal, true, {"PAUSE", "CONTINUE", "QUIT GAME"}, 90},
        {kLevelAtlantisBonus, kNormal, true, {"PAUSE", "CONTINUE", "QUIT GAME"}, 90},
        {kLevelCave, kNormal, true, {"PAUSE", "CONTINUE", "QUIT GAME"}, 90},
        // Without a restart point the checkpoint has nowhere to go.
        {kLevelAtlantis1, kNormal, false, {"PAUSE", "CONTINUE", "QUIT GAME"}, 90},
        {kLevelAtlantisBoss, kTimeTrial, false, {"PAUSE", "CONTINUE", "RESTART", "QUIT GAME"}, 80},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        gLevel = c.level;
        gSaveSlots[0].difficulty = c.difficulty;
        if (c.restartPoint) ListPoints(1, 0);
        Open(1);
        Tick();
        std::vector<std::string> printed = Printed();
        EXPECT_EQ(printed, Sorted(c.items)) << (int)c.level;
        EXPECT_EQ(gPauseTop, c.top);
        EXPECT_EQ(PauseItemLine(0), c.top + 30);
        EXPECT_EQ(PauseItemLine((int)c.items.size() - 2), c.items.size() == 4 ? 150 : 140);
    }
}

TEST_F(PauseMenu, TheHandInTheAirWithoutTheBallGetsNoCheckpoint) {
    ListPoints(1, 0);
    gBall.holder = nullptr;
    Open(2);
    EXPECT_EQ(gPauseItemCount, 2);
}

TEST_F(PauseMenu, TheCheckpointLineStepsThroughThePoints) {
    ListPoints(3, 1);
    Open();
    Stick(0, -79);  // down to the checkpoint line
    ASSERT_EQ(gPauseCursor, 1);
    Tick();
    const std::vector<std::string> printed = Printed();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "CHECKPOINT 2/3"), printed.end());
    const std::vector<int> expected = {2, 0, 1, 2};
    for (int want : expected) {
        gPads[0].stickX = 79;
        for (int i = 0; i < 5; i++) Tick();
        EXPECT_EQ(gCheckpointIndex, want);
        EXPECT_EQ(gCheckpointChoice, &points[want]);
    }
    gPads[0].stickX = 0;
    PressA();
    EXPECT_EQ(gPlayerBlock.gRestartPlatform, &points[2]);
    EXPECT_GE(gPauseStep, 1000);
}

TEST_F(PauseMenu, QuitNeedsTwoPressesAndNoWithdrawsTheQuestion) {
    Open();
    EXPECT_EQ(gPauseItemCount, 2);
    Stick(0, -79);
    ASSERT_EQ(gPauseItems[gPauseCursor], PI_QUIT);
    PressA();
    EXPECT_EQ(gPauseConfirm, 1);
    ASSERT_NE(gPauseYesSign, nullptr);
    ASSERT_NE(gPauseNoSign, nullptr);
    Tick();
    EXPECT_EQ(gPauseYesSign->bitmap.x, 220.0f);
    EXPECT_EQ(gPauseNoSign->bitmap.x, 400.0f);
    EXPECT_NEAR(gPauseYesSign->bitmap.y, PauseItemLine(1), 6.0f);
    // Right turns it to NO, and A on NO keeps the menu.
    Stick(79, 0);
    EXPECT_EQ(gPauseConfirm, 2);
    PressA();
    EXPECT_EQ(gPauseConfirm, 0);
    EXPECT_TRUE(gPauseMenuOpen);
    EXPECT_FALSE(gTransitionFlags & kTransitionPending);
    for (int i = 0; i < 3; i++) Tick();
    EXPECT_EQ(gPauseYesSign, nullptr);  // their short life ran out
    // Asked again and answered YES: the game leaves for the menu at once.
    PressA();
    EXPECT_EQ(gPauseConfirm, 1);
    PressA();
    EXPECT_FALSE(gPauseMenuOpen);
    EXPECT_TRUE(gTransitionFlags & kTransitionPending);
    EXPECT_EQ(gPendingTransition, TR_TO_MENU);
}

TEST_F(PauseMenu, ButtonsWaitForTheMenuAndEscapeContinues) {
    gPauseMenuOpen = 1;
    for (int i = 0; i < 12; i++) {
        gPads[0].pressed[kButA] = 1;
        gPads[0].pressed[kButStart] = 1;
        Tick();
    }
    EXPECT_LT(gPauseStep, 1000);
    for (int i = 0; i < 6; i++) Tick();
    gKeyEscapePressed = 1;
    Tick();
    gKeyEscapePressed = 0;
    Tick();
    EXPECT_GE(gPauseStep, 1000);
    for (int i = 0; i < 12; i++) Tick();
    EXPECT_FALSE(gPauseMenuOpen);
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(gPauseStep, 0);
    EXPECT_EQ(gScreenBitmaps.count, 0u);
}

// Start pressed on the tick a level's exit is asked for: the fade to black has begun (its level
// is still 0), so no pause comes up that would stay open over the next level's start, whose
// drawing waits for the menu to close while the screen stays black.
TEST_F(PauseMenu, NoPauseOnTheTickALevelsExitIsAsked) {
    RequestState(TR_LIFE_LOST, 1, 0);
    ASSERT_TRUE(gTransitionFlags & kTransitionPending);
    ASSERT_EQ(gFadeLevel, 0);
    gPlayerControlLock = 1;
    gPads[0].pressed[kButStart] = 1;
    PlayerCameraControl();
    EXPECT_FALSE(gPauseMenuOpen);
    gPads[0].pressed[kButStart] = 0;
    gPlayerControlLock = 0;
}

// The hand's control step opens the menu; it comes up over the HUD's texts and the sparkles,
// which it hides.
TEST_F(PauseMenu, OpensOnlyWhenNothingForbidsIt) {
    const struct {
        int32_t demo;
        int16_t fade, fadeTarget;
        uint32_t gameOver;
        uint8_t flyThrough;
        bool opens;
    } cases[] = {{0, 0, 0, 0, 0, true},  {2, 0, 0, 0, 0, false}, {0, 40, 0, 0, 0, false}, {0, 0, 0, 3, 0, false},
                 {0, 0, 0, 0, 1, false},
                 // the fade to black just asked for (a level's exit): its level is still 0
                 {0, 0, kFadeOut, 0, 0, false}};
    gPlayerControlLock = 1;  // the steering after the pause request stays out of it
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        InitTextList();
        InitScreenBitmapList();
        InitScreenDebris();
        SetupHud(kLevelAtlantis1);
        ScreenParticle* spark = AddScreenDebris(100, 100, 0.0f, 0.0f, kDebrisSparkle, false);
        ASSERT_NE(spark, nullptr);
        gPauseMenuOpen = 0;
        gDemoMode = c.demo;
        gFadeLevel = c.fade;
        gFadeTarget = c.fadeTarget;
        gGameOverFrame = c.gameOver;
        gFlyThrough = c.flyThrough;
        gPads[0].pressed[kButStart] = 1;
        PlayerCameraControl();
        EXPECT_EQ(gPauseMenuOpen != 0, c.opens);
        EXPECT_EQ(gHud[kHudScore].text->a, c.opens ? 0 : 255);
        EXPECT_EQ(spark->bitmap.next != nullptr, !c.opens);  // off the screen list
    }
    gPlayerControlLock = 0;
    gDemoMode = 0;
    gFadeLevel = 0;
    gFadeTarget = 0;
    gGameOverFrame = 0;
    gFlyThrough = 0;
}

}  // namespace
