// The rival's scenes through the real tick and the real frame: its lightning in the Atlantis boss
// arena, the bolts from its two hands to the arena's middle, before their flashes darken the view;
// and its shaking of the flying robot in the cockpit's opening, hovering over the robot's head.
#include "core/gamestate.h"
#include "core/progress.h"
#include "enemies/enemies.h"
#include "enemies/rival.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "render/raster_fixture.h"
#include "world/anim.h"
#include "world/bolts.h"

namespace {

struct RivalFrame : DemoLevelWorld {
    RivalFrame() { display = true; }
    FakeClock clock;
};

TEST_F(RivalFrame, TheRivalsLightningStrikesTheArenasMiddle) {
    stnewlevel(kLevelAtlantisBoss);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    ASSERT_GE(gNmeCount, 4);
    const Actor& rival = gNmeArray[3].actor;
    ASSERT_EQ(rival.type, 42);
    int live = 0;
    for (int i = 0; i < 200 && live < 2; i++) {
        gPlayerStats.blinkTicks = 20;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        live = 0;
        for (const Bolt& b : gBolts) live += b.life != 0;
        // Before the first flash darkens the view.
        if (!(rival.anim && rival.anim->current == 0) || gFadeLevel != 0) live = 0;
    }
    ASSERT_GE(live, 2);
    ExpectPresentedGolden("rival_lightning");
}

TEST_F(RivalFrame, TheRivalShakesTheFlyingRobotInTheCockpitsOpening) {
    stnewlevel(kLevelSpaceBoss2);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    ASSERT_GE(gNmeCount, 2);
    ASSERT_EQ(gNmeArray[1].actor.type, 42);
    // The moment of the first bang, with the robot jolted and the camera on it.
    for (int i = 0; i < 500 && gRival.shake != 50; i++) {
        gPlayerStats.blinkTicks = 20;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
    ASSERT_EQ(gRival.shake, 50);
    ExpectPresentedGolden("rival_cockpit_shake");
}

}  // namespace
