// The fade drawn by the screen pass from the snapshot, its step handed back to the game, the
// star's fixed steps, and the software modes' palette blend.
#include "render/twod_fixture.h"
#include "world/fadeobjects.h"

namespace {

TEST(FadeEasing, CoverLevelBySixthsAndTheStarByFixedStepsNeverPastTheTarget) {
    struct Case {
        int16_t level, target, level2, target2;
        bool hurry;
        int16_t wantLevel, wantLevel2;
    };
    const Case cases[] = {
        {0, 300, 0, 600, false, 50, 50},
        {275, 300, 580, 600, false, 279, 600},  // the star stops on its target
        {0, 300, 0, 0, true, 100, 0},           // a software-mode transition: thirds
        {11, 0, 600, 0, false, 0, 580},         // below 10 on the way to clear snaps to 0
        {300, 0, 590, 585, false, 250, 585},    // down by 20, but not past the target
        {100, 100, 10, 0, false, 100, 0},       // and never below 0
    };
    for (const Case& c : cases) {
        int16_t level = c.level, level2 = c.level2;
        StepFadeLevels(&level, c.target, &level2, c.target2, c.hurry);
        EXPECT_EQ(level, c.wantLevel) << c.level << " -> " << c.target;
        EXPECT_EQ(level2, c.wantLevel2) << c.level2 << " -> " << c.target2;
    }
}

struct ScreenPassTest : TwoDTest {
    // One tick and one frame: publish, take, draw and step, hand over, apply at the next tick.
    void Frame() {
        Publish();
        DrawFrameScreenPass();
        StepFrameFade();
        PostRenderHandover();
    }
};

TEST_F(ScreenPassTest, TheFrameStepReachesTheGameAtItsNextTick) {
    gGameState = 4;
    StartFadeOut();
    Frame();
    EXPECT_EQ(gFadeLevel, 0) << "the game's values change only when it applies the hand-over";
    ApplyRenderHandover();
    EXPECT_EQ(gFadeLevel, 50);
    EXPECT_EQ(gFade2Level, 50);
    EXPECT_EQ(gFadePlane.alpha, 50);
    for (int i = 0; i < 14; i++) Frame(), ApplyRenderHandover();
    EXPECT_EQ(gFadeLevel, 279);
    EXPECT_TRUE(IsFadedOut()) << "on the 15th drawn frame";

    // A frame that comes before the game took the last step goes on from that step.
    StartFadeOut();
    Frame();
    Frame();
    ApplyRenderHandover();
    EXPECT_EQ(gFadeLevel, 91);

    // A fade the game starts anew after the snapshot keeps the game's values.
    Frame();
    StartFadeIn();
    ApplyRenderHandover();
    EXPECT_EQ(gFadeLevel, 300);
    EXPECT_EQ(gFadeTarget, 0);
}

TEST_F(ScreenPassTest, GoldenHalfDoneFade) {
    Start({Framed("back.bmp", 64, 64, kBlue, kWhite), Framed("front.bmp", 32, 32, kRed, kYellow)});
    ScreenBitmap back{}, front{};
    CreateScreenBitmap(&back, "back.bmp", 120, 120, 2, 0);
    CreateScreenBitmap(&front, "front.bmp", 200, 120, 1, 0);
    PrintText(160, 190, -1, -1, -1, -1, 1.0f, 1.0f, 1, "FADING", true, false);
    SetFade(255, 0, 0, 128);  // a red flash half way out
    Publish();
    DrawBitmapsBelowText();
    DrawTexts();
    DrawBitmapsAboveText();
    DrawFrameScreenPass();
    Golden("half_fade");
}

TEST_F(ScreenPassTest, WithoutAlphaTexturesOnlyAFullCoverShows) {
    Start({});
    gAlphaTextures = 0;
    struct Case {
        int16_t level;
        uint32_t centre;
    };
    for (const Case& c : {Case{200, 0x000000}, Case{255, 0x00FF00}, Case{300, 0x00FF00}, Case{0, 0x000000}}) {
        Clear(0);
        SetFade(0, 255, 0, c.level);
        Publish();
        DrawFrameScreenPass();
        EXPECT_EQ(Pixel(320, 240), c.centre) << c.level;
        EXPECT_EQ(Pixel(0, 0), c.centre);
    }
}

TEST_F(ScreenPassTest, SoftwareModesBlendThePaletteTowardTheTint) {
    DDraw dd{};
    uint8_t base[768];
    for (int i = 0; i < 768; i++) base[i] = uint8_t(i);
    DDPalette* palette = nullptr;
    ASSERT_EQ(DDCreatePalette(&dd, nullptr, &palette), DD_OK);
    gSwPalette = palette;
    gSwPaletteColours = base;
    gRenderMode = 1;
    FadeDraw f{};
    f.tint[0] = 200, f.tint[1] = 100, f.tint[2] = 0;
    f.level = 300;
    DrawFade(&f);
    for (int i : {0, 77, 255}) {
        EXPECT_EQ(palette->entries[i].red, 200) << i;
        EXPECT_EQ(palette->entries[i].green, 100);
        EXPECT_EQ(palette->entries[i].blue, 0);
    }
    f.level = 0;
    palette->entries[5].red = 9;
    DrawFade(&f);
    EXPECT_EQ(palette->entries[5].red, 9) << "level 0 leaves the palette as it is";
    f.level = 51;  // a fifth of the way
    DrawFade(&f);
    EXPECT_EQ(palette->entries[10].red, uint8_t(30.0f * 204 / 255 + 200.0f * 51 / 255));
    gRenderMode = 0;
    gSwPalette = nullptr;
    gSwPaletteColours = nullptr;
    DDReleasePalette(palette);
}

}  // namespace
