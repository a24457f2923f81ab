// The generated world levels through the real tick, one of each world: its floors, steps and
// props in the world's shapes and colours, under its own fog and sky.
#include "levels/demo_world.h"
#include "render/raster_fixture.h"

namespace {

struct WorldLook : DemoLevelWorld {
    WorldLook() { display = true; }
};

TEST_F(WorldLook, EachWorldsLevelInItsOwnShapesColoursAndSky) {
    const struct {
        uint8_t level;
        const char* golden;
    } kLevels[] = {
        {kLevelAtlantis2, "level11_atlantis_look"}, {kLevelCarnival1, "level15_carnival_look"},
        {kLevelPirates1, "level20_pirates_look"},   {kLevelPrehist2, "level26_prehist_look"},
        {kLevelFear2, "level31_fear_look"},         {kLevelSpace2, "level36_space_look"},
    };
    FakeClock clock;
    for (const auto& l : kLevels) {
        SCOPED_TRACE(l.golden);
        stnewlevel(l.level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        ASSERT_EQ(RunLockstep(&clock, 30), 30);
        PresentedFrame moment;
        ASSERT_TRUE(DDCopyPresentedFrame(&moment));
        ExpectGolden(l.golden, moment.width, moment.height, moment.rgb);
        FreeLevel();
    }
}

}  // namespace
