// The assault course's first drawn frame, through the real tick and the real frame.
#include "core/gameloop.h"
#include "core/lockstep.h"
#include "levels/level_fixture.h"
#include "render/display.h"
#include "render/quads.h"
#include "render/raster_fixture.h"
#include "render/texbank.h"
#include "render/tuvo.h"
#include "support/render_fixture.h"

namespace {

struct LevelFrame : RenderWorld {
    std::vector<uint8_t> pool = std::vector<uint8_t>(16u << 20);
    void SetUp() override {
        RenderWorld::SetUp();
        gFrameCalls = kRealFrameCalls;
        JallocInit(pool.data(), (uint32_t)pool.size());
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", BRISKO_DEMO_DIR);
        PlatFlushPathCache();
        TUVO_Init();
        InitTextureBanks();
        ASSERT_EQ(InitDisplay(2), nullptr);
        ResetSaveTables();
        gCurrentSlot = 0;
        gFirstTick = 0;
        gFieldsPerFrame = 3;
    }
    void TearDown() override {
        FreeLevel();
        FreeObjectBanks();
        FreeTextureBanks();
        ResetWorld();
        ReleaseDisplay();
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        gFieldsPerFrame = 2;
        gScreenDepth = -660;
        gFrameCount = gTotalFrames = 0;
        RenderWorld::TearDown();
    }
};

TEST_F(LevelFrame, TheAssaultCourseAfterItsFadeIn) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    FakeClock clock;
    // The fade-in covers the first frames; by the 25th tick it has cleared.
    ASSERT_EQ(RunLockstep(&clock, 25), 25);
    PresentedFrame frame;
    ASSERT_TRUE(DDCopyPresentedFrame(&frame));
    ASSERT_GT(frame.serial, 0u);
    ExpectGolden("level9_after_fade_in", frame.width, frame.height, frame.rgb);
    EXPECT_NE(gShadowTexture, nullptr);
    for (int i = 0; i < kLevelTextureCount; i++) EXPECT_NE(gLevelTextures[i], nullptr) << i;
}

}  // namespace
