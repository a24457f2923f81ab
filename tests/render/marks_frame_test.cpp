// The assault course's blob shadows, its swinging blade's trail and its pool, through the real
// tick and the real frame.
#include "core/snapshot.h"
#include "level/gems.h"
#include "levels/demo_world.h"
#include "player/water.h"
#include "render/raster_fixture.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

struct CourseMarks : DemoLevelWorld {
    CourseMarks() { display = true; }
    FakeClock clock;
    void Start() {
        stnewlevel(9);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        WithoutGreeting();
    }
    // The world held still while the camera is put down looking at a point, so that the tick
    // drawn publishes that view.
    void LookFrom(const Vec3& eye, const Vec3& at) {
        gPaused = 1;
        gCameraEye.position = eye;
        gCameraLookAt.position = at;
        const bool drawn = RunLockstep(&clock, 1) == 1;
        gPaused = 0;
        ASSERT_TRUE(drawn);
    }
};

TEST_F(CourseMarks, TheGemsHintFiguresAndBladePublishTheirShadowsAndTrail) {
    Start();
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    const RenderSnapshot& S = gStageSnapshot;
    int tips = 0, gems = 0;
    for (uint32_t i = 0; i < S.shadowCount; i++) {
        const ShadowDraw& d = S.shadows[i];
        EXPECT_GT(d.drop, 0.0f);
        EXPECT_NEAR(d.normal[1], 1.0f, 1e-4f) << "the run's floor is flat";
        if (d.size == 10.0f) tips++;
        else gems++;
    }
    EXPECT_GE(tips, 1) << "the greeting figure by the start";
    EXPECT_GE(gems, 5) << "the row of gems up the run";
    ASSERT_EQ(S.blurCount, 1u) << "the blade's trail";
    EXPECT_EQ(S.blurs[0].count, kBlurSegments) << "a segment a tick fills the ring";
    EXPECT_EQ(S.blurs[0].a[0], 255);
    EXPECT_EQ(S.blurs[0].a[1], 235);
    // The first step glitters every fourth tick.
    bool glitter = false;
    for (int t = 0; t < 8 && !glitter; t++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        for (const Effect& e : gEffectPool) glitter = glitter || (e.inUse && e.kind == 10);
    }
    EXPECT_TRUE(glitter);
}

TEST_F(CourseMarks, ShadowsOnTheRunAndTheBladesTrail) {
    Start();
    PlayThroughOpening(&clock);
    LookFrom({120.0f, 80.0f, -400.0f}, {-40.0f, 40.0f, -180.0f});
    ExpectPresentedGolden("level9_shadows_and_trail");
}

TEST_F(CourseMarks, ThePoolWithTheHandInIt) {
    Start();
    PlayThroughOpening(&clock);
    gHand.position = gHand.prevPosition = {0.0f, 4.0f, -540.0f};
    ASSERT_EQ(RunLockstep(&clock, 20), 20);
    LookFrom({60.0f, 55.0f, -450.0f}, {0.0f, 5.0f, -545.0f});
    ExpectPresentedGolden("level9_pool");
}

}  // namespace
