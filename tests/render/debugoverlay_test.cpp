// The developer console: its panel, its lines up to the one being typed, the blinking marker.
#include <cstring>

#include "core/timers.h"
#include "render/debugoverlay.h"
#include "render/twod_fixture.h"

namespace {

// Draws the developer console and the profiling panel into a test picture and checks chosen
// pixels, with a golden image for the whole console. The console's text, current line and on
// switch are globals, so SetUp saves the text and TearDown puts it back. After changing them a
// test calls Publish before it draws. The blink count moves on with the drawing itself.
struct OverlayTest : TwoDTest {
    char saved[kDebugLines][kDebugColumns];
    int savedLine = gDebugLine;
    void SetUp() override {
        TwoDTest::SetUp();
        memcpy(saved, gDebugText, sizeof saved);
        gDebugOverlay = 1;
        gDebugBlinkCount = 0;
    }
    void TearDown() override {
        memcpy(gDebugText, saved, sizeof saved);
        gDebugLine = savedLine;
        gDebugOverlay = 0;
        TwoDTest::TearDown();
    }
    // Any yellow pixel in the marker's place of a line.
    static bool MarkerShown(int line) {
        for (int y = 10 + 12 * line; y < 10 + 12 * line + 20; y++)
            for (int x = 450; x < 455; x++)
                if (Pixel(x, y) == 0xFFFF00u) return true;
        return false;
    }
};

TEST_F(OverlayTest, PanelAndLinesUpToTheOneBeingTyped) {
    Start({});
    strcpy(gDebugText[0], "BRISKO PC VERSION");
    strcpy(gDebugText[1], " CONSOLE DISPLAY");
    memset(gDebugText[2], 0, sizeof gDebugText[2]);
    strcpy(gDebugText[3], " ABC");
    // This line lies past gDebugLine, so the golden picture must not show it.
    strcpy(gDebugText[4], " NOT YET");
    gDebugLine = 3;
    Clear(0xFFFFFF);
    Publish();
    DrawDebugOverlay();
    EXPECT_EQ(Pixel(620, 470), 0u) << "the dark panel";
    EXPECT_EQ(Pixel(439, 470), 0xFFFFFFu) << "its white edge";
    EXPECT_EQ(Pixel(430, 470), 0xFFFFFFu);
    Golden("debug_overlay");
    EXPECT_FALSE(MarkerShown(3)) << "blank for the first six frames";
    // The draw above was frame one, so six more reach the seventh. Clearing each time means any
    // yellow comes from the last draw.
    for (int i = 1; i <= 6; i++) {
        Clear(0);
        DrawDebugOverlay();
    }
    EXPECT_TRUE(MarkerShown(3)) << "the seventh frame shows it";
    EXPECT_EQ(gDebugText[3][0], ' ') << "the blinking is the drawing's: the typed line is not touched";
    gDebugOverlay = 0;
    Publish();
    Clear(0xFFFFFF);
    DrawDebugOverlay();
    EXPECT_EQ(Pixel(620, 470), 0xFFFFFFu) << "off: nothing";
}

// The profiling panel draws what was laid out for it: shaded bars and their texts.
TEST_F(OverlayTest, TimerPanelDrawsItsBarsAndTexts) {
    Start({});
    TimerPanel panel{};
    panel.rects[panel.rectCount++] = {100, 52, 300, 65, 0xFF0000FFu, 0xFF0000FFu};
    panel.rects[panel.rectCount++] = {97, 50, 99, 413, 0xFFB2B2B2u, 0xFFB2B2B2u};
    panel.texts[panel.textCount] = {570, 10, 1.0f, 1.0f, 0xFFFFFF00u, {}};
    strcpy(panel.texts[panel.textCount++].text, "60 FPS");
    Clear(0);
    DrawTimerPanel(&panel);
    EXPECT_EQ(Pixel(200, 58), 0x0000FFu) << "the blue bar";
    for (int shift : {0, 8, 16}) EXPECT_NEAR(int(Pixel(98, 200) >> shift & 0xFF), 0xB2, 4) << "the grey scale line";
    EXPECT_EQ(Pixel(350, 58), 0u) << "nothing past the bar";
    // Any yellow pixel in the text's area will do, so the exact glyph shapes do not matter.
    bool yellow = false;
    for (int y = 10; y < 30 && !yellow; y++)
        for (int x = 570; x < 630 && !yellow; x++) yellow = Pixel(x, y) == 0xFFFF00u;
    EXPECT_TRUE(yellow) << "the frame rate";
}

}  // namespace
