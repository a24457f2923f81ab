// Tests of hint figures and texts: every language's table shape, the page's opening ticks, the
// pause and the presses it ignores, turning and closing, the hints a table does not hold, the
// button labels for the bindings, and the assault course's greeting at tick 67.
#include <cstring>

#include "level_fixture.h"
#include "core/config.h"
#include "core/keyboard.h"
#include "core/pads.h"
#include "level/tips.h"
#include "render/bitmaps.h"
#include "render/fonts.h"
#include "render/text.h"
#include "world/actors.h"

namespace {

// Fixture with one figure within reach of the hand and clean pad, key, pause and text state. The
// language tables and the bindings are globals that the tests rewrite (TipsFixGlyphs edits the
// table text in place), so copies are kept here and put back after each test.
struct TipTest : LevelTest {
    Tip tip{};
    std::vector<std::vector<TipLine>> saved;
    KeyBinding bindings[kKeyBindings];
    void SetUp() override {
        LevelTest::SetUp();
        for (int i = 0; i < kLanguages; i++)
            saved.emplace_back(gTipTables[i], gTipTables[i] + gTipTableLines[i]);
        memcpy(bindings, gKeyBindings, sizeof bindings);
        gLanguage = 0;
        TipsReset();
        InitTextList();
        gActivePad = 0;
        gPaused = 0;
        gFrameCount = 1;
        // Level 20 keeps the assault course's greeting out of the way, and the hand at 0 with the
        // figure at x 10 is close enough for a press to open it.
        gLevel = 20;
        gHand.position = {0.0f, 0.0f, 0.0f};
        tip.position[0] = 10.0f;
        TipAdd(&tip);
    }
    void TearDown() override {
        for (int i = 0; i < kLanguages; i++) std::copy(saved[(size_t)i].begin(), saved[(size_t)i].end(), gTipTables[i]);
        memcpy(gKeyBindings, bindings, sizeof bindings);
        // The list refers to the fixture's own tip, so it has to be emptied before the fixture is
        // destroyed.
        FreeTips();
        ClearTexts();
        gPaused = 0;
        Release();
        LevelTest::TearDown();
    }
    // Clears the latch as well as the press, because closing a page sets B's latch.
    static void Release() {
        memset(gPads[0].pressed, 0, sizeof gPads[0].pressed);
        memset(gPads[0].latch, 0, sizeof gPads[0].latch);
        gKeyEnterPressed = gKeyEscapePressed = 0;
    }
    // One update, B pressed in it or not; the texts printed are those of this update only.
    void Update(bool pressB = false) {
        // Old texts go first, so a lookup after this call can't find a line left from an earlier
        // tick. The press is set after Release, which would otherwise wipe it.
        ExpireTexts();
        Release();
        gPads[0].pressed[kButB] = pressB;
        TipsUpdate();
        gFrameCount++;
    }
    // Takes the line's layout height; the stored item sits 12 higher, so TextAt(85) looks for y
    // 73. Font and vertical scale must match too, and null means no such line was printed.
    const TextItem* TextAt(int32_t y) const {
        for (const TextItem* t = gTextList.head.next; t && t != &gTextList.head; t = t->next)
            if (t->y == y - 12 && t->font == gFontSmall && t->scaleY == 1.0f) return t;
        return nullptr;
    }
};

TEST(TipTables, EveryLanguageHoldsItsHintsInPagesOfShortLines) {
    for (int lang = 0; lang < kLanguages; lang++) {
        SCOPED_TRACE(lang);
        const TipLine* t = gTipTables[lang];
        int hints = 0, pageLines = 0;
        // The page counter restarts after any line that ends a page or a hint, so the limit of
        // seven applies to each page separately.
        for (int32_t i = 0; i < gTipTableLines[lang]; i++) {
            EXPECT_LE(strlen(t[i].text), (size_t)kTipLineChars) << t[i].text;
            EXPECT_GT(strlen(t[i].text), 0u);
            EXPECT_LE(t[i].kind, (uint32_t)kTipHintEnd);
            pageLines++;
            EXPECT_LE(pageLines, 7) << t[i].text;
            if (t[i].kind != kTipLineMore) pageLines = 0;
            if (t[i].kind == kTipHintEnd) hints++;
        }
        EXPECT_EQ(hints, kHints);
        // A table ending on any other kind would leave its last lines outside every counted hint.
        EXPECT_EQ(t[gTipTableLines[lang] - 1].kind, (uint32_t)kTipHintEnd);
        // Hints count from 0, so kHints is the first number past the end; it and -1 must both give
        // -1.
        EXPECT_EQ(TipFirstLine(t, gTipTableLines[lang], kHints), -1);
        EXPECT_EQ(TipFirstLine(t, gTipTableLines[lang], -1), -1);
    }
    // The first hint introduces the figure; the second starts after its last line.
    EXPECT_STREQ(gTipTables[0][0].text, "HI, MY NAME IS");
    EXPECT_STREQ(gTipTables[0][6].text, "PRESSING \244.");
    EXPECT_EQ(gTipTables[0][6].kind, (uint32_t)kTipPageEnd);
    EXPECT_EQ(TipFirstLine(gTipTables[0], gTipTableLines[0], 1), 12);
}

TEST_F(TipTest, ThePageOpensPausesIgnoresEarlyPressesAndCloses) {
    tip.number = 1;  // one page
    Update(true);    // B by the figure opens it
    ASSERT_EQ(tip.open, 1);
    EXPECT_EQ(tip.seen, 1);
    EXPECT_EQ(gPaused, 1);
    EXPECT_EQ(gTipOpen, 1);
    ASSERT_NE(TextAt(85), nullptr);
    EXPECT_STREQ(TextAt(85)->text, gTipTables[0][12].text);
    // The pane grows for six ticks, the text fades in for six more.
    for (int t = 1; t <= 12; t++) Update(true);
    EXPECT_EQ(tip.openTicks, 13);
    EXPECT_EQ(tip.open, 1) << "no press before the thirteenth tick turns the page";
    const TextItem* line = TextAt(85);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->a, 252);
    // Uncapped, the counter would reach 213 here.
    for (int t = 0; t < 200; t++) Update();
    EXPECT_EQ(tip.openTicks, 100) << "a page rests at 100 until a press";
    EXPECT_EQ(gPaused, 1);
    Update(true);  // the last page: the close begins
    EXPECT_EQ(tip.openTicks, 1001);
    int ticks = 0;
    // The bound of 50 makes a page that never closes fail the count below instead of hanging the
    // test.
    while (tip.open == 1 && ticks < 50) {
        Update(true);  // presses while closing change nothing
        ticks++;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(tip.open, 0);
    EXPECT_EQ(gPads[0].latch[kButB], 1) << "the closing press does nothing in the game";
    // B is still down from the loop and the hand is still within reach, so it is released before
    // the update that clears gTipOpen.
    Release();
    TipsUpdate();
    EXPECT_EQ(gTipOpen, 0);
    EXPECT_EQ(gScreenBitmaps.count, 0u) << "the pane and the portrait are off the screen";
}

TEST_F(TipTest, ASecondPageStartsAgainAtTheTop) {
    tip.number = 0;  // two pages
    Update(true);
    // Reaches tick 21, past the opening ticks in which a press is ignored.
    for (int t = 1; t <= 20; t++) Update();
    EXPECT_STREQ(TextAt(85)->text, "HI, MY NAME IS");
    // Lines are 15 apart: the seventh line of the full first page is at 85 + 6 * 15 = 175. The
    // second page has only five lines (7 to 11 of the table), so that height is empty after the
    // turn.
    EXPECT_STREQ(TextAt(175)->text, "PRESSING \244.");
    Update(true);
    Update();
    EXPECT_STREQ(TextAt(85)->text, "OH BY THE WAY, YOU");
    EXPECT_EQ(TextAt(175), nullptr);
    EXPECT_EQ(gPaused, 1);
}

TEST_F(TipTest, WhoOpensIt) {
    struct Case {
        const char* name;
        float handX;
        bool pressB, enter;
        uint8_t level;
        uint32_t frame;
        int16_t number;
        uint8_t paused;
        bool opens;
    };
    // Reach is strictly under 20: with the figure at x 10, a hand at 29.9 opens it and one at 30
    // does not. The greeting needs level 9, frame 67 and hint 0 together, but neither a press nor
    // nearness, hence the hand at 900.
    const Case cases[] = {
        {"B within reach", 10.0f + 19.9f, true, false, 20, 5, 3, 0, true},
        {"Enter within reach", 10.0f, false, true, 20, 5, 3, 0, true},
        {"B out of reach", 10.0f + 20.0f, true, false, 20, 5, 3, 0, false},
        {"no press", 10.0f, false, false, 20, 5, 3, 0, false},
        {"while the pause menu pauses", 10.0f, true, false, 20, 5, 3, 1, false},
        {"the course's greeting at 67", 900.0f, false, false, 9, 67, 0, 0, true},
        {"the course's greeting, another tick", 900.0f, false, false, 9, 66, 0, 0, false},
        {"another hint at 67", 900.0f, false, false, 9, 67, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tip.open = 0;
        tip.number = c.number;
        gLevel = c.level;
        gPaused = c.paused;
        gHand.position = {c.handX, 0.0f, 0.0f};
        Release();
        gPads[0].pressed[kButB] = c.pressB;
        gKeyEnterPressed = c.enter;
        gFrameCount = c.frame;
        TipsUpdate();
        EXPECT_EQ(tip.open == 1, c.opens);
        tip.open = 0;
        if (c.opens) {
            // Drops what the opened page set up and lists the figure again, so the next case
            // starts from a closed one.
            FreeTips();
            TipAdd(&tip);
        }
        gPaused = 0;
    }
}

TEST_F(TipTest, AHintTheTableDoesNotHoldStaysClosed) {
    tip.number = 33;
    Update(true);
    EXPECT_EQ(tip.open, 0);
    // A pause without a page would leave the player nothing to close.
    EXPECT_EQ(gPaused, 0);
    EXPECT_TRUE(log.Contains("TipShow: no hint 33"));
}

TEST_F(TipTest, AReadFigurePulsesPaleAndNeverBlinks) {
    tip.seen = 1;
    int lowest = 255, highest = 0;
    for (int t = 0; t < 300; t++) {
        Update();
        lowest = std::min<int>(lowest, tip.sprite.alpha);
        highest = std::max<int>(highest, tip.sprite.alpha);
        // Checked on every tick, since a blink would show as a change of texture.
        ASSERT_EQ(tip.sprite.texture, gLevelTextures[kTexHob2]);
    }
    EXPECT_GE(lowest, 60);
    EXPECT_LE(highest, 120);
    // With the limits above, this shows that the pulse sweeps nearly its whole range of 60 to 120
    // and does not rest at one value.
    EXPECT_LT(lowest, 65);
    EXPECT_GT(highest, 115);
    EXPECT_EQ(tip.shadowAlpha, 140);
}

TEST_F(TipTest, ButtonPicturesFollowTheBindings) {
    KeyBinding& a = gKeyBindings[kBindA];
    KeyBinding& cUp = gKeyBindings[kBindCUp];
    a = KeyBinding{};
    cUp = KeyBinding{};
    memcpy(a.name, "RIGHT SHIFT", 11);
    a.isJoystick = 0;
    cUp.isJoystick = 1;
    cUp.key = 3;
    TipsFixGlyphs();
    // The rewrite changes the table itself, which is why a second call has to leave the new code
    // alone.
    EXPECT_STREQ(gTipTables[0][14].text, "HOLD \263 TO WIND UP") << "A on a key: its name form";
    TipsFixGlyphs();
    EXPECT_STREQ(gTipTables[0][14].text, "HOLD \263 TO WIND UP") << "a rewritten code is not rewritten again";
    const char cLine[] = {'\274', ' ', 0};
    ExpireTexts();
    DrawWrappedText(cLine, 200, 160, 100);
    const TextItem* label = gTextList.head.next;
    ASSERT_NE(label, &gTextList.head);
    // Joystick buttons are stored from 0 and shown from 1.
    EXPECT_STREQ(label->text, "4") << "C-up on joystick button 3 shows its number";
    EXPECT_FLOAT_EQ(label->scaleX, 0.7f);
    EXPECT_EQ(gTextList.count, 2u) << "and the round button picture under it";
    struct Case {
        const char* name;
        float scale;
    };
    // The label narrows with the length of the name: 5 and 9 letters give 0.7, 10 and 11 give 0.6,
    // 12 and 13 give 0.5, 15 and 16 give 0.4. The pairs sit on both sides of the steps at 10 and
    // 12.
    const Case cases[] = {{"ENTER", 0.7f}, {"NUMPAD 12", 0.7f}, {"RIGHT CTRL", 0.6f}, {"RIGHT SHIFT", 0.6f},
                          {"LEFT WINDOWS", 0.5f}, {"RIGHT WINDOWS", 0.5f}, {"APPLICATION KEY", 0.4f},
                          {"SIXTEEN LETTERS!", 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy below brings no terminator, so without this ENTER written over RIGHT SHIFT
        // would read ENTER SHIFT.
        memset(a.name, 0, sizeof a.name);
        memcpy(a.name, c.name, strlen(c.name));
        ExpireTexts();
        ClearTexts();
        DrawWrappedText("\263", 200, 160, 100);
        // A key's name is printed alone, unlike the joystick number, which has a button picture
        // under it.
        ASSERT_EQ(gTextList.count, 1u);
        EXPECT_STREQ(gTextList.head.next->text, c.name);
        EXPECT_FLOAT_EQ(gTextList.head.next->scaleX, c.scale);
    }
}

}  // namespace
