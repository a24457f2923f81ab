// The cockpit level through the real tick and the real frame: the panel, brought in when the
// fight starts, frames the view of the robot once the level's opening scene has played (the
// view still looks up from the opening's last shot, so the deck is below it).
#include "core/gamestate.h"
#include "core/progress.h"
#include "frontend/fgobjs.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "render/raster_fixture.h"

namespace {

struct CockpitFrame : DemoLevelWorld {
    CockpitFrame() { display = true; }
    FakeClock clock;
};

TEST_F(CockpitFrame, ThePanelFramesTheFlyingRobot) {
    stnewlevel(kLevelSpaceBoss2);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    // The level opens with the rival's scene; the turret's view is the player's once it is over.
    for (int i = 0; i < 600 && (i < 2 || gCameoRunning); i++) {
        gPlayerStats.blinkTicks = 20;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
    ASSERT_EQ(gCameoRunning, 0);
    for (int i = 0; i < 90; i++) {
        gPlayerStats.blinkTicks = 20;  // the robot's shots never end the run
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
    ASSERT_EQ(gFGObjCount, 2);  // the shield's pane and the panel
    EXPECT_GE(gFGObjs[1]->position.z, 299.0f);
    ExpectPresentedGolden("cockpit_panel");
}

}  // namespace
