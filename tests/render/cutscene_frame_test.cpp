// The intro and the outro through the real tick and the real frame: the camera rides the scene's
// turntable, and the shots fly where it looks.
#include "frontend/sequences.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "render/raster_fixture.h"

namespace {

struct CutsceneFrame : DemoLevelWorld {
    CutsceneFrame() { display = true; }
    FakeClock clock;
    void RunTo(uint32_t tick) {
        while (gFrameCount < tick) ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
};

TEST_F(CutsceneFrame, TheIntrosBurstOverTheCastle) {
    stnewlevel(kLevelIntro);
    ASSERT_EQ(gGameState, GS_PLAY_SKIPPABLE) << gErrorText;
    RunTo(452);
    ExpectPresentedGolden("intro_burst");
}

TEST_F(CutsceneFrame, TheOutrosFireballOnItsWay) {
    gOutroReached = 0;
    stnewlevel(kLevelOutro);
    ASSERT_EQ(gGameState, GS_PLAY_SKIPPABLE) << gErrorText;
    while (!gOutroFireball && gFrameCount < 600) RunTo(gFrameCount + 1);
    ASSERT_NE(gOutroFireball, nullptr);
    RunTo(gFrameCount + 4);
    ExpectPresentedGolden("outro_fireball");
}

}  // namespace
