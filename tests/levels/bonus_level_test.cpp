// The demo's prehistoric bonus level through the real tick: its one-minute clock on screen, the
// ball steered in the hand's place, and the run's end leaving the level.
#include <cstring>

#include "core/levels.h"
#include "core/transitions.h"
#include "enemies/levelscripts.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "player/hand.h"
#include "render/bitmaps.h"
#include "world/worldfx.h"

namespace {

struct DemoBonusLevel : DemoLevelWorld {
    DemoBonusLevel() { display = true; }  // the clock face is a texture
    void SetUp() override {
        DemoLevelWorld::SetUp();
        LoadTextureBank(18);
    }
    static bool Drawn(const char* text) {
        for (uint32_t i = 0; i < gRenderTextCount; i++)
            if (strcmp(gRenderTexts[i].text, text) == 0) return true;
        return false;
    }
};

TEST_F(DemoBonusLevel, TheBallRunShowsItsMinuteAndTheBallIsSteered) {
    FakeClock clock;
    stnewlevel(kLevelPrehistBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);  // the level's first tick is not drawn
    EXPECT_TRUE(Drawn("1:00"));
    EXPECT_NE(gClockBitmap.texture, nullptr);
    bool faceDrawn = false;
    for (uint32_t i = 0; i < gRenderSnapshot.bitmapCount; i++)
        faceDrawn = faceDrawn || gRenderSnapshot.bitmaps[i].texture == gClockBitmap.texture;
    EXPECT_TRUE(faceDrawn);

    ASSERT_EQ(RunLockstep(&clock, 19), 19);
    EXPECT_TRUE(Drawn("0:59"));
    EXPECT_EQ(gLevelTimeLeft, 59);
    EXPECT_EQ(gControlMode, 2);
    EXPECT_EQ(gCameraFollowPoint, &gBall.position);
    EXPECT_EQ(gHand.alpha, 0);

    gBall.position = {0.0f, 40.0f, 3800.0f};  // the end of the run
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    EXPECT_TRUE(gTransitionFlags & kTransitionPending);
    EXPECT_TRUE(gTransitionFlags & kTransitionCompleted);
    EXPECT_EQ(gPendingTransition, TR_LIFE_LOST);
}

}  // namespace
