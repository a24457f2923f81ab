// The HUD over the assault course through the real tick and frame, and the sound that comes
// back once the level runs.
#include "audio/sound.h"
#include "frontend/debris.h"
#include "frontend/hud.h"
#include "levels/demo_world.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"
#include "render/text.h"

namespace {

struct HudLevel : DemoLevelWorld {
    FakeClock clock;
    HudLevel() { display = true; }
    void SetUp() override {
        DemoLevelWorld::SetUp();
        ASSERT_EQ(LoadFonts(), nullptr);
    }
    void TearDown() override {
        FreeFonts();
        gPlayerStats = PlayerStats{};
        gGemTotal = 0;
        DemoLevelWorld::TearDown();
    }
};

TEST_F(HudLevel, TheHudOverTheAssaultCourse) {
    stnewlevel(kLevelAssaultCourse);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    gPlayerStats.lives = 4;
    gPlayerStats.energy = 2;
    gPlayerStats.score = 1230;
    gPlayerStats.gems = 3;
    gGemTotal = 10;
    gPlayerStats.powerUpTimers[5] = 900;  // a long one, sparkling
    gPlayerStats.powerUpTimers[13] = 40;
    ASSERT_EQ(RunLockstep(&clock, 25), 25);
    ExpectPresentedGolden("hud_level9");
    // What drawing wrote back: the elements settled at their targets.
    EXPECT_EQ(gHud[kHudScore].scale, 1023);
    EXPECT_EQ(gHud[kHudEnergy].scale, 511);
}

TEST_F(HudLevel, MusicAndEffectsComeBackAfterTheLoad) {
    gMusicVolume = gEffectsVolume = 160;
    gMusicLevel = gSfxLevel = 32767;
    stnewlevel(kLevelAssaultCourse);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    // Silent while the level loads.
    EXPECT_EQ(gMusicLevel, 0);
    EXPECT_EQ(gSfxLevel, 0);
    WithoutGreeting();  // its page would pause the world, and the pause lowers the effects
    ASSERT_EQ(RunLockstep(&clock, 100), 100);
    EXPECT_EQ(gMusicLevel, 32758);
    EXPECT_EQ(gSfxLevel, 32758);
    FreeLevel();
    EXPECT_EQ(gMusicLevel, 0);
    EXPECT_EQ(gSfxLevel, 0);
}

TEST_F(HudLevel, RaindropsLeaveAtTheBottomAndNearOnesSlideFurther) {
    stnewlevel(kLevelAssaultCourse);
    ScreenParticle* drop = AddScreenDebris(100, 236, 0.0f, -6.0f, kDebrisRaindrop, false);
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(drop->bitmap.texture, nullptr);
    UpdateScreenDebrisOne(drop);  // to y 242
    EXPECT_TRUE(drop->inUse);
    UpdateScreenDebrisOne(drop);
    EXPECT_FALSE(drop->inUse);
    EXPECT_GT(drop->life, 0);
    // A turn of the camera: the near drop (scale 1024) moves four times as far as the far one (512).
    ScreenParticle* nearDrop = AddScreenDebris(100, 50, 0, 0, kDebrisRaindrop, false);
    ScreenParticle* farDrop = AddScreenDebris(100, 50, 0, 0, kDebrisRaindrop, false);
    SetWeatherParticle(farDrop, 512, 100, 0, 0, 60);
    gCameraPrevYaw = 1.0f;
    gCameraYaw = 1.05f;
    UpdateScreenDebrisOne(nearDrop);
    UpdateScreenDebrisOne(farDrop);
    const float nearShift = nearDrop->bitmap.x - 100.0f, farShift = farDrop->bitmap.x - 100.0f;
    EXPECT_NE(farShift, 0.0f);
    EXPECT_NEAR(nearShift / farShift, 4.0f, 0.01f);
}

}  // namespace
