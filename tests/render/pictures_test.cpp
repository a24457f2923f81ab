// Full-screen pictures, the pause picture and the texture effects.
#include <cstring>

#include "core/drawsync.h"
#include "render/pictures.h"
#include "render/texfx.h"
#include "render/raster_fixture.h"
#include "render/texture_fixture.h"

namespace {

// A 640 x 480 picture of sixteen colour bars under a checked band, framed in white.
std::vector<uint8_t> TestPicture(int w, int h, std::vector<uint8_t>* palette) {
    // The palette is rebuilt from empty as 48 bytes, three per colour. Entry 15 comes out as 255,
    // 60, 71, because 15 * 73 = 1095 keeps only its low byte. Entry 0 is overwritten with white
    // afterwards, for the frame.
    palette->clear();
    for (int i = 0; i < 16; i++)
        palette->insert(palette->end(), {uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t((i * 73) & 255)});
    (*palette)[0] = (*palette)[1] = (*palette)[2] = 255;
    std::vector<uint8_t> idx(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The bars use indices 1 to 15 and never 0, which is left to the frame: at w = 640, x
            // = 0 gives 1 and x = 639 gives 1 + 14 = 15.
            uint8_t v = uint8_t(1 + x * 15 / w);
            if (y > h / 3 && y < h / 2) v = ((x / 20 + y / 20) & 1) ? 3 : 12;
            // Tested last so that the four-pixel frame wins over both the bars and the checked
            // band.
            if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) v = 0;
            idx[size_t(y) * w + x] = v;
        }
    return idx;
}

struct PictureTest : TextureTest {
    void TearDown() override {
        // Runs after tests that loaded no pause picture too, so FreePicture must accept null. The
        // pointer is cleared next so that a later DrawPauseScreen() cannot reach the freed
        // picture.
        FreePicture(gPauseScreen);
        gPauseScreen = nullptr;
        gDDDisplay555 = false;
        // Language 0 makes LoadPauseScreen() look for the .eng file, which the pause picture test
        // relies on without setting it.
        gLanguage = 0;
        gFlipEnabled = 1;
        TextureTest::TearDown();
    }
    std::vector<uint32_t> BackBufferRgb() {
        std::vector<uint32_t> out;
        for (int y = 0; y < gBackBuffer->height; y++)
            for (int x = 0; x < gBackBuffer->width; x++) {
                // Rows are stepped by the pitch, which may exceed width * 2. Pixels are two bytes,
                // low byte first, and are converted by the surface's own format, so 5-5-5 and
                // 5-6-5 buffers both read correctly.
                const uint8_t* p = gBackBuffer->pixels.data() + y * gBackBuffer->pitch + x * 2;
                out.push_back(DDPixelToRGB(gBackBuffer->format, uint16_t(p[0] | p[1] << 8)));
            }
        return out;
    }
};

TEST_F(PictureTest, ScreenPictureIsFlippedOnceThenFlipsAreHeldOff) {
    Display();
    std::vector<uint8_t> pal;
    WriteRaw("logo.bmp", WriteBmp(640, 480, 4, TestPicture(640, 480, &pal), pal));
    PresentedFrame before{};
    DDCopyPresentedFrame(&before);
    // Starts at 1 so that the 0 expected below can only come from ShowScreenPicture().
    gFlipEnabled = 1;
    char path[300];
    snprintf(path, sizeof path, "%s", GamePath("logo.bmp").c_str());
    EXPECT_EQ(ShowScreenPicture(path, sizeof path, 0), 1);
    EXPECT_EQ(gFlipEnabled.load(), 0u);
    PresentedFrame shown;
    ASSERT_TRUE(DDCopyPresentedFrame(&shown));
    // The serial counts presented frames, so a rise of exactly one rules out both a missed flip
    // and a double one.
    EXPECT_EQ(shown.serial, before.serial + 1);
    ExpectGolden("screen_picture", shown.width, shown.height, shown.rgb);
    // A frame end that still comes in presents nothing.
    FlipAndClear(1);
    PresentedFrame after{};
    DDCopyPresentedFrame(&after);
    EXPECT_EQ(after.serial, shown.serial);
}

TEST_F(PictureTest, PausePictureCopiesWhatBothHaveInFiveFiveFive) {
    gDDDisplay555 = true;
    gPixel565 = 0;
    Display();
    std::vector<uint8_t> pal;
    // Narrower than the screen and taller: the rest of the screen keeps its fill.
    WriteRaw("pausescr.bmp.eng", WriteBmp(600, 500, 4, TestPicture(600, 500, &pal), pal));
    LoadPauseScreen();
    ASSERT_TRUE(gPauseScreen);
    EXPECT_EQ(gPauseScreen->width, 600u);
    // The low five bits are blue in 5-5-5 and in 5-6-5 alike, so the fill looks the same in either
    // layout. It stays visible in the 40 columns that the 600-pixel picture does not cover.
    ColourFill(gBackBuffer, DDBLT_COLORFILL, 0x001F);
    DrawPauseScreen();
    ExpectGolden("pause_picture", 640, 480, BackBufferRgb());
}

TEST_F(PictureTest, MissingPicturesAndLockFailures) {
    Display();
    LogCapture log;
    char path[300];
    snprintf(path, sizeof path, "%s", GamePath("loadscr.bmp").c_str());
    EXPECT_EQ(ShowScreenPicture(path, sizeof path, 1), 0);
    EXPECT_TRUE(log.Contains("filename: " + GamePath("loadscr.bmp")));
    gLanguage = 3;
    LoadPauseScreen();
    EXPECT_TRUE(log.Contains("filename: " + GamePath("pausescr.bmp.ita")));
    EXPECT_EQ(gPauseScreen, nullptr);
    DrawPauseScreen();  // before the picture exists: nothing happens

    std::vector<uint8_t> pal;
    WriteRaw("loadscr.bmp", WriteBmp(64, 48, 4, TestPicture(64, 48, &pal), pal));
    DDSurfaceDesc held{};
    // Holding the lock makes the picture's own attempt on the back buffer fail as busy, although
    // its file now exists.
    ASSERT_EQ(DDLock(gBackBuffer, nullptr, &held, 0), DD_OK);
    // Drops the missing-file messages, so the text matched below must come from the locked
    // attempt.
    log.Clear();
    EXPECT_EQ(ShowScreenPicture(path, sizeof path, 1), 0);
    EXPECT_TRUE(log.Contains(DDResultText(DDERR_SURFACEBUSY)));
    // With the lock released the same call succeeds, which shows that the lock alone caused the
    // failure.
    DDUnlock(gBackBuffer);
    gFlipEnabled = 1;
    EXPECT_EQ(ShowScreenPicture(path, sizeof path, 1), 1) << "with its caption";
}

TEST_F(PictureTest, SoftwareModesReadTheSwPictureAndKeepTheSuffix) {
    gRenderMode = 2;
    Display();
    std::vector<uint8_t> idx(640 * 480, 7), pal = SoftwarePalette();
    // One odd pixel in the top left corner shows the orientation: a picture turned upside down or
    // mirrored would put the 200 elsewhere and leave 7 at pixel 0.
    idx[0] = 200;
    WriteRaw("logo.bmp.sw", WriteBmp(640, 480, 8, idx, pal));
    char path[300];
    snprintf(path, sizeof path, "%s", GamePath("logo.bmp").c_str());
    gFlipEnabled = 1;
    EXPECT_EQ(ShowScreenPicture(path, sizeof path, 0), 1);
    // The suffix is added in the caller's own buffer, which is why the path is passed as a
    // writable array with its size.
    EXPECT_EQ(std::string(path), GamePath("logo.bmp.sw"));
    EXPECT_EQ(gPrimarySurface->pixels[0], 200);
    EXPECT_EQ(gPrimarySurface->pixels[1], 7);
    EXPECT_EQ(gPrimarySurface->pixels[640 * 480 - 1], 7);
    // A buffer without room for the suffix is refused, not overrun.
    std::string exact = GamePath("logo.bmp");
    std::vector<char> tight(exact.begin(), exact.end());
    // The buffer now holds the name and its terminator and nothing more, three bytes short of what
    // ".sw" needs.
    tight.push_back(0);
    LogCapture log;
    EXPECT_EQ(ShowScreenPicture(tight.data(), tight.size(), 0), 0);
    EXPECT_EQ(std::string(tight.data()), exact);
    EXPECT_TRUE(log.Contains("filename: " + exact + ".sw"));
}

TEST_F(PictureTest, TintColourOfTheFog) {
    struct Case {
        uint8_t in[3], out[3];
    } cases[] = {{{255, 255, 255}, {255, 255, 255}}, {{0, 0, 0}, {0, 0, 0}}, {{128, 128, 128}, {122, 130, 124}}};
    for (const Case& c : cases) {
        uint8_t r = c.in[0], g = c.in[1], b = c.in[2];
        TintColour(&r, &g, &b);
        // Packing the three channels into one number lets a single comparison cover them all; the
        // message gives the red input to tell the cases apart.
        EXPECT_EQ(r * 65536 + g * 256 + b, c.out[0] * 65536 + c.out[1] * 256 + c.out[2]) << int(c.in[0]);
    }
}

TEST_F(PictureTest, BlurPassDriftsUniformTexelsAndUploads) {
    Display();
    WriteBank("system.fla", {Pal8("restart.bmp", 16, 16, 7), Pal8("bubble.bmp", 8, 8, 255)});
    LoadTextureBank(18);
    gBlurTextures[0] = Find("restart.bmp");
    gBlurTextures[1] = Find("bubble.bmp");
    ASSERT_TRUE(gBlurTextures[0] && gBlurTextures[1]);
    AnimateBlurTexture(0);
    AnimateBlurTexture(1);
    const uint8_t* t = TextureTexels(gBlurTextures[0]);
    // The first row sees only untouched neighbours: 7 + 2. Below it the rewritten texels
    // above and to the left feed in: (7 + 9 + 7 + 9) / 4 + 2.
    for (int i = 0; i < 16; i++) ASSERT_EQ(t[i], 9) << i;
    EXPECT_EQ(t[16], 10);
    // 255 + 2 = 257 wraps to 1 in a byte.
    EXPECT_EQ(TextureTexels(gBlurTextures[1])[0], 1) << "modulo 256";
    const DDSurface* s = gRestartTexture.node->surface;
    // Palette entries are two bytes wide, so the colour of index 9 starts at byte 18. Finding it
    // on the surface proves that the upload followed the texel change; an earlier one would show
    // the colour of index 7.
    const uint8_t* e = TexturePalette(gBlurTextures[0]) + 2 * 9;
    EXPECT_EQ(uint16_t(s->pixels[0] | s->pixels[1] << 8), ConvertColour5551(uint16_t(e[0] | e[1] << 8)));

    // In the software modes nothing is touched.
    gRenderMode = 2;
    AnimateBlurTexture(0);
    EXPECT_EQ(t[0], 9);
    EXPECT_EQ(t[16], 10);
    gRenderMode = 0;
    // The fixture's TearDown() above does not reset these two pointers, so the test does it here.
    gBlurTextures[0] = gBlurTextures[1] = nullptr;
}

}  // namespace
