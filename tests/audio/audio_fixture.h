// A fresh sound state on the null output, an install folder of our own, and the log.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "loop/gameloop.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/mainwindow.h"
#include "loop/startup.h"
#include "core/install.h"
#include "frontend/states.h"
#include "platform/plat_path.h"
#include "player/camera.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/sfxlib_writer.h"
#include "core/view.h"

// Mono 16-bit data holding one value, the easiest level to read back from the mix.
inline std::vector<uint8_t> Dc16(int frames, int16_t value) {
    std::vector<uint8_t> d;
    for (int i = 0; i < frames; i++) {
        // Low byte first, as WAV data has it: 8000 is 0x1F40 and goes out as 0x40, 0x1F. The
        // unsigned cast keeps the shift well behaved for negative levels.
        d.push_back((uint8_t)value);
        d.push_back((uint8_t)((uint16_t)value >> 8));
    }
    return d;
}

// The data is mono 16-bit whatever the rate, so an entry takes two bytes a frame: 100 frames make
// the 200 bytes that tests expect as the sample's size.
inline SfxEntry Entry(const char* name, int frames, int16_t value = 8000, uint32_t rate = 22050) {
    return {name, PcmFormat(rate, 1, 16), Dc16(frames, value), 0};
}

class AudioTest : public testing::Test {
protected:
    TempDir temp;
    // Initialised from temp, so it must stay declared after it.
    std::filesystem::path dir = temp.path;
    LogCapture log;
    // One MiB for the allocator. As a member it outlives TearDown, so the sound state is reset
    // while this memory still exists.
    std::vector<uint8_t> pool = std::vector<uint8_t>(1 << 20);

    void SetUp() override {
        DSSetOutput(DSOutput::Null);
        ResetSoundForTests();
        std::filesystem::create_directories(dir / "data" / "sound");
        std::filesystem::create_directories(dir / "music");
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
        // Must follow the change of gInstallDir, or paths resolved under an earlier test's folder
        // could still be answered from the cache.
        PlatFlushPathCache();
        JallocInit(pool.data(), (uint32_t)pool.size());
        gPaused = 0;
        gTransitionFlags = 0;
        gFrameCount = 0;
        gGameState = 0;
        gMainWindow = 1;
        gCameraEye.position = {0, 0, 0};
        gCameraYaw = 0;
        PlatClearMessages();
    }
    void TearDown() override {
        ResetSoundForTests();
    }

    std::string LibraryPath() const { return (dir / "data" / "sound" / "ingame.sfx").string(); }
    void WriteLibrary(const std::vector<SfxEntry>& entries) {
        // A failed ASSERT in a helper leaves only the helper; the calling test records the failure
        // and carries on.
        std::string error;
        ASSERT_TRUE(WriteSfxLibrary(LibraryPath().c_str(), entries, &error)) << error;
    }
    void WriteRaw(const std::vector<uint8_t>& bytes) {
        // Replaces the whole file with the bytes as given, so malformed libraries can be written.
        // The temporary stream closes at the end of the statement, before anything reads the file.
        std::ofstream(LibraryPath(), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
    std::string Log() const { return log.Text(); }
    // Frames of the mix, interleaved left and right.
    static std::vector<int16_t> Mix(int frames) {
        // Two values per frame. Mixing also moves playback on, so tests call this just to let
        // short samples end.
        std::vector<int16_t> out((size_t)frames * 2);
        DSMixOutput(out.data(), frames);
        return out;
    }
};
