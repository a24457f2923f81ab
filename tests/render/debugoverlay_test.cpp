// The developer console: its panel, its lines up to the one being typed, the blinking marker.
#include <cstring>

#include "core/timers.h"
#include "render/debugoverlay.h"
#include "render/twod_fixture.h"

namespace {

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

}  // namespace
