// Tests of reading Brisko.cfg: field order, render modes, a missing file, bad files and the writer's layout.
#include <gtest/gtest.h>

#include <cstring>

#include "core/config.h"
#include "loop/startup.h"
#include "platform/d3d.h"
#include "core/keyboard.h"
#include "core/timers.h"
#include "core_support.h"
#include "frontend/states.h"
#include "render/display.h"
#include "tools/lib/cfgwrite.h"
#include "world/banks.h"

namespace {
// Checks how the bytes of Brisko.cfg become global settings, and that a refused file leaves those
// settings alone. A test fills a ConfigValues, EncodeConfig turns it into bytes, WriteCfg puts
// them into the scratch install folder, and ReadConfiguration loads them; the test then looks at
// the globals and the captured log. The globals outlive a test, so Reset runs before and after
// each one, and again between the cases of a table.
class Config : public testing::Test {
  protected:
    ScratchInstall install;
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        gRenderMode = 0;
        gLanguage = 0;
        gAlphaTextures = 1;
        gBilinearFilter = gTexture1555 = gTextureBlitUpload = gTextureStaging = 0;
        gLowDetailHand = gSpriteBall = 0;
        gTitleBanksLoaded = 0;
        // Not 0, so that a load which sets the menu page to 0 can be told from one which leaves it
        // alone.
        gMenuPage = 3;
        gDisplayScaleSetting = 0.4875;
        gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
        memset(gKeyBindings, 0, sizeof gKeyBindings);
        gD3DBandThreads = MachineBands();
    }
    // The count the device started with, taken on first use: a static's initialiser here could run
    // before the device's own.
    static int MachineBands() {
        // Reset makes the first call during SetUp, before a test here has read a file, so the
        // count is kept before a config can change it.
        static const int bands = gD3DBandThreads;
        return bands;
    }
    void WriteCfg(const std::vector<uint8_t>& bytes) { install.Write("Brisko.cfg", bytes); }
    // Settings still at their values at load?
    void ExpectDefaults() {
        EXPECT_EQ(gRenderMode, 0u);
        EXPECT_EQ(gLanguage, 0);
        EXPECT_EQ(gAlphaTextures, 1);
        // Reading a good default file turns this to 1, so a 0 shows that nothing from the file was
        // applied.
        EXPECT_EQ(gTextureStaging, 0);
        EXPECT_EQ(gKeyBindings[kBindA].key, 0);
    }
};

TEST_F(Config, FieldsAreReadInFileOrder) {
    ConfigValues v = DefaultConfigValues();
    // Only the low byte of an option counts: 0x100 reads as off here, and 0x201 below reads as on.
    v.options[0] = 0x100;  // low byte 0
    v.options[1] = 1;
    v.options[2] = 0x201;
    v.options[3] = 1;
    v.language = 6;
    v.bindings[kBindB] = {"FIRE", 1, 35};
    WriteCfg(EncodeConfig(v));
    ReadConfiguration();
    EXPECT_TRUE(install.Logged("found config file, loading values"));
    EXPECT_EQ(gAlphaTextures, 0);
    EXPECT_EQ(gBilinearFilter, 1);
    EXPECT_EQ(gTexture1555, 1);
    EXPECT_EQ(gTextureBlitUpload, 1);
    EXPECT_EQ(gTextureStaging, 1);
    EXPECT_EQ(gLanguage, 6);
    // This binding was not touched above, so it shows the default key coming through the file.
    EXPECT_EQ(gKeyBindings[kBindStickLeft].key, 0x25);
    EXPECT_STREQ(gKeyBindings[kBindB].name, "FIRE");
    EXPECT_EQ(gKeyBindings[kBindB].isJoystick, 1);
    EXPECT_EQ(gKeyBindings[kBindB].key, 35);
    EXPECT_EQ(gMenuPage, 0);
    EXPECT_EQ(gTitleBanksLoaded, 1);
}

TEST_F(Config, RenderModes) {
    struct Case {
        uint32_t mode;
        uint8_t lowDetail, spriteBall;
        double scale;
        float clipRight;
        bool menuPage0;
    } cases[] = {
        {0x100, 0, 0, 0.4875, 640, true}, {1, 1, 1, 0.4875, 638, false}, {2, 0, 1, 0.4875, 638, false},
        {3, 0, 0, 0.975, 638, false},
    };
    for (const Case& c : cases) {
        // Without this, flags set by one mode, such as the low detail hand of mode 1, would carry
        // over into the next case.
        Reset();
        ConfigValues v = DefaultConfigValues();
        v.renderMode = c.mode;
        WriteCfg(EncodeConfig(v));
        ReadConfiguration();
        // Mode 0x100 has a low byte of 0 and behaves as mode 0: the clip area is the full 0 to 640
        // by 480. Modes 1 to 3 draw it in to 1, 638 and 478.
        EXPECT_EQ(gRenderMode & 0xFF, c.mode & 0xFF);
        EXPECT_EQ(gLowDetailHand, c.lowDetail) << c.mode;
        EXPECT_EQ(gSpriteBall, c.spriteBall) << c.mode;
        EXPECT_EQ(gDisplayScaleSetting, c.scale) << c.mode;
        EXPECT_EQ(gClipRight, c.clipRight) << c.mode;
        EXPECT_EQ(gClipLeft, c.clipRight == 640 ? 0.0f : 1.0f) << c.mode;
        EXPECT_EQ(gClipBottom, c.clipRight == 640 ? 480.0f : 478.0f) << c.mode;
        EXPECT_EQ(gMenuPage == 0, c.menuPage0) << c.mode;
    }
}

// The file's first word names the device's drawing threads; 0 or a count it cannot use keeps the
// machine's own, and the rest of the file is still read.
TEST_F(Config, BandThreadsFromTheFirstWord) {
    struct Case {
        // The largest count taken is 16; 17 falls back to the machine's count and is logged. A 0
        // falls back too, but without a message, as it is a valid way to ask for the default.
        uint32_t word;
        int threads;
        bool logged;
    } cases[] = {{0, MachineBands(), false}, {1, 1, false}, {3, 3, false}, {16, 16, false},
                 {17, MachineBands(), true}, {0xFFFFFFFFu, MachineBands(), true}};
    for (const Case& c : cases) {
        Reset();
        ConfigValues v = DefaultConfigValues();
        v.bandThreads = c.word;
        // Differs from the 0 that Reset leaves, so it shows that the fields after a refused thread
        // count are still read.
        v.language = 2;
        WriteCfg(EncodeConfig(v));
        ReadConfiguration();
        EXPECT_EQ(gD3DBandThreads, c.threads) << c.word;
        EXPECT_EQ(gLanguage, 2) << c.word;
        EXPECT_EQ(install.Logged("drawing threads! using"), c.logged) << c.word;
    }
    Reset();
}

TEST_F(Config, MissingFileKeepsDefaults) {
    // The scratch folder is new and no file has been written to it, so the open fails.
    ReadConfiguration();
    EXPECT_TRUE(install.Logged("couldn't open config file! using defaults"));
    ExpectDefaults();
}

TEST_F(Config, BadFilesAreRefused) {
    std::vector<uint8_t> good = EncodeConfig(DefaultConfigValues());
    // Returns a copy of the good file with one byte changed. Offset 20 is the low byte of the
    // render mode; 24 and 25 are the language, a signed little-endian 16-bit value, so 0x80 at 25
    // gives 0x8000, which is -32768.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* log;
    } cases[] = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 200), "not 242"},
        {"empty", {}, "is 0 bytes"},
        {"long", [&] { auto b = good; b.push_back(0); return b; }(), "is 243 bytes"},
        {"far too long", [&] { auto b = good; b.resize(1242); return b; }(), "is 1242 bytes"},
        {"language 7", with(24, 7), "language 7"},
        {"negative language", with(25, 0x80), "language -32768"},
        {"render mode 4", with(20, 4), "render mode 4"},
    };
    for (const Case& c : cases) {
        Reset();
        // A message left by an earlier case could otherwise satisfy the check for this one.
        install.ClearLog();
        WriteCfg(c.bytes);
        ReadConfiguration();
        EXPECT_TRUE(install.Logged(c.log)) << c.what << "\n" << install.Log();
        ExpectDefaults();
    }
}

TEST_F(Config, AKeyNameMayFillAllSixteenBytes) {
    std::vector<uint8_t> b = EncodeConfig(DefaultConfigValues());
    // Binding 3 starts at 26 + 18 * 3 = 80, and its name follows a two-byte key, at 82. The text
    // fills all 16 bytes and leaves no room for a terminator.
    memcpy(&b[26 + 18 * 3 + 2], "KEYPAD-PLUS-KEYS", 16);
    WriteCfg(b);
    ReadConfiguration();
    EXPECT_EQ(gTextureStaging, 1) << install.Log();
    // Compared by length, because a string compare would run past a name that has no terminator.
    EXPECT_EQ(0, memcmp(gKeyBindings[3].name, "KEYPAD-PLUS-KEYS", 16));
}

TEST_F(Config, WriterMatchesTheLayout) {
    ConfigValues v = DefaultConfigValues();
    v.renderMode = 0x01020304;
    v.language = 0x0506;
    std::vector<uint8_t> b = EncodeConfig(v);
    ASSERT_EQ(b.size(), kConfigBytes);
    // Numbers are stored low byte first, so 0x01020304 puts 4 at offset 20 and 1 at 23.
    EXPECT_EQ(b[20], 4);
    EXPECT_EQ(b[23], 1);
    EXPECT_EQ(b[24], 6);
    EXPECT_EQ(b[25], 5);
    EXPECT_EQ(b[26], v.bindings[0].key);
    EXPECT_EQ(0, memcmp(&b[28], v.bindings[0].name, 16));
    EXPECT_EQ(b[26 + 18 * 11], v.bindings[11].key);
    ConfigValues back;
    // The values above suit a check of byte order but are out of the range a reader accepts, so
    // valid ones go in before the parse.
    v.language = 2;
    v.renderMode = 1;
    b = EncodeConfig(v);
    ASSERT_TRUE(ParseConfig(b.data(), b.size(), &back));
    EXPECT_EQ(back.renderMode, 1u);
    EXPECT_STREQ(back.bindings[kBindCRight].name, v.bindings[kBindCRight].name);
}
}  // namespace
