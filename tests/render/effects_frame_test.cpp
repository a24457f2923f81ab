// A moment of the assault course through the real tick and frame: smoke, stars, a puff burst,
// a score number, a bolt and a rolling camera shake, drawn from the snapshot.
#include "levels/demo_world.h"
#include "player/camera.h"
#include "render/raster_fixture.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

struct EffectsFrame : DemoLevelWorld {
    EffectsFrame() { display = true; }
};

constexpr uint32_t kMomentTick = 26;

// Between the eye and what it looks at, a little to one side.
Vec3 Ahead(float t, float side) {
    const Vec3 e = gCameraEye.position, l = gCameraLookAt.position;
    return {e.x + (l.x - e.x) * t + side, e.y + (l.y - e.y) * t, e.z + (l.z - e.z) * t};
}

void MomentTick() {
    if (gFrameCount == kMomentTick && gGameState == GS_PLAY) {
        const Vec3 smoke = Ahead(0.5f, -20.0f), stars = Ahead(0.5f, 20.0f), score = Ahead(0.4f, 0.0f);
        EffectSmokeRing(&smoke, 6, 2.0f);
        EffectRingOfKind(&stars, 5, 19);
        EffectPuffsToCamera(&stars);
        EffectSpawn(kEffectScoreKind + 5, &score, nullptr, nullptr, nullptr);
        const Vec3 from = Ahead(0.6f, -40.0f), to = Ahead(0.6f, 40.0f);
        AddBolt(&from, &to, 160, 200, 255, 8, 10, 0x6, 0.5f, 1.0f);
        CameraShakeStart(20, 300, 100, 2, kShakeRoll | kShakeBounce);
    }
    GameFrame();
}

TEST_F(EffectsFrame, TheAssaultCourseShowsSmokeStarsABoltAndAShake) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    ASSERT_NE(gLightningTexture, nullptr);
    ASSERT_GT(gEffectTextureSets[0].count, 0) << "the smoke frames are in the demo bank";
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, (int)kMomentTick + 4, MomentTick), (int)kMomentTick + 4);
    int inUse = 0;
    for (const Effect& e : gEffectPool) inUse += e.inUse;
    EXPECT_GT(inUse, 10);
    EXPECT_GT(gCameraShake.ticksLeft, 0);
    EXPECT_NE(gCameraUp.x, 0.0f) << "the shake rolls the view";
    EXPECT_EQ(gRenderSnapshot.boltCount, 3u);  // the moment's bolt and the two of the beam across the run
    EXPECT_NE(gRenderSnapshot.cameraUp.x, 0.0f);
    EXPECT_GT(gRenderSnapshot.spriteCount, 10u);
    PresentedFrame frame;
    ASSERT_TRUE(DDCopyPresentedFrame(&frame));
    ExpectGolden("level9_effects_moment", frame.width, frame.height, frame.rgb);
}

}  // namespace
