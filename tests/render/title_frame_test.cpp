// The title's picture once its waves have settled, through the real tick and the real frame.
#include "frontend/menu_fixture.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"

namespace {

TEST_F(Menus, TheTitleOnceItsWavesHaveSettled) {
    ASSERT_EQ(LoadFonts(), nullptr);
    RunUntilPage(kPageTitle);
    Run(30);
    PresentedFrame frame;
    ASSERT_TRUE(DDCopyPresentedFrame(&frame));
    ASSERT_GT(frame.serial, 0u);
    ExpectGolden("menu_title", frame.width, frame.height, frame.rgb);
    FreeFonts();
}

}  // namespace
