// The software modes' frame end: the depth buffer emptied, and the next frame laid down as a fill,
// the level's scrolling panorama or nothing, by the render copy's state and level.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/gamestate.h"
#include "core/snapshot.h"
#include "render/device.h"
#include "render/display.h"
#include "render/texbank.h"
#include "support/log_capture.h"
#include "swrender/swdraw.h"
#include "swrender/swframe.h"

namespace {

struct SwFrameEnd : testing::Test {
    uint32_t savedMode = gRenderMode;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    Picture picture{640, 480, nullptr, {}};
    void SetUp() override {
        gRenderMode = 1;
        ASSERT_EQ(InitDisplay(2), nullptr);
        for (int i = 0; i < 640 * 480; i++) pixels[i] = uint8_t(1 + i % 200);
        picture.pixels = pixels.data();
        gSwPalettePicture = &picture;
    }
    void TearDown() override {
        gSwPalettePicture = nullptr;
        ReleaseDisplay();
        gRenderMode = savedMode;
        gScreenBpp = 16;
        gSwDisplayScale = 0.4875;
        ResetSnapshots();
    }
    static void End(int8_t state, uint8_t level, uint8_t panoramaOn, double setting) {
        memset(gSwFrameBuffer, 99, sizeof gSwFrameBuffer);
        for (float& d : gSwDepthBuffer) d = 0.5f;
        gRenderSnapshot.gameState = state;
        gRenderSnapshot.level = level;
        gRenderSnapshot.swPanoramaOn = panoramaOn;
        gRenderSnapshot.displayScaleSetting = setting;
        gRenderSnapshot.cameraYaw = 0.0f;
        gRenderSnapshot.backdropCount = 0;
        ASSERT_EQ(FlipAndClear(1), nullptr);
    }
};

TEST_F(SwFrameEnd, LaysDownTheNextFrameByStateAndLevel) {
    struct Case {
        const char* what;
        int8_t state;
        uint8_t level, panoramaOn;
        uint8_t corner;  // the colour at (0, 0), outside every panorama copy
        bool panorama;   // the view's middle shows the picture
        double scale;    // the size the frame end sets
    } cases[] = {
        {"a level with a panorama", 4, 3, 1, 0, true, 0.975},
        {"a level without one", 4, 3, 0, 0, false, 0.975},
        {"level 10 clears to 15", 4, 10, 1, 15, true, 0.975},
        {"level 25 never shows its panorama", 4, 25, 1, 15, false, 0.975},
        {"a menu", 1, 3, 1, 0, false, 1.0},
    };
    for (const Case& c : cases) {
        End(c.state, c.level, c.panoramaOn, 0.975);
        EXPECT_EQ(gSwFrameBuffer[0], c.corner) << c.what;
        // Row 240, column 300 comes from source row 239 with the offset of a yaw of 0 (640).
        const uint8_t middle = gSwFrameBuffer[240 * 640 + 300];
        EXPECT_EQ(middle == pixels[239 * 640 + 300 + 640], c.panorama) << c.what;
        EXPECT_EQ(gSwDepthBuffer[12345], 0.0f) << c.what;
        EXPECT_EQ(gSwDisplayScale, c.scale) << c.what;
    }
}

TEST_F(SwFrameEnd, APanoramaOfAnotherSizeIsReportedOnceAndNotCopied) {
    LogCapture log;
    picture.height = 240;
    End(4, 3, 1, 0.4875);
    End(4, 3, 1, 0.4875);
    EXPECT_EQ(gSwFrameBuffer[120 * 640 + 100], 0);
    const std::string text = log.Text();
    const std::string line = "Panorama picture is 640x240, not 640x480 - not drawn";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "once";
}

}  // namespace
