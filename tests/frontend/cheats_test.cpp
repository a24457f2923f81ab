// Tests of the cheats: code entry on the C buttons, the ON / OFF messages, the cheats a level
// refuses, ALL CHEATS OFF!, the message's slide, and the carnival stage's hold on the player.
#include "frontend/cheats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/view.h"
#include "frontend/states.h"
#include "player/hand_fixture.h"
#include "world/platforms.h"
#include "render/text.h"
#include "world/worldfx.h"

namespace {

// Feeds C button presses to ReadCheatInput one direction a call, and reads the outcome from
// gCheatMask, the message on screen and the values the cheats change, such as gravity, field of
// view and the camera's up vector. Some tests skip the buttons and call ApplyCheat. All of this is
// global state, so the fixture puts it at known values before a test and restores what cheats
// change afterwards. The last test uses a different fixture and runs the hand's whole tick on the
// carnival stage.
struct Cheats : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        gCheatText = nullptr;
        gCheatMask = 0;
        ClearCheatEntry();
        memset(gPads, 0, sizeof gPads);
        gActivePad = 0;
        gLevel = kLevelAtlantis1;
        gGravity = 1.2f;
        gFieldOfViewTarget = 45;
        gPlayerStats = PlayerStats{};
        gBallAway = 0;
        gCameraUp = gCameraUpBase = {0.0f, 1.0f, 0.0f};
    }
    void TearDown() override {
        gCheatText = nullptr;
        InitTextList();
        gCheatMask = 0;
        gGravity = 1.2f;
        gFieldOfViewTarget = 45;
        gCameraUp = gCameraUpBase = {0.0f, 1.0f, 0.0f};
        gLevel = 0;
    }
    // Presses one C button for a single call and releases it, so one direction is entered. The
    // order of kButtons gives the numbers in the code table their meaning: 0 down, 1 up, 2 left, 3
    // right. True means this press completed a code.
    bool Enter(uint8_t direction) {
        static constexpr int kButtons[4] = {kButCDown, kButCUp, kButCLeft, kButCRight};
        gPads[0].pressed[kButtons[direction]] = 1;
        bool matched = ReadCheatInput();
        gPads[0].pressed[kButtons[direction]] = 0;
        return matched;
    }
    // Only the answer to the last press is kept. The entry must be empty beforehand, or directions
    // left in it would shift the code and it would not match.
    bool EnterCode(int index) {
        bool matched = false;
        for (uint8_t d : gCheatTable[index].code) matched = Enter(d);
        return matched;
    }
    std::string Message() const { return gCheatText ? gCheatText->text : ""; }
};

TEST_F(Cheats, EveryCodeIsEightDirectionsAndMatchesOnlyItself) {
    for (int i = 0; i < kCheats; i++) {
        for (uint8_t d : gCheatTable[i].code) EXPECT_LE(d, 3);
        // Each pair is compared once, over all eight directions. Two equal codes could not be told
        // apart on entry.
        for (int j = 0; j < i; j++) EXPECT_NE(memcmp(gCheatTable[i].code, gCheatTable[j].code, 8), 0) << i << " " << j;
    }
}

TEST_F(Cheats, ToggleCheatsSayOnThenOff) {
    const struct {
        int index;
        const char* on;
        const char* off;
    } cases[] = {
        {0, "LOCATE GEMS ON!", "LOCATE GEMS OFF!"},
        {3, "INFINITE LIVES ON!", "INFINITE LIVES OFF!"},
        {8, "LOW GRAVITY ON!", "LOW GRAVITY OFF!"},
        {10, "FISH EYE ON!", "FISH EYE OFF!"},
        {25, "OPEN LEVELS ON!", "OPEN LEVELS OFF!"},
        {11, "CAMERA ROTATE R", "CAMERA ROTATE R"},  // one-shot: its bare name, no bit
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(EnterCode(c.index)) << c.index;
        EXPECT_EQ(Message(), c.on);
        // A toggle's bit is set after the first entry and clear after the second; a one-shot's bit
        // is clear both times.
        EXPECT_EQ((gCheatMask >> c.index) & 1u, gCheatTable[c.index].oneShot ? 0u : 1u);
        // A match empties the entry, which lets the same code be typed again straight away.
        EXPECT_EQ(gCheatEntryCount, 0);
        EXPECT_TRUE(EnterCode(c.index));
        EXPECT_EQ(Message(), c.off);
        EXPECT_EQ((gCheatMask >> c.index) & 1u, 0u);
    }
    // The effects went both ways.
    EXPECT_FLOAT_EQ(gGravity, 1.2f);
    EXPECT_EQ(gFieldOfViewTarget, 45);
    // Two right turns of an eighth: the view lies on its side.
    EXPECT_NEAR(fabsf(gCameraUp.x), 1.0f, 1e-5f);
    // Two turns of 45 degrees make 90, so the up vector goes from (0, 1, 0) to lie along x. The
    // test accepts either sign of x.
    EXPECT_NEAR(gCameraUp.y, 0.0f, 1e-5f);
    // The base vector has to turn along with the current one.
    EXPECT_NEAR(gCameraUpBase.x, gCameraUp.x, 1e-5f);
}

TEST_F(Cheats, ALevelRefusesSomeAndTheMenuStillCloses) {
    const struct {
        int index;
        uint8_t level;
        int32_t ballAway;
        bool allowed;
    } cases[] = {
        {14, kLevelAtlantisBoss, 0, false}, {15, kLevelSpaceBoss2, 0, false}, {14, kLevelAtlantis1, 0, true},
        {1, kLevelCave, 0, false},           {5, kLevelAtlantis1, 1, false},   {18, kLevelAtlantis1, 1, false},
        {19, kLevelAtlantis1, 0, true},      {0, kLevelCave, 0, true},         {24, kLevelCave, 1, true},
    };
    for (const auto& c : cases) {
        gLevel = c.level;
        gBallAway = c.ballAway;
        // Starting from an empty mask, the code switches its cheat on, and any bit found
        // afterwards comes from this case. That works only for toggles, so a one-shot does not
        // belong in this table.
        gCheatMask = 0;
        gCheatText = nullptr;
        EXPECT_EQ(CheatAllowed(c.index), c.allowed) << c.index;
        EXPECT_TRUE(EnterCode(c.index)) << c.index;  // matched either way: the menu closes
        EXPECT_EQ(gCheatMask != 0, c.allowed) << c.index;
        EXPECT_EQ(gCheatText != nullptr, c.allowed) << c.index;
    }
}

TEST_F(Cheats, AWrongCodeFillsTheEntryAndZClearsIt) {
    // The first seven directions of a code, then a wrong last one.
    const uint8_t* code = gCheatTable[0].code;
    for (int i = 0; i < 7; i++) EXPECT_FALSE(Enter(code[i]));
    EXPECT_EQ(gCheatEntryCount, 7);
    // Adding one modulo 4 gives a direction that is valid but differs from the right one. The
    // eighth press fails to match and the count goes from 7 back to 0.
    EXPECT_FALSE(Enter((uint8_t)((code[7] + 1) % 4)));
    EXPECT_EQ(gCheatEntryCount, 0);
    // A new code starts at once.
    EXPECT_TRUE(EnterCode(0));
    // Z in the middle of a code clears it.
    for (int i = 0; i < 4; i++) Enter(code[i]);
    gPads[0].pressed[kButZ] = 1;
    EXPECT_FALSE(ReadCheatInput());
    gPads[0].pressed[kButZ] = 0;
    EXPECT_EQ(gCheatEntryCount, 0);
    // Empty slots hold 0xFF, which is no direction, so they cannot pass for part of a code.
    for (uint8_t d : gCheatEntry) EXPECT_EQ(d, 0xFF);
}

TEST_F(Cheats, AllCheatsOffTurnsTheTogglesOffQuietly) {
    ApplyCheat(8, true);
    ApplyCheat(10, true);
    ApplyCheat(23, true);
    ApplyCheat(12, true);
    // Cheat 12 was applied too but leaves no bit, so only three are expected.
    ASSERT_EQ(gCheatMask, (1u << 8) | (1u << 10) | (1u << 23));
    EnterCode(22);
    EXPECT_EQ(gCheatMask, 0u);
    EXPECT_EQ(Message(), "ALL CHEATS OFF!");
    EXPECT_FLOAT_EQ(gGravity, 1.2f);
    EXPECT_EQ(gFieldOfViewTarget, 45);
    EXPECT_EQ(gCameraUp.y, 1.0f);
    EXPECT_EQ(gTextList.count, 1u);  // the switched-off cheats said nothing
}

TEST_F(Cheats, TheMessageSlidesInRestsAndLeaves) {
    ApplyCheat(0, true);
    TextItem* first = gCheatText;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 320);
    for (int i = 0; i < 5; i++) ScrollCheatText();
    // A second cheat replaces it at once, again from the right.
    ApplyCheat(3, true);
    ASSERT_NE(gCheatText, nullptr);
    EXPECT_EQ(gCheatText->x, 320);
    // The replaced message has left the list, so only the new one remains.
    EXPECT_EQ(gTextList.count, 1u);
    int ticks = 0, lastX = 320;
    // The limit of 500 makes a message that never leaves fail the test instead of hanging it.
    while (gCheatText && ticks < 500) {
        ScrollCheatText();
        ticks++;
        // The scroll may have just removed the message, so the pointer is tested again before x is
        // read.
        if (gCheatText) {
            // Equal positions are allowed because the message stands still while it rests.
            EXPECT_LE(gCheatText->x, lastX);
            lastX = gCheatText->x;
        }
    }
    EXPECT_EQ(gCheatText, nullptr);
    EXPECT_EQ(gTextList.count, 0u);
    EXPECT_LT(ticks, 100);
    EXPECT_GT(gCheatTextRest, 20);
}


// The carnival's turning stage: the hand's own tick holds the player while the stage under it
// moves, or while the ball rides the chute that has just set off.
struct CarnivalStage : HandWorld {
    Platform stage{}, chute{};
    Plat_Path chutePath{};
};

TEST_F(CarnivalStage, TheHandsTickHoldsThePlayerOnTheMovingStage) {
    const struct {
        const char* name;
        int8_t level;
        int16_t handOn;
        float stageSpeed;
        bool ballOnChute;
        uint8_t chuteReached;
        bool held;
    } cases[] = {
        {"the stage moves", kLevelCarnival2, 57, 2.0f, false, 0, true},
        {"at rest with the ball riding off", kLevelCarnival2, 57, 0.0f, true, 1, true},
        {"at rest with the ball's chute further on", kLevelCarnival2, 57, 0.0f, true, 2, false},
        {"at rest without the ball", kLevelCarnival2, 57, 0.0f, false, 1, false},
        {"another platform moving", kLevelCarnival2, 56, 2.0f, false, 0, false},
        {"the same stage in another level", kLevelCarnival1, 57, 2.0f, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand so that each case gets a fresh hand world, in addition to the framework's
        // own call before the test. The stage and chute belong to this fixture and are kept
        // between cases, so every field a case relies on is written below.
        SetUp();
        gLevel = c.level;
        stage.tag = c.handOn;
        stage.pathSpeed = c.stageSpeed;
        chute.tag = 114;
        chute.path = &chutePath;
        // With the stage at rest, 1 here means the chute has just set off and the player is held;
        // at 2 the player is free.
        chutePath.lastReached = c.chuteReached;
        // Cleared so that a lock of 14 or more can only come from the UpdateHand call below.
        gPlayerControlLock = 0;
        gHand.col->platformNow = &stage;
        gBall.col->platformNow = c.ballOnChute ? &chute : nullptr;
        UpdateHand();
        EXPECT_EQ(gPlayerControlLock >= 14, c.held) << gPlayerControlLock;
        // Both bodies let go of the platforms before the world is taken down, so the next case
        // starts with neither standing on one.
        gHand.col->platformNow = nullptr;
        gBall.col->platformNow = nullptr;
        TearDown();
    }
}

}  // namespace
