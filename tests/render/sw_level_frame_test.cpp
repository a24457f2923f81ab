// The assault course in the first software mode through the real tick and frame, at both display
// scales, smoothed and not, with the bank's palette picture as its panorama.
#include "core/timers.h"
#include "levels/demo_world.h"
#include "render/raster_fixture.h"
#include "swrender/swdraw.h"
#include "swrender/swframe.h"

namespace {

struct SwLevelFrame : DemoLevelWorld {
    SwLevelFrame() { display = true, renderMode = 1; }
    void TearDown() override {
        DemoLevelWorld::TearDown();
        gSwSmooth = 1;
        gSwPanoramaOn = 0;
        gDisplayScaleSetting = 0.4875;
        gSwDisplayScale = 0.4875;
    }
};

TEST_F(SwLevelFrame, TheAssaultCourseAtBothSizes) {
    struct Case {
        const char* name;
        double scale;
        uint8_t smooth;
    } cases[] = {
        {"sw_level9_half", 0.4875, 0},
        {"sw_level9_half_smooth", 0.4875, 1},
        {"sw_level9_full", 0.975, 0},
        {"sw_level9_full_smooth", 0.975, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gDisplayScaleSetting = c.scale;
        gSwSmooth = c.smooth;
        stnewlevel(9);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        WithoutGreeting();
        gSwPanoramaOn = 1;
        FakeClock clock;
        ASSERT_EQ(RunLockstep(&clock, 25), 25);
        EXPECT_EQ(gSwDisplayScale, c.scale);
        ExpectPresentedGolden(c.name);
        FreeLevel();
    }
}

}  // namespace
