// A pool, an install folder with data\textures and a display, for the texture tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/jalloc.h"
#include "core/namehash.h"
#include "render/display.h"
#include "render/texbank.h"
#include "world/banks.h"
#include "render/tuvo.h"
#include "support/install_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/texture_reset.h"
#include "tools/lib/fla2pack.h"
#include "tools/lib/texwrite.h"

// Gives a texture test an 8 MB pool, a temporary install folder and known texture settings, and
// builds small paletted pictures for its banks. SetUp hands the pool to the allocator before it
// starts the image library and the bank services. A test then writes files with WriteBank or
// WriteRaw and looks up loaded records by hashed name with Find. The saved settings are read as
// the fixture is constructed, before SetUp overwrites them, and TearDown puts them back.
struct TextureTest : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(8u << 20);
    TempDir dir;
    InstallFolder folder{dir.path};
    uint32_t savedMode = gRenderMode;
    uint8_t savedAlpha = gAlphaTextures, saved565 = gPixel565, saved1555 = gTexture1555;
    uint8_t savedBlit = gTextureBlitUpload;

    void SetUp() override {
        JallocInit(pool.data(), uint32_t(pool.size()));
        std::filesystem::create_directories(dir / "data/textures");
        TUVO_Init();
        InitBankServices();
        gRenderMode = 0;
        gAlphaTextures = 1;
        gPixel565 = 1;
        gTexture1555 = 0;
    }
    void TearDown() override {
        // The release comes first, while the render mode and pixel settings are still the test's
        // own and the pool member is still alive.
        ReleaseTexturesAndDisplay();
        gRenderMode = savedMode;
        gAlphaTextures = savedAlpha, gPixel565 = saved565, gTexture1555 = saved1555;
        gTextureBlitUpload = savedBlit;
        // Set to a fixed 16, not to a saved value.
        gScreenBpp = 16;
    }
    // The display of the current render mode.
    void Display() { ASSERT_EQ(InitDisplay(2), nullptr); }
    std::string TexturePath(const std::string& file) { return dir / ("data/textures/" + file); }
    // The same file as the game names it.
    std::string GamePath(const std::string& file) { return dir.path + "/data\\textures\\" + file; }
    void WriteBank(const std::string& file, const std::vector<TexSource>& t, bool packed = false) {
        std::vector<uint8_t> image = WriteTextureBank(t);
        // Packing takes the finished bank image as a whole, headers included.
        if (packed) image = Fla2Pack(image.data(), image.size());
        ASSERT_TRUE(WriteFile(TexturePath(file), image));
        PlatFlushPathCache();
    }
    void WriteRaw(const std::string& file, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFile(TexturePath(file), bytes));
        PlatFlushPathCache();
    }
    static TextureRecord* Find(const char* name) {
        TextureRecord* r = nullptr;
        FindTexture(&r, NameHash(name), 0);
        return r;
    }
};

// A 4-bit texture of one palette index everywhere, its 16 colours given (5-5-5-1).
inline TexSource Pal4(const std::string& name, int w, int h, uint8_t index,
                      std::vector<uint16_t> palette = {}) {
    TexSource t;
    t.name = name;
    t.width = uint16_t(w), t.height = uint16_t(h);
    t.texelSize = 0;
    // Two texels share a byte and an odd count rounds up: 3 x 3 with index 5 gives five bytes of
    // 0x55.
    t.texels.assign(size_t((w * h + 1) / 2), uint8_t(index << 4 | index));
    if (palette.empty())
        for (int i = 0; i < 16; i++) palette.push_back(uint16_t(i << 11 | 1));
    // A shorter palette is filled up with zeros, a longer one cut to 16.
    palette.resize(16, 0);
    t.palette = palette;
    return t;
}

inline TexSource Pal8(const std::string& name, int w, int h, uint8_t index) {
    TexSource t;
    t.name = name;
    t.width = uint16_t(w), t.height = uint16_t(h);
    t.texelSize = 1;
    t.texels.assign(size_t(w) * h, index);
    // The low five bits of the index go to the top field and its high five to the lowest, so no
    // two entries are alike: 200 gives 0x4033.
    for (int i = 0; i < 256; i++) t.palette.push_back(uint16_t((i & 31) << 11 | (i >> 3 & 31) << 1 | 1));
    return t;
}
