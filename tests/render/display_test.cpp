// Display set-up and release, the helpers, the frame end and the screenshot file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/config.h"
#include "core/log.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "loop/publish.h"
#include "platform/plat_path.h"
#include "render/device.h"
#include "render/display.h"
#include "render/lights.h"
#include "support/install_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Brings the display up with InitDisplay, drives it and releases it, then checks the log, the
// global surfaces and the raw pixel bytes. A test sets gRenderMode first, because mode 0 gives a
// 16-bit Direct3D display with a z-buffer and modes 1 to 3 an 8-bit one without a device.
// Everything lives in globals, so TearDown releases the display and resets the mode, depth,
// texture and flip switches even when a test stops early. Other globals, such as gPixel565, the
// driver list and the snapshots, are put back by the tests that change them.
struct DisplayTest : testing::Test {
    uint32_t savedMode = gRenderMode;
    void TearDown() override {
        ReleaseDisplay();
        gRenderMode = savedMode;
        gScreenBpp = 16;
        gDDDisplay555 = false;
        gTexture1555 = gTextureStaging = 0;
        gFlipEnabled = 1;
    }
    // Lines of the log in order that contain none of the capability dump.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        size_t p = 0;
        while (p < text.size()) {
            size_t e = text.find('\n', p);
            if (e == std::string::npos) e = text.size();
            out.push_back(text.substr(p, e - p));
            p = e + 1;
        }
        return out;
    }
    // Each search starts where the last match ended, so a text listed twice must occur twice, as
    // "... and attaching it." does. Other output may stand between the matches.
    static bool InOrder(const std::string& text, const std::vector<std::string>& wanted) {
        size_t at = 0;
        for (const std::string& w : wanted) {
            at = text.find(w, at);
            if (at == std::string::npos) return false;
            at += w.size();
        }
        return true;
    }
};

TEST_F(DisplayTest, Direct3DSetUpLogsEveryStepInOrder) {
    LogCapture log;
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    EXPECT_TRUE(InOrder(log.Text(),
                        {"Enumerate gfx cards...", "... 1 devices were found", "Choosing device.",
                         "Creating DD Object.", "16", "Retreiving DD Object caps.",
                         "ZBufferBitDepths = DDBD_16", "Creating D3D Object.", "Creating frontbuffer.",
                         "Creating DXClipper.", "Finding 3D device.", "Creating backbuffer...",
                         "... and attaching it.", "Creating Z-Buffer...", "... and attaching it.",
                         "Creating D3D device from surface.", "Creating viewport.",
                         "Rendering init frame.", "Clearing primary.", "Clearing backbuffer.",
                         "Clearing z-buffer."}))
        << log.Text();
    ASSERT_TRUE(gD3DDevice && gZBuffer && gBackBuffer && gPrimarySurface && gViewport);
    // The surfaces form a chain: the primary leads to the back buffer, which in turn carries the
    // z-buffer.
    EXPECT_EQ(gPrimarySurface->attached, gBackBuffer);
    EXPECT_EQ(gBackBuffer->attached, gZBuffer);
    // The first clear fills the z-buffer with all ones.
    EXPECT_EQ(gZBuffer->pixels[0], 0xFF);
    // A pixel passes when its depth is greater than the stored one, so larger means nearer and a
    // z-buffer cleared to 0 lets any positive depth through.
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_ZFUNC], D3DCMP_GREATER);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_FOGCOLOR], 0x7F9999FFu);
    EXPECT_FALSE(gD3DDevice->inScene);
    // Null means success here, as it does for InitDisplay; a failure comes back as a text.
    EXPECT_EQ(ReleaseDisplay(), nullptr);
    EXPECT_EQ(gDirectDraw, nullptr);
}

TEST_F(DisplayTest, SoftwareModesGetAnEightBitDisplayWithoutADevice) {
    for (uint32_t mode : {1u, 2u, 3u}) {
        // A fresh capture for each mode keeps the checks for absent lines from seeing an earlier
        // pass.
        LogCapture log;
        gRenderMode = mode;
        ASSERT_EQ(InitDisplay(2), nullptr);
        std::string text = log.Text();
        for (const char* absent : {"Creating D3D Object.", "Finding 3D device.", "Creating Z-Buffer...",
                                   "Creating D3D device from surface.", "Creating viewport.",
                                   "Rendering init frame.", "Clearing z-buffer."})
            EXPECT_EQ(text.find(absent), std::string::npos) << absent;
        EXPECT_TRUE(InOrder(text, {"Creating DD Object.", "8", "Creating frontbuffer.", "Clearing backbuffer."}));
        // InitDisplay itself lowers the depth to 8 for these modes, which is why it is put back to
        // 16 at the end of the pass.
        EXPECT_EQ(gScreenBpp, 8);
        ASSERT_NE(gBackBuffer, nullptr);
        EXPECT_EQ(gBackBuffer->format, kFmtPal8);
        EXPECT_EQ(gBackBuffer->width, 640);
        EXPECT_EQ(gD3DDevice, nullptr);
        // The release reports the absent device as an error, yet the next pass must still be able
        // to set the display up again.
        EXPECT_NE(ReleaseDisplay(), nullptr) << "no device to release";
        gScreenBpp = 16;
    }
}

// The argument of InitDisplay is separate from gRenderMode. A refused value must leave no
// DirectDraw object behind.
TEST_F(DisplayTest, OnlyModeTwoIsSupported) {
    EXPECT_STREQ(InitDisplay(1), "That mode of operation is not supported.");
    EXPECT_STREQ(InitDisplay(3), "That mode of operation is not supported.");
    EXPECT_EQ(gDirectDraw, nullptr);
}

TEST_F(DisplayTest, GreenMaskChoosesThePixelLayout) {
    for (bool five55 : {false, true}) {
        gRenderMode = 0;
        // This has to be set before InitDisplay, since the primary surface gets its format there
        // and ChoosePixelFormatFromPrimary only reads it afterwards.
        gDDDisplay555 = five55;
        ASSERT_EQ(InitDisplay(2), nullptr);
        ChoosePixelFormatFromPrimary();
        EXPECT_EQ(gPixel565, five55 ? 0 : 1);
        ReleaseDisplay();
    }
    gPixel565 = 1;
}

TEST_F(DisplayTest, DriverChoice) {
    struct Case {
        uint32_t mode;
        // One entry for each driver, in list order; the length of the list becomes
        // gDisplayDriverCount.
        std::vector<uint32_t> caps;
        bool ok;
        int chosen;
    } cases[] = {
        {0, {0}, true, 0},                          // one driver: taken without a look
        {0, {DDCAPS_3D, 0, DDCAPS_3D, 0}, true, 2},  // the last 3D-capable one wins
        {0, {0, 0}, false, -1},
        {1, {0, DDCAPS_3D}, true, 0},  // software modes take the first
    };
    for (const Case& c : cases) {
        gRenderMode = c.mode;
        gDisplayDriverCount = int32_t(c.caps.size());
        for (size_t i = 0; i < c.caps.size(); i++) gDisplayDrivers[i].caps.caps = c.caps[i];
        // Starting from -1, which is no valid index, shows that a successful choice really wrote
        // the result.
        gChosenDriver = -1;
        EXPECT_EQ(ChooseDriver(), c.ok);
        if (c.ok) {
            EXPECT_EQ(gChosenDriver, c.chosen);
        }
        // The entries are wiped so that no capability flags leak into the next case.
        for (size_t i = 0; i < c.caps.size(); i++) gDisplayDrivers[i] = DisplayDriver{};
    }
    gDisplayDriverCount = 0;
}

TEST_F(DisplayTest, ResultTextsAndBitDepthFlags) {
    LogCapture log;
    EXPECT_STREQ(DDErrorText(DD_OK), "The request completed successfully. ");
    EXPECT_TRUE(log.Contains("The request completed successfully. "));
    // Without this the loop below could find a text logged by the calls above.
    log.Clear();
    // The rows players quote in reports read word for word.
    const std::pair<HRESULT, const char*> rows[] = {
        {DDERR_GENERIC, "There is an undefined error condition. "},
        {DDERR_NO3D, "No 3-D hardware or emulation is present. "},
        {DDERR_OUTOFVIDEOMEMORY, "DirectDraw does not have enough display memory to perform the operation. "},
        {DDERR_WASSTILLDRAWING,
         "The previous blit operation that is transferring information to or from this surface is incomplete. "},
        {DDERR_UNSUPPORTEDMODE, "The display is currently in an unsupported mode. "},
    };
    for (auto [code, text] : rows) {
        EXPECT_STREQ(DDErrorText(code), text);
        EXPECT_TRUE(log.Contains(text)) << text;
    }
    // An unknown code still gets a text to show, but nothing is written to the log.
    EXPECT_STREQ(DDErrorText(12345), "Unknown error.");
    EXPECT_FALSE(log.Contains("Unknown error."));
    // Depths without a DirectDraw flag, such as 12 and 0, must give 0.
    const std::pair<int, uint32_t> depths[] = {{1, DDBD_1}, {2, DDBD_2},   {4, DDBD_4}, {8, DDBD_8},
                                               {16, DDBD_16}, {24, DDBD_24}, {32, DDBD_32}, {12, 0}, {0, 0}};
    for (auto [bits, flag] : depths) EXPECT_EQ(DDBitDepthFlag(bits), flag) << bits;
}

TEST_F(DisplayTest, TextureSurfaces) {
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    const uint16_t pixels[6] = {0x7C1F, 1, 2, 3, 4, 0xFFFF};
    struct Case {
        uint8_t explicitFormats, staging;
        int alpha;
        // With explicit formats on, the alpha argument picks 4444 over 1555; with them off the
        // surface is 565 whatever alpha says.
        DDFormat format;
    } cases[] = {{1, 0, 0, kFmt1555}, {1, 1, 1, kFmt4444}, {0, 1, 1, kFmt565}, {0, 0, 0, kFmt565}};
    for (const Case& c : cases) {
        gTexture1555 = c.explicitFormats;
        gTextureStaging = c.staging;
        D3DTexture* tex = nullptr;
        DDSurface* surface = nullptr;
        uint32_t h = CreateTextureSurface(gDirectDraw, gD3DDevice, &tex, &surface, pixels, 3, 2, 0x7C1F, c.alpha);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(surface->format, c.format);
        EXPECT_TRUE(surface->hasSrcKey);
        EXPECT_EQ(surface->srcKeyLow, 0x7C1F);
        // A row is 3 pixels of 2 bytes, so byte 6 + 4 = 10 is the low byte of the third pixel in
        // row 1, the 0xFFFF at index 5 of the source.
        EXPECT_EQ(surface->pixels[2 * 3 * 1 + 4], 0xFF) << "row 1 copied at the surface's pitch";
        // The device accepting the handle shows that it names a live texture.
        EXPECT_EQ(D3DSetRenderState(gD3DDevice, D3DRENDERSTATE_TEXTUREHANDLE, h), DD_OK);
        D3DReleaseTexture(tex);
        DDReleaseSurface(surface);
    }
    // Too big a texture is refused with the Part's lines; nothing is handed out.
    LogCapture log;
    std::vector<uint16_t> big(5000);
    D3DTexture* tex = reinterpret_cast<D3DTexture*>(1);
    // The pointer starts out non-null, so finding null after the failed call proves that the call
    // cleared it.
    DDSurface* surface = reinterpret_cast<DDSurface*>(1);
    EXPECT_EQ(CreateTextureSurface(gDirectDraw, gD3DDevice, &tex, &surface, big.data(), 5000, 1, 0, 1), 0u);
    EXPECT_EQ(surface, nullptr);
    EXPECT_TRUE(log.Contains("Error creating texture surface for texture"));
    EXPECT_TRUE(log.Contains("Alpha failed"));
    // The software modes make no textures.
    gRenderMode = 1;
    EXPECT_EQ(CreateTextureSurface(gDirectDraw, gD3DDevice, &tex, &surface, pixels, 3, 2, 0, 0), 0u);
}

TEST_F(DisplayTest, BackgroundColourConversion) {
    struct Case {
        uint8_t p565;
        uint32_t rgb;
        // Channels are scaled and rounded down, not shifted. For 0x808080 in 565, 128 * 31 / 255
        // gives 15 and 128 * 63 / 255 gives 31, which pack to 0x7BEF; plain shifts would give
        // 0x8410.
        uint16_t want;
    } cases[] = {{1, 0xFFFFFF, 0xFFFF}, {0, 0xFFFFFF, 0x7FFF}, {1, 0x808080, 0x7BEF},
                 {0, 0x0000FF, 0x001F}, {1, 0x010101, 0x0000}};
    for (const Case& c : cases) {
        gPixel565 = c.p565;
        EXPECT_EQ(BackgroundColour(c.rgb), c.want) << std::hex << c.rgb;
    }
    gPixel565 = 1;
}

TEST_F(DisplayTest, FrameEndFlipsThenClears) {
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    ChoosePixelFormatFromPrimary();
    PresentedFrame before{};
    // The serial taken here is the base for counting flips, as earlier tests may have presented
    // frames too.
    DDCopyPresentedFrame(&before);
    // Something drawn: one white pixel and a depth.
    ColourFill(gBackBuffer, DDBLT_COLORFILL, 0x1234);
    gBackBuffer->pixels[0] = 0xFF, gBackBuffer->pixels[1] = 0xFF;
    // Made-up counts, so that the reset at the frame end can be seen.
    gStateChanges = 7, gTriangleCount = 9;
    gFlipEnabled = 0;
    // A skipped flip still counts as success, so the caller gets no error text.
    EXPECT_EQ(FlipAndClear(1), nullptr);
    EXPECT_EQ(gStateChanges, 7u) << "nothing happens while flips are off";
    EXPECT_EQ(gBackBuffer->pixels[0], 0xFF);
    gFlipEnabled = 1;
    // The background is the render copy's fog colour; the live one may already be the next tick's.
    gFogColour = 0x00FF00;
    // Red and green tell the two sources apart: the cleared buffer reads 0xF800 for the render
    // copy's red, and would read 0x07E0 for the live green.
    gRenderSnapshot.scene.fogColour = 0xFF0000;
    EXPECT_EQ(FlipAndClear(1), nullptr);
    EXPECT_EQ(gStateChanges, 0u);
    EXPECT_EQ(gTriangleCount, 0u);
    PresentedFrame shown{};
    ASSERT_TRUE(DDCopyPresentedFrame(&shown));
    // Only one step up, so the call made while flips were off presented nothing.
    EXPECT_EQ(shown.serial, before.serial + 1);
    EXPECT_EQ(shown.width, 640);
    // The presented picture holds what was drawn before the clear: the white pixel, then the fill
    // colour.
    EXPECT_EQ(shown.rgb[0], 0xFFFFFFu);
    EXPECT_EQ(shown.rgb[1], DDPixelToRGB(kFmt565, 0x1234));
    // The new back buffer holds the level's background colour, the depth is 0.
    EXPECT_EQ(gBackBuffer->pixels[0] | gBackBuffer->pixels[1] << 8, 0xF800);
    // Depth 0 is the farthest value under the greater-than test, so the next frame can draw
    // everywhere.
    EXPECT_EQ(gZBuffer->pixels[100], 0);
    gFogColour = 0;
    ResetSnapshots();
}

// The software picture's size in force: the frame end hands it to the game, which sees it a
// tick later; a picture shown by the game thread sets it at once.
TEST_F(DisplayTest, FrameEndHandsTheDisplayScaleBack) {
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    gDisplayScale = 0.7;
    // The render copy says state 4 while the live state is 1. The scale that comes back must be
    // 0.5, the render copy's, and not the 1.0 that state 1 gives.
    gRenderSnapshot.gameState = 4;
    gRenderSnapshot.displayScaleSetting = 0.5;
    gGameState = 1;
    EXPECT_EQ(FlipAndClear(1), nullptr);
    EXPECT_EQ(gDisplayScale, 0.7) << "not before the game applies the hand-over";
    // The hand-over takes two steps in this order: the render side posts its value, then the game
    // side applies it. Only the second changes gDisplayScale.
    PostRenderHandover();
    ApplyRenderHandover();
    EXPECT_EQ(gDisplayScale, 0.5);
    gRenderSnapshot.gameState = 1;
    FlipAndClear(1);
    PostRenderHandover();
    ApplyRenderHandover();
    EXPECT_EQ(gDisplayScale, 1.0) << "outside a level";
    // The live values now differ from the render copy, which still holds state 1 and 0.5.
    // FlipPicture must use the live ones and needs no hand-over.
    gGameState = 4;
    gDisplayScaleSetting = 0.25;
    EXPECT_EQ(FlipPicture(), nullptr);
    EXPECT_EQ(gDisplayScale, 0.25);
    gDisplayScaleSetting = 0.4875;
    gDisplayScale = 1.0;
    ResetSnapshots();
}

TEST_F(DisplayTest, TriangleSubmissionCounts) {
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    D3DTLVERTEX v[4] = {};
    const uint16_t idx[7] = {0, 1, 2, 0, 2, 3, 1};
    gTriangleCount = 0, gStateChanges = 0;
    // Two vertices cannot make a triangle, and neither can zero indices, so both calls must leave
    // the count alone.
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 2, idx, 6, 0);
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, idx, 0, 0);
    EXPECT_EQ(gTriangleCount, 0u);
    // Seven indices make two whole triangles; the one left over is ignored.
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, idx, 7, 0);
    EXPECT_EQ(gTriangleCount, 2u);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    EXPECT_EQ(gStateChanges, 1u);
    LogCapture log;
    // 7 is not a Direct3D primitive type, so the device call fails and the failure must reach the
    // log.
    DrawIndexedTriangles(7, D3DVT_TLVERTEX, v, 4, idx, 6, 0);
    EXPECT_TRUE(log.Contains("DrawPrimitive Failure"));
    gRenderMode = 1;  // the software modes count triangles but make no device calls
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    EXPECT_EQ(gStateChanges, 1u);
}

TEST_F(DisplayTest, BackdropQuadFillsTheScreen) {
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    // Four pixels of pure green in 565, a value the cleared back buffer does not have by chance.
    std::vector<uint16_t> px(4, 0x07E0);
    D3DTexture* tex = nullptr;
    DDSurface* surface = nullptr;
    uint32_t h = CreateTextureSurface(gDirectDraw, gD3DDevice, &tex, &surface, px.data(), 2, 2, 0, 0);
    SetBackdropTexture(h);
    EXPECT_EQ(DrawBackdrop(), 0);
    // These are the four corners of the 640 by 480 picture, so a quad that falls a pixel short on
    // any side is caught.
    for (int i : {0, 639, 640 * 479, 640 * 480 - 1})
        EXPECT_EQ(gBackBuffer->pixels[2 * i] | gBackBuffer->pixels[2 * i + 1] << 8, 0x07E0) << i;
    // Once the backdrop is drawn, the depth test must be on and texture addressing must wrap for
    // whatever is drawn next.
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_ZENABLE], 1u);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_TEXTUREADDRESSU], D3DTADDRESS_WRAP);
    D3DReleaseTexture(tex);
    DDReleaseSurface(surface);
}

// Flips from another thread while the main thread reads the picture.
TEST_F(DisplayTest, FlipsFromAnyThreadReachThePresenter) {
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    PresentedFrame start{};
    DDCopyPresentedFrame(&start);
    std::thread renderer([] {
        for (int i = 0; i < 20; i++) FlipAndClear(1);
    });
    PresentedFrame f{};
    // What is read here depends on thread timing, so nothing is asserted; the loop only makes
    // reads and window updates overlap the flips.
    for (int i = 0; i < 20; i++) DDCopyPresentedFrame(&f), DDPresentToWindow();
    // The final serial is fixed only after the join, when all 20 flips are done.
    renderer.join();
    ASSERT_TRUE(DDCopyPresentedFrame(&f));
    EXPECT_EQ(f.serial, start.serial + 20);
}

// A small reader of the 24-bit files the screenshot writes.
struct Bmp {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;  // top row first
};
// Accepts only uncompressed 24-bit files with a positive height and returns false for the rest.
// Rows are appended to out->bgr, so the caller passes an empty Bmp.
bool ReadBmp(const std::string& path, Bmp* out) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
    auto u32 = [&](size_t o) { return uint32_t(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | uint32_t(d[o + 3]) << 24); };
    // The size test comes first because the header reads below reach byte 53; a shorter file stops
    // here before any of them.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || u32(2) != d.size()) return false;
    uint32_t offset = u32(10);
    out->width = int32_t(u32(18)), out->height = int32_t(u32(22));
    if ((d[28] | d[29] << 8) != 24 || u32(30) != 0 || out->width <= 0 || out->height <= 0) return false;
    // Rows in the file are padded to a multiple of 4 bytes: a width of 3 takes 9 bytes and is
    // stored in 12. At 640 wide the 1920 bytes need no padding.
    size_t stride = (size_t(out->width) * 3 + 3) & ~size_t(3);
    if (offset + stride * out->height > d.size()) return false;
    // The file stores its bottom row first, so reading from the last stored row back puts the top
    // row first, with the padding dropped.
    for (int y = out->height - 1; y >= 0; y--)
        out->bgr.insert(out->bgr.end(), d.begin() + offset + stride * y,
                        d.begin() + offset + stride * y + out->width * 3);
    return true;
}

TEST_F(DisplayTest, ScreenshotsTakeTheFirstFreeNumbers) {
    TempDir dir;
    InstallFolder folder(dir.path);
    // Numbers 0 and 2 are taken, so the four saves below must land on 1, 3, 4 and 5 and leave the
    // existing files alone.
    fclose(fopen((dir / "brisko0000.bmp").c_str(), "w"));
    fclose(fopen((dir / "brisko0002.bmp").c_str(), "w"));
    for (uint8_t p565 : {1, 0}) {
        gPixel565 = p565;
        // The two flags must agree: this one sets the layout of the surface, gPixel565 how its
        // pixels are understood.
        gDDDisplay555 = !p565;
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        // White in the top-left corner, pure red at the bottom right.
        gBackBuffer->pixels[0] = 0xFF, gBackBuffer->pixels[1] = p565 ? 0xFF : 0x7F;
        uint16_t red = p565 ? 0xF800 : 0x7C00;
        // Byte offset of the bottom right pixel, at two bytes a pixel; the low byte is stored
        // first.
        size_t last = (640 * 480 - 1) * 2;
        gBackBuffer->pixels[last] = uint8_t(red), gBackBuffer->pixels[last + 1] = uint8_t(red >> 8);
        LogCapture log;
        EXPECT_EQ(SaveScreenshot(), 1);
        EXPECT_TRUE(log.Contains("saving bitmap "));
        ReleaseDisplay();
    }
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    EXPECT_EQ(SaveScreenshot(), 1);
    EXPECT_EQ(SaveScreenshot(), 1);
    for (const char* n : {"brisko0001.bmp", "brisko0003.bmp", "brisko0004.bmp", "brisko0005.bmp"}) {
        Bmp b;
        ASSERT_TRUE(ReadBmp(dir / n, &b)) << n;
        EXPECT_EQ(b.width, 640);
        EXPECT_EQ(b.height, 480);
    }
    for (const char* n : {"brisko0001.bmp", "brisko0003.bmp"}) {
        Bmp b;
        ReadBmp(dir / n, &b);
        // Full white comes out as 248, which is 31 * 8: five bits a channel moved up, with the low
        // three left at 0. Green gives the same in the 565 pass, although it has six bits there.
        EXPECT_EQ(b.bgr[0], 248);
        EXPECT_EQ(b.bgr[1], 248);
        EXPECT_EQ(b.bgr[2], 248);
        // Pixels are stored blue, green, red, so pure red shows up in the third byte.
        size_t last = b.bgr.size() - 3;
        EXPECT_EQ(b.bgr[last], 0);
        EXPECT_EQ(b.bgr[last + 1], 0);
        EXPECT_EQ(b.bgr[last + 2], 248);
        // A standard reader agrees on the header.
        std::string cmd = "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                          "assert d[:2]==b'BM' and struct.unpack('<I',d[2:6])[0]==len(d)==921654; "
                          "w,h,p,b=struct.unpack('<iiHH',d[18:30]); assert (w,h,p,b)==(640,480,1,24)\" " +
                          (dir / n);
        // The expected length is the 54-byte header plus 640 * 480 * 3 = 921600 bytes. A failed
        // assert makes python3 exit with a non-zero code.
        EXPECT_EQ(system(cmd.c_str()), 0) << n;
    }
    EXPECT_EQ(gScreenshotNumber, 5u) << "the next search starts at the last name used";
    gPixel565 = 1;
}

TEST_F(DisplayTest, SoftwareModeScreenshotGoesThroughThePalette) {
    TempDir dir;
    InstallFolder folder(dir.path);
    gRenderMode = 2;
    ASSERT_EQ(InitDisplay(2), nullptr);
    DDPalette* palette = nullptr;
    ASSERT_EQ(DDCreatePalette(gDirectDraw, nullptr, &palette), DD_OK);
    const DDPaletteEntry teal = {0, 128, 128, 0};
    DDSetPaletteEntries(palette, 3, 1, &teal);
    // The palette hangs on the primary surface, while the picture saved is the back buffer's; its
    // indices are looked up there.
    ASSERT_EQ(DDSetPalette(gPrimarySurface, palette), DD_OK);
    // On the 8-bit surface the fill value is a palette index, here the teal entry set above.
    ColourFill(gBackBuffer, DDBLT_COLORFILL, 3);
    EXPECT_EQ(SaveScreenshot(), 1);
    Bmp b;
    ASSERT_TRUE(ReadBmp(dir / "brisko0000.bmp", &b));
    EXPECT_EQ(b.bgr[0], 128);
    EXPECT_EQ(b.bgr[1], 128);
    EXPECT_EQ(b.bgr[2], 0);
    // The palette is detached before it is released, so the primary surface does not keep a
    // pointer to it when TearDown runs.
    DDSetPalette(gPrimarySurface, nullptr);
    DDReleasePalette(palette);
}

TEST_F(DisplayTest, ScreenshotIntoAMissingFolderIsRefused) {
    InstallFolder folder("/nonexistent/brisko");
    gRenderMode = 0;
    ASSERT_EQ(InitDisplay(2), nullptr);
    LogCapture log;
    EXPECT_EQ(SaveScreenshot(), 0);
    // The match stops before the number, so it does not depend on where the screenshot count
    // stands.
    EXPECT_TRUE(log.Contains("cant open bitmap file /nonexistent/brisko/brisko"));
}

}  // namespace
