// The intro and outro videos: a missing video, the every-other-line picture, skipping and the
// wait for Escape's release, the software modes' 16-bit display and their palette after, the
// render side holding off, the soundtrack, the pacing, and the videos refused or empty.
#include "frontend/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/mainwindow.h"
#include "loop/render_thread.h"
#include "platform/dsound.h"
#include "platform/plat_clock.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "render/display.h"
#include "render/texbank.h"
#include "support/install_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/smkwrite.h"

namespace {

constexpr uint32_t kMs = 1000;  // the script clock counts microseconds

// A clock whose sleeps run the test's script: keys pressed at set times, what the display
// looked like, and the sound the mixer played meanwhile.
struct ScriptClock {
    uint64_t now = 0;
    std::function<void()> onSleep;
};
ScriptClock* gScript = nullptr;
uint64_t ScriptCounter(void*) { return gScript->now; }
uint64_t ScriptFrequency(void*) { return 1000000; }
void ScriptSleep(void*, uint32_t ms) {
    gScript->now += (uint64_t)ms * kMs;
    if (gScript->onSleep) gScript->onSleep();
}
const PlatClock kScriptClock = {ScriptCounter, ScriptFrequency, ScriptSleep, nullptr};

struct Video : testing::Test {
    TempDir dir;
    InstallFolder install{dir.path};
    LogCapture log;
    ScriptClock clock;
    uint64_t firstSerial = 0;

    void SetUp() override {
        gScript = &clock;
        PlatSetClock(&kScriptClock);
        PlatResetKeys();
        PlatClearMessages();
        DSSetOutput(DSOutput::Null);
        gVideoPlaying = 0;
        std::filesystem::create_directories(dir / "video");
    }
    void TearDown() override {
        DropDisplay();
        PlatSetClock(nullptr);
        gScript = nullptr;
        PlatResetKeys();
    }
    // Between the cases of one test: no display, the clock back at 0, no keys down.
    void Fresh() {
        DropDisplay();
        clock = ScriptClock{};
        PlatResetKeys();
        log.Clear();
    }
    void DropDisplay() {
        DDReleaseSurface(gBackBuffer), gBackBuffer = nullptr;
        DDReleaseSurface(gPrimarySurface), gPrimarySurface = nullptr;
        if (gSwPalette) DDReleasePalette(gSwPalette), gSwPalette = nullptr;
        if (gDirectDraw) DDRelease(gDirectDraw), gDirectDraw = nullptr;
        gDDDisplay555 = false;
        gRenderMode = 0;
        gPixel565 = 1;
    }

    // The display as start-up leaves it: 16 bits for the device, 8 with the palette otherwise.
    void Display(bool software, bool is555) {
        gDDDisplay555 = is555;
        gPixel565 = is555 ? 0 : 1;
        gRenderMode = software ? 1 : 0;
        ASSERT_EQ(DDCreate(nullptr, &gDirectDraw), DD_OK);
        ASSERT_EQ(DDSetCooperativeLevel(gDirectDraw, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(DDSetDisplayMode(gDirectDraw, 640, 480, software ? 8 : 16), DD_OK);
        static const uint32_t kScreen[2] = {640, 480};
        gPrimarySurface = CreateSurface(gDirectDraw, DDSCAPS_PRIMARYSURFACE, 0, nullptr, 0, SRF_NORMAL);
        gBackBuffer = CreateSurface(gDirectDraw, DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE, DDSD_WIDTH | DDSD_HEIGHT,
                                    kScreen, 0, SRF_NORMAL);
        ASSERT_EQ(DDAddAttachedSurface(gPrimarySurface, gBackBuffer), DD_OK);
        if (software) {
            DDPaletteEntry entries[256] = {};
            entries[5] = {10, 200, 30, 0};
            ASSERT_EQ(DDCreatePalette(gDirectDraw, entries, &gSwPalette), DD_OK);
            DDSetPalette(gPrimarySurface, gSwPalette);
        }
        PresentedFrame f;
        firstSerial = DDCopyPresentedFrame(&f) ? f.serial : 0;
    }

    // Frames of one colour each, white (1) and black (0) alternating, with a steady hum.
    void WriteVideo(const char* name, uint32_t w, uint32_t h, int frames, bool sound = true) {
        SmkMovie m;
        m.width = w, m.height = h, m.frameRate = -6667;
        memset(m.palette + 3, 255, 3);
        for (int n = 0; n < frames; n++) m.frames.push_back(std::vector<uint8_t>(w * h, (uint8_t)(n % 2 == 0)));
        if (sound) {
            m.audioRate = 22050;
            for (int i = 0; i < frames * 1471; i++) m.audio.insert(m.audio.end(), {8000, -8000});
        }
        std::string error;
        ASSERT_TRUE(WriteSmk((dir / ("video/" + std::string(name))).c_str(), m, &error)) << error;
    }

    uint64_t Flips() const {
        PresentedFrame f;
        return DDCopyPresentedFrame(&f) ? f.serial - firstSerial : 0;
    }
    // Holds a key down from one moment (ms) to another.
    std::function<void()> Hold(int vk, uint64_t fromMs, uint64_t toMs) {
        return [this, vk, fromMs, toMs] { PlatSetKey(vk, clock.now >= fromMs * kMs && clock.now < toMs * kMs); };
    }
};

TEST_F(Video, AMissingVideoIsLoggedAndTheGameGoesOnToDraw) {
    for (bool software : {false, true}) {
        SCOPED_TRACE(software ? "software mode" : "device mode");
        Fresh();
        Display(software, false);
        EXPECT_EQ(SmackerPlay("missing.smk"), DD_OK);
        EXPECT_TRUE(log.Contains("SmackerStart: Couldn't open smack file '" + dir.path + "/video\\missing.smk'"));
        EXPECT_EQ(gVideoPlaying, 0);
        EXPECT_EQ(gVideo, nullptr);
        // Drawing is stopped for the caller to start; a published tick is not held off by a video.
        gTickDrawn = 0;
        EXPECT_EQ(RenderPass(), kRenderDrew);
        EXPECT_EQ(Flips(), 0u);
    }
}

TEST_F(Video, AHalfHeightVideoFillsEveryOtherLine) {
    struct Case {
        const char* name;
        bool software, is555;
        DDRect shown;  // what the video covers: the device mode leaves the edges
    };
    const Case cases[] = {
        {"device 565", false, false, {1, 0, 639, 478}},
        {"device 555", false, true, {1, 0, 639, 478}},
        {"software 565", true, false, {0, 0, 640, 480}},
        {"software 555", true, true, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Display(c.software, c.is555);
        WriteVideo("intro.smk", 640, 240, 1);
        EXPECT_EQ(SmackerPlay("intro.smk"), DD_OK);
        EXPECT_TRUE(log.Contains("Playing smack file '" + dir.path + "/video\\intro.smk' 640x480"));
        PresentedFrame f;
        ASSERT_TRUE(DDCopyPresentedFrame(&f));
        EXPECT_EQ(f.serial - firstSerial, 1u);
        int wrong = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                bool inside = x >= c.shown.left && x < c.shown.right && y >= c.shown.top && y < c.shown.bottom;
                uint32_t want = inside && y % 2 == 0 ? 0xFFFFFF : 0;
                wrong += f.rgb[(size_t)y * 640 + x] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Video, EscapeOrTheMouseEndsItAfterTheCurrentFrame) {
    struct Case {
        int vk;
        uint64_t releaseMs;
        uint64_t returnsMs;  // the key is let go before play returns only for Escape
    };
    // Frames at 0, 66.7 and 133.3 ms; the key goes down at 150 ms, in the wait after the third.
    const Case cases[] = {{VK_ESCAPE, 400, 400}, {VK_LBUTTON, 400, 201}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        Fresh();
        Display(false, false);
        WriteVideo("intro.smk", 64, 32, 10);
        clock.onSleep = Hold(c.vk, 150, c.releaseMs);
        EXPECT_EQ(SmackerPlay("intro.smk"), DD_OK);
        EXPECT_EQ(Flips(), 3u);
        EXPECT_GE(clock.now, c.returnsMs * kMs);
        EXPECT_LE(clock.now, (c.returnsMs + 2) * kMs);
        EXPECT_EQ(gVideoPlaying, 0);
    }
}

TEST_F(Video, AVideoOfHourLongFramesCanBeSkippedAfterASecond) {
    struct Case {
        const char* name;
        int32_t frameRate;
        uint64_t returnsMs;
    };
    // The mouse goes down at 50 ms. An ordinary frame is still shown to its end; a frame of an hour
    // is left a second into its wait.
    const Case cases[] = {{"frames of 400 ms", 400, 400}, {"frames of an hour", 3600000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Display(false, false);
        SmkMovie m;
        m.width = 64, m.height = 32, m.frameRate = c.frameRate;
        for (int n = 0; n < 3; n++) m.frames.push_back(std::vector<uint8_t>(64 * 32, (uint8_t)(n % 2)));
        std::string error;
        ASSERT_TRUE(WriteSmk((dir / "video/intro.smk").c_str(), m, &error)) << error;
        clock.onSleep = Hold(VK_LBUTTON, 50, 1u << 30);
        EXPECT_EQ(SmackerPlay("intro.smk"), DD_OK);
        EXPECT_EQ(Flips(), 1u);
        EXPECT_GE(clock.now, c.returnsMs * kMs);
        EXPECT_LE(clock.now, (c.returnsMs + 2) * kMs);
        EXPECT_EQ(gVideoPlaying, 0);
    }
}

TEST_F(Video, AQuitMessageEndsItAndIsLeftForTheTick) {
    // The quit comes at 100 ms, in the wait after the second frame; with Escape held from then
    // on and never let go, play still returns.
    for (bool escapeHeld : {false, true}) {
        SCOPED_TRACE(escapeHeld ? "Escape held" : "no key");
        Fresh();
        Display(true, false);
        WriteVideo("intro.smk", 64, 32, 10);
        bool posted = false;
        clock.onSleep = [&] {
            if (clock.now < 100 * kMs || posted) return;
            PlatPostQuitMessage(0);
            posted = true;
            if (escapeHeld) PlatSetKey(VK_ESCAPE, true);
        };
        EXPECT_EQ(SmackerPlay("intro.smk"), DD_OK);
        EXPECT_EQ(Flips(), 2u);
        EXPECT_LE(clock.now, 135 * kMs);
        EXPECT_EQ(gVideoPlaying, 0);
        EXPECT_EQ(gPrimarySurface->format, kFmtPal8);
        EXPECT_FALSE(PumpMessages());
    }
}

TEST_F(Video, SoftwareModesShowItAtSixteenBitsAndGetTheirPaletteBack) {
    for (bool is555 : {false, true}) {
        SCOPED_TRACE(is555 ? "555" : "565");
        Fresh();
        Display(true, is555);
        DDPalette* palette = gSwPalette;
        WriteVideo("outro.smk", 320, 240, 3);
        std::vector<DDFormat> during;
        clock.onSleep = [&] {
            during.push_back(gPrimarySurface->format);
            during.push_back(gBackBuffer->format);
        };
        EXPECT_EQ(SmackerPlay("outro.smk"), DD_OK);
        ASSERT_FALSE(during.empty());
        const DDFormat sixteen = is555 ? kFmt555 : kFmt565;
        for (DDFormat f : during) EXPECT_EQ(f, sixteen);
        EXPECT_EQ(gVideo565, is555 ? 0u : 1u);
        EXPECT_EQ(gPrimarySurface->format, kFmtPal8);
        EXPECT_EQ(gBackBuffer->format, kFmtPal8);
        EXPECT_EQ(gPrimarySurface->attached, gBackBuffer);
        EXPECT_EQ(gPrimarySurface->palette, palette);
        EXPECT_EQ(gBackBuffer->palette, palette);
        EXPECT_TRUE(log.Contains("Re-Creating frontbuffer."));
        EXPECT_TRUE(log.Contains("... and re-attaching it."));
    }
}

TEST_F(Video, WhileItPlaysOnlyItsFramesArePresentedAndItsSoundIsHeard) {
    Display(false, false);
    WriteVideo("intro.smk", 64, 32, 6);
    int renderPasses = 0, heldOff = 0, loud = 0;
    uint64_t flipsSeen = 0;
    bool flagged = true;
    std::vector<int16_t> out;
    clock.onSleep = [&] {
        flagged = flagged && gVideoPlaying == 1;
        // What the render thread would do with a tick waiting: nothing, and no flip.
        uint64_t before = Flips();
        gTickDrawn = 0;
        renderPasses++;
        heldOff += RenderPass() == kRenderVideo && Flips() == before;
        flipsSeen = Flips();
        out.assign(2 * 22, 0);  // the mixer's share of one millisecond
        DSMixOutput(out.data(), 22);
        for (int16_t s : out) loud += s == 8000 || s == -8000;
    };
    EXPECT_EQ(SmackerPlay("intro.smk"), DD_OK);
    EXPECT_TRUE(flagged);
    EXPECT_GT(renderPasses, 0);
    EXPECT_EQ(heldOff, renderPasses);
    EXPECT_EQ(flipsSeen, 6u);
    EXPECT_EQ(Flips(), 6u);
    EXPECT_GT(loud, 22 * 2 * 300) << "the hum plays for most of the 400 ms";
    // Six frames at 15 a second: the last is due at 333 ms and shown for its whole period.
    EXPECT_GE(clock.now, 400 * kMs);
    EXPECT_LE(clock.now, 402 * kMs);
}

TEST_F(Video, EmptyAndOversizedVideosEndAtOnce) {
    struct Case {
        const char* name;
        uint32_t w, h;
        int frames;
        bool refused;  // logged as a file that could not be opened
    };
    const Case cases[] = {
        {"no frames", 64, 32, 0, false},
        {"too wide", 644, 240, 2, true},
        {"too tall", 320, 484, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Display(true, false);
        WriteVideo("intro.smk", c.w, c.h, c.frames, false);
        EXPECT_EQ(SmackerPlay("intro.smk"), DD_OK);
        if (c.refused) {
            EXPECT_TRUE(log.Contains("SmackerStart: Couldn't open smack file"));
        }
        EXPECT_EQ(Flips(), 0u);
        EXPECT_LE(clock.now, 1 * kMs);
        EXPECT_EQ(gVideoPlaying, 0);
        EXPECT_EQ(gPrimarySurface->format, kFmtPal8);
    }
    EXPECT_EQ(SmackerFrame(), 1u) << "no video open";
}

TEST_F(Video, TheDemosIntroAndOutroPlayToTheirEnd) {
    for (const char* name : {"intro.smk", "outro.smk"}) {
        SCOPED_TRACE(name);
        Fresh();
        InstallFolder demo(BRISKO_DEMO_DIR);
        Display(false, false);
        int loud = 0;
        std::vector<int16_t> out(2 * 22);
        clock.onSleep = [&] {
            DSMixOutput(out.data(), 22);
            for (int16_t v : out) loud += v != 0;
        };
        EXPECT_EQ(SmackerPlay(name), DD_OK);
        EXPECT_TRUE(log.Contains(std::string("Playing smack file '") + BRISKO_DEMO_DIR + "/video\\" + name + "' 640x480"));
        EXPECT_EQ(Flips(), 45u);
        EXPECT_NEAR((double)clock.now, 45 * 66670.0, 2000.0) << "three seconds at 15 frames a second";
        EXPECT_GT(loud, 2 * 22 * 2000) << "its tune is heard";
    }
}

}  // namespace
