// The title and its menus through the real tick on the demo install, driven by the keys the
// pad is bound to: from the title to the first level, the quit, the cursor.
#include <filesystem>

#include "frontend/credits.h"
#include "frontend/menu_fixture.h"
#include "frontend/states.h"
#include "core/maths.h"
#include "core/view.h"
#include "core/jalloc.h"
#include "render/backdrops.h"
#include "render/text.h"
#include "audio/sound.h"

namespace {

bool TextShown(const char* text) {
    for (TextItem* t = gTextList.head.next; t && t != &gTextList.head; t = t->next)
        if (strcmp(t->text, text) == 0) return true;
    return false;
}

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
    ASSERT_EQ(gGameState, GS_PLAY_SKIPPABLE) << gErrorText;
    EXPECT_TRUE(log.Contains("Playing smack file")) << "the intro plays before the first level";
    EXPECT_EQ(gLevel, kLevelIntro) << "the castle's story comes first";
    EXPECT_EQ(gCurrentSlot, slot);
    EXPECT_EQ(memcmp(gSaveSlots[slot].initials, "AB ", 3), 0) << "a short name is kept padded";
    EXPECT_EQ(gSaveSlots[slot].difficulty, kNormal);
    EXPECT_EQ(gFGObjCount, 0);
    Run(5);
    EXPECT_EQ(gGameState, GS_PLAY_SKIPPABLE);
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

TEST_F(Menus, TheBootPageLeadsThroughTheLanguageStateOnlyWithTheDevice) {
    // With the device through the language state, in the software modes straight on.
    struct Case {
        uint32_t renderMode;
    } cases[] = {{0}, {1}, {3}};
    for (const Case& c : cases) {
        gRenderMode = c.renderMode;
        gGameState = GS_MENU;
        gMenuPage = kPageBoot;
        gMenuPhase = 0;
        gMenuFrameCount = 0;
        log.Clear();
        Run(1);
        EXPECT_EQ(gGameState, GS_MENU) << c.renderMode;
        EXPECT_EQ(gMenuFrameCount, 0u) << "the title builds its own scene " << c.renderMode;
        EXPECT_FALSE(log.Contains("TITLE_BANK")) << "the boot page loads no title banks " << c.renderMode;
        EXPECT_EQ(gMenuPage, kPageTitle) << c.renderMode;
        EXPECT_EQ(gMenuPhase, 0u) << c.renderMode;
        Run(1);
        EXPECT_TRUE(log.Contains("TITLE_BANK")) << "the title's scene has its banks " << c.renderMode;
        FreeObjectBanks();
        FreeTextureBanks();
    }
    gRenderMode = 0;
}

TEST_F(Menus, TheFirstMenuTickBuildsTheScene) {
    gCurrentSong = -1;
    Run(1);
    EXPECT_EQ(gFieldsPerFrame, 2) << "30 ticks a second";
    EXPECT_EQ(gCurrentSong, 60);
    EXPECT_EQ(gBackdrops.count, 1u);
    EXPECT_NE(gBackdrops.head.next->texture, nullptr) << "backgr.bmp";
    EXPECT_TRUE(log.Contains("Stop Drawing Requested from 'domenu'"));
    EXPECT_TRUE(log.Contains("Start Drawing Requested from 'domenu'"));
    EXPECT_EQ(gMenuFrameCount, 1u);
    EXPECT_EQ(gMenuPhase, 1u) << "the title reset ran";
}

TEST_F(Menus, ANewGameOverAUsedSlotAsksFirst) {
    gSaveSlots[0].initials[0] = 'A';  // slot 0 used, slot 1 the first empty one
    RunUntilPage(kPageTitle);
    Press(VK_SPACE);
    RunUntilPage(kPageSlots);
    Press(VK_DOWN);
    Press(VK_SPACE);  // NEW GAME
    Run(2);
    EXPECT_EQ(gCurrentSlot, 1) << "the lowest empty slot";
    Run(8);  // the slot cursor's repeat
    PlatSetKey(VK_LEFT, true);
    Run(2);
    PlatSetKey(VK_LEFT, false);
    Run(1);
    ASSERT_EQ(gCurrentSlot, 0);
    Press(VK_SPACE);
    Run(2);
    EXPECT_EQ(gSlotConfirm, 2u) << "THIS WILL ERASE YOUR SLOT!";
    EXPECT_TRUE(TextShown("THIS WILL ERASE YOUR SLOT!"));
    Press(VK_DOWN);  // NO
    Press(VK_SPACE);
    Run(2);
    EXPECT_EQ(gSlotConfirm, 0u);
    EXPECT_EQ(gMenuPages[kPageSlots].current, 2) << "back on NEW GAME";
    EXPECT_EQ(gMenuPage, kPageSlots);
    EXPECT_EQ(gSaveSlots[0].initials[0], 'A');
    ResetSaveTables();
}

// The demo install without the attract shows' levels: every other file is a link to the demo's.
struct InstallWithoutAttractLevels : TempDir {
    InstallWithoutAttractLevels() {
        namespace fs = std::filesystem;
        const fs::path demo = BRISKO_DEMO_DIR;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(demo)) {
            const fs::path rel = fs::relative(e.path(), demo), to = fs::path(path) / rel;
            const std::string name = rel.filename().string();
            if (e.is_directory()) {
                fs::create_directories(to);
            } else if (name != "ATLANTIS_LEVEL1.lev" && name != "PIRATES_LEVEL1.lev" && name != "FORTRESS_LEVEL1A.lev" &&
                       name != "OOTW_ZINTARO.lev" && name != "FLYTHRU.lev") {
                fs::create_symlink(e.path(), to);
            }
        }
    }
};

TEST_F(Menus, WithoutAttractLevelsTheIdleTitleStays) {
    InstallWithoutAttractLevels install;
    snprintf(gInstallDir, sizeof gInstallDir, "%s/", install.path.c_str());
    PlatFlushPathCache();
    ASSERT_FALSE(LevelFilePresent(kLevelAtlantis1));
    ASSERT_TRUE(LevelFilePresent(kLevelAssaultCourse));
    RunUntilPage(kPageTitle);
    Run(650);  // past the twenty idle seconds
    EXPECT_EQ(gMenuPage, kPageTitle);
    EXPECT_EQ(gMenuPhase, 3u);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gFGObjCount, 5);
}

// Left alone, the title plays its attract shows in turn: the four levels play back their recorded
// input and end by themselves, the fly-through ends on a key; either way the title comes back.
TEST_F(Menus, TheIdleTitlePlaysTheAttractShows) {
    struct Case {
        uint32_t index;   // the show the rotation is on
        uint8_t level;
        int32_t demoMode;  // 2 plays back the level's recorded input
        uint8_t flyThrough;
    } cases[] = {{0, kLevelAtlantis1, 2, 0}, {1, kLevelPirates1, 2, 0}, {2, kLevelFear1, 2, 0},
                 {3, kLevelSpace1, 2, 0}, {4, kLevelFlyThrough, 0, 1}};
    gControllerConnected = 1;  // as the first tick finds the pads: a key may end a show
    for (const Case& c : cases) {
        RunUntilPage(kPageTitle, 400);
        gAttractIndex = c.index;
        for (int i = 0; i < 700 && gGameState == GS_MENU; i++) Run(1);
        ASSERT_EQ(gGameState, GS_PLAY) << c.index << " " << gErrorText;
        EXPECT_EQ(gLevel, c.level) << c.index;
        EXPECT_EQ(gDemoMode, c.demoMode) << c.index;
        EXPECT_EQ(gFlyThrough, c.flyThrough) << c.index;
        EXPECT_EQ(gCurrentSlot, kScratchSlot) << c.index;
        EXPECT_EQ(gAttractIndex, (c.index + 1) % 5) << "the next show " << c.index;
        const Vec3 start = gHand.position, eye = gCameraEye.position;
        Run(60);  // the fade-in is over
        ASSERT_EQ(gGameState, GS_PLAY) << c.index;
        EXPECT_EQ(gLevel, c.level) << c.index;
        if (c.demoMode == 2) {
            ASSERT_NE(gDemoBuffer, nullptr) << "the show's record";
            EXPECT_GT(VecDist(&gHand.position, &start), 20.0f) << "the recorded input walks the hand";
            for (int i = 0; i < 800 && gGameState == GS_PLAY; i++) Run(1);
            EXPECT_NE(gGameState, GS_PLAY) << "the record's end ends the show";
        } else {
            EXPECT_GT(VecDist(&gCameraEye.position, &eye), 50.0f) << "the camera flies after the carrier";
            Press(VK_SPACE);
        }
        for (int i = 0; i < 200 && gGameState != GS_MENU; i++) Run(1);
        ASSERT_EQ(gGameState, GS_MENU) << c.index;
        EXPECT_EQ(gDemoMode, 0) << c.index;
        for (int i = 0; i < 100 && !(gMenuPage == kPageTitle && gMenuPhase == 3); i++) Run(1);
        RunUntilPage(kPageTitle);
        EXPECT_EQ(gFGObjCount, 5) << "the title again " << c.index;
    }
    gControllerConnected = 0;
}

// CONTINUE on a saved slot opens the hub the slot was in, with the slot's score and lives.
TEST_F(Menus, ContinueOpensTheSlotsHub) {
    struct Case {
        uint8_t hubLevel;
        uint8_t openedLevel;
    } cases[] = {{0, 0}, {3, 3}, {200, 0}};  // a stored hub past the last one opens the first
    for (const Case& c : cases) {
        SaveSlot& saved = gSaveSlots[kStoredSlots - 1];  // the highest used slot is chosen first
        memcpy(saved.initials, "CON", 3);
        saved.hubLevel = c.hubLevel;
        saved.score = 1234;
        saved.lives = 5;
        RunUntilPage(kPageTitle, 400);
        Press(VK_SPACE);  // START
        RunUntilPage(kPageSlots);
        ASSERT_EQ(gMenuPages[kPageSlots].current, 1) << "CONTINUE";
        Press(VK_SPACE);
        Run(2);
        ASSERT_EQ(gCurrentSlot, kStoredSlots - 1) << c.hubLevel;
        Press(VK_SPACE);
        for (int i = 0; i < 200 && gGameState == GS_MENU; i++) Run(1);
        ASSERT_EQ(gGameState, GS_PLAY) << c.hubLevel << " " << gErrorText;
        EXPECT_EQ(gLevel, c.openedLevel) << c.hubLevel;
        EXPECT_EQ(gPlayerStats.score, 1234) << c.hubLevel;
        EXPECT_EQ(gPlayerStats.lives, 5) << c.hubLevel;
        Run(30);
        EXPECT_EQ(gGameState, GS_PLAY) << "the hub plays on " << c.hubLevel;
        EXPECT_EQ(gLevel, c.openedLevel) << c.hubLevel;
        // Back to the title for the next case, as a fresh start would find it.
        FreeLevel();
        FreeObjectBanks();
        FreeTextureBanks();
        ResetSaveTables();
        ResetMenus();
        gGameState = GS_MENU;
    }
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

TEST_F(Menus, TimeTrialListsTheReachedLevelsAndResetsABestTime) {
    RunUntilPage(kPageTitle);
    Title().current = 4;
    Press(VK_SPACE);
    for (int i = 0; i < 200 && gGameState == GS_MENU; i++) Run(1);
    ASSERT_EQ(gGameState, GS_TIME_TRIAL);
    gSaveSlots[0].completed = 1u << gLevelTable[kLevelPirates1].progress;
    Run(2);
    EXPECT_EQ(CurrentSlot()->difficulty, kTimeTrial) << "the scratch slot, every tick";
    ASSERT_EQ(gTrialCount, 2) << "level 10 always, and the level a slot completed";
    EXPECT_EQ(gTrialLevels[0], kLevelAtlantis1);
    EXPECT_EQ(gTrialLevels[1], kLevelPirates1);
    BestTime& best = gBestTimes[gLevelTable[kLevelAtlantis1].progress];
    const BestTime kept = kDefaultBestTimes[gLevelTable[kLevelAtlantis1].progress];
    best.seconds = 61;
    Run(2);
    EXPECT_TRUE(TextShown("1:01"));
    Press(VK_DELETE);
    EXPECT_EQ(gTrialConfirm, 1u) << "the first Delete asks";
    EXPECT_EQ(best.seconds, 61);
    Press(VK_DELETE);
    EXPECT_EQ(gTrialConfirm, 0u);
    EXPECT_EQ(best.seconds, kept.seconds) << "the default from the clean copy";
    EXPECT_EQ(gTrialResetDone, 1u);
    Press(VK_ESCAPE);
    for (int i = 0; i < 100 && gGameState == GS_TIME_TRIAL; i++) Run(1);
    EXPECT_EQ(gGameState, GS_MENU) << "back leads to the title";
    EXPECT_EQ(gMenuPage, kPageTitle);
    ResetSaveTables();
}


}  // namespace

namespace {

// From the title to the options page: OPTIONS is the third item under START.
void ToOptions(Menus* m) {
    m->RunUntilPage(kPageTitle);
    m->Press(VK_DOWN);
    m->Run(7);
    m->Press(VK_DOWN);
    ASSERT_EQ(m->Title().current, 3);
    m->Press(VK_SPACE);
    m->RunUntilPage(kPageAudio);
}

TEST_F(Menus, TheMusicSliderMovesTwoATickAndStopsAtItsEnds) {
    ToOptions(this);
    ASSERT_EQ(gMenuPages[kPageAudio].current, 0) << "the music slider";
    struct Case {
        int vk;
        int32_t start, after10;
    } cases[] = {{VK_RIGHT, 100, 120}, {VK_RIGHT, 155, 160}, {VK_LEFT, 100, 80}, {VK_LEFT, 7, 0}};
    for (const Case& c : cases) {
        gMusicVolume = c.start;
        // The menu reads the stick a tick late: ten ticks of it, from the second to the eleventh.
        PlatSetKey(c.vk, true);
        Run(10);
        PlatSetKey(c.vk, false);
        Run(1);
        EXPECT_EQ(gMusicVolume, c.after10) << c.start;
    }
    gMusicVolume = 160;
}

TEST_F(Menus, TheRecordsShowBestTimesAsMinutesAndSeconds) {
    gBestTimes[0].seconds = 125;
    memcpy(gBestTimes[0].initials, "JOE", 3);
    ToOptions(this);
    Press(VK_DOWN);
    Run(7);
    Press(VK_DOWN);
    Run(7);
    Press(VK_DOWN);
    ASSERT_EQ(gMenuPages[kPageAudio].current, 3) << "HI SCORES";
    Press(VK_SPACE);
    RunUntilPage(kPageRecords);
    EXPECT_EQ(gRecordsSheet, -1) << "the hi-score sheet first";
    PlatSetKey(VK_RIGHT, true);
    Run(2);
    PlatSetKey(VK_RIGHT, false);
    Run(40);
    EXPECT_EQ(gRecordsSheet, 0) << "one flip for a held stick";
    EXPECT_TRUE(TextShown("2:05"));
    EXPECT_TRUE(TextShown("JOE"));
    ResetSaveTables();
}

TEST_F(Menus, TheCreditsRollOneUnitATickAtTwentyTicksASecond) {
    ToOptions(this);
    Press(VK_DOWN);
    Run(7);
    Press(VK_DOWN);
    ASSERT_EQ(gMenuPages[kPageAudio].current, 2) << "CREDITS";
    Press(VK_SPACE);
    for (int i = 0; i < 200 && gMenuPage != kPageCredits; i++) Run(1);
    ASSERT_EQ(gMenuPage, kPageCredits);
    Run(3);
    EXPECT_EQ(gFieldsPerFrame, 3);
    const int32_t tick = gCreditsTick;
    Run(20);
    EXPECT_EQ(gCreditsTick, tick + 20);
    // Row 0 starts at 260 and has risen by the ticks since.
    bool found = false;
    for (TextItem* t = gTextList.head.next; t && t != &gTextList.head; t = t->next)
        if (strcmp(t->text, gCredits[0].heading) == 0) found = t->y == 260 - gCreditsTick;
    EXPECT_TRUE(found);
}

TEST(FlyInCredits, StopAtTheClosingRow) {
    std::vector<uint8_t> pool(1u << 20);
    JallocInit(pool.data(), (uint32_t)pool.size());
    InitTextList();
    StartFlyInCredits();
    for (int i = 0; i < 100000; i++) {
        TextItem* shown = UpdateFlyInCredits();
        if (shown) FreeText(shown);
        ClearTexts();
    }
    EXPECT_LT(gFlyCreditRow, kCreditRows) << "never onto the closing row or past it";
    InitTextList();
}

}  // namespace
