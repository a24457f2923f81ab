// The 2D layer on a real display: a pool, an install folder with the font glyphs drawn by the
// font tool, a texture bank of flat-coloured pictures, and the snapshot between the lists and
// the drawing.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/snapshot.h"
#include "frontend/fades.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/text.h"
#include "render/texture_fixture.h"
#include "support/render_fixture.h"

// The glyph pictures, drawn once per test program by the font tool.
inline const std::string& FontFolder() {
    static std::string folder = [] {
        std::string dir = std::filesystem::temp_directory_path() / ("brisko-fonts-" + std::to_string(getpid()));
        std::string cmd = "python3 " + std::string(BRISKO_TEST_DIR) + "/../tools/fontgen/gen_fonts.py " + dir;
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
        RemoveAtExit(dir);  // when the test program ends
        return dir;
    }();
    return folder;
}

// A picture of one colour framed by another, 4-bit.
inline TexSource Framed(const std::string& name, int w, int h, uint16_t inside, uint16_t frame) {
    TexSource t;
    t.name = name;
    t.width = uint16_t(w), t.height = uint16_t(h);
    t.texelSize = 0;
    t.texels.assign(size_t((w * h + 1) / 2), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t v = (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? 2 : 1;
            size_t i = size_t(y * w + x);
            t.texels[i / 2] |= uint8_t((i & 1) ? v : v << 4);
        }
    t.palette.assign(16, 0);
    t.palette[1] = inside;
    t.palette[2] = frame;
    return t;
}

struct TwoDTest : TextureTest {
    void SetUp() override {
        TextureTest::SetUp();
        RenderWorld::Reset();
        InitScreenBitmapList();
        InitBackdropList();
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
        SetTint(0, 0, 0);
        std::filesystem::copy(FontFolder() + "/data", dir / "data",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        PlatFlushPathCache();
    }
    void TearDown() override {
        FreeFonts();
        ClearTexts();
        uint32_t mode = gRenderMode;  // the textures are released by the mode they were made in
        RenderWorld::Reset();
        gRenderMode = mode;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
        TextureTest::TearDown();
    }
    // A display with the fonts and a bank of the named pictures.
    void Start(const std::vector<TexSource>& pictures) {
        Display();
        ASSERT_EQ(LoadFonts(), nullptr);
        if (!pictures.empty()) {
            WriteBank("generic.fla", pictures);
            LoadTextureBank(2);
        }
        Clear(0x000000);
    }
    static void Clear(uint32_t rgb) { ColourFill(gBackBuffer, DDBLT_COLORFILL, BackgroundColour(rgb)); }
    // What the game thread has listed, as the render thread gets it.
    static void Publish() {
        PublishSnapshot();
        ASSERT_TRUE(TakeSnapshot());
    }
    static std::vector<uint32_t> Screen() {
        std::vector<uint32_t> out;
        for (int y = 0; y < gBackBuffer->height; y++)
            for (int x = 0; x < gBackBuffer->width; x++) out.push_back(Pixel(x, y));
        return out;
    }
    static uint32_t Pixel(int x, int y) {
        const uint8_t* p = gBackBuffer->pixels.data() + y * gBackBuffer->pitch + x * 2;
        return DDPixelToRGB(gBackBuffer->format, uint16_t(p[0] | p[1] << 8));
    }
    // The software modes' 8-bit back buffer, every byte set to the index.
    static uint8_t* FillSoftwareScreen(uint8_t index) {
        DDSurfaceDesc lock{};
        EXPECT_EQ(DDLock(gBackBuffer, nullptr, &lock, 0), DD_OK);
        auto* px = static_cast<uint8_t*>(lock.surface);
        memset(px, index, size_t(lock.pitch) * lock.height);
        DDUnlock(gBackBuffer);
        return px;
    }
    void Golden(const std::string& name) { ExpectGolden(name, gBackBuffer->width, gBackBuffer->height, Screen()); }
};

constexpr uint16_t kRed = 0xF801, kGreen = 0x07C1, kBlue = 0x003F, kWhite = 0xFFFF, kYellow = 0xFFC1,
                   kGrey = 0x8421;
