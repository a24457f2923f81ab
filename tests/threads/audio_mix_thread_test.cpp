// The mixer runs on the audio thread while the game thread plays, evicts, switches music and
// plays a video's soundtrack.
#include <atomic>
#include <thread>

#include "audio/audio_fixture.h"
#include "platform/cdaudio.h"
#include "platform/smack.h"
#include "tools/lib/smkwrite.h"

namespace {

// Each test prepares its files first, then starts a second thread that mixes 256 stereo frames at
// a time without pause until an atomic flag stops it. Meanwhile the test's own thread makes the
// game's calls, so the two meet in the mixer's shared state. The thread uses the flag by
// reference, so it is joined before the test ends.
class AudioThreadTest : public AudioTest {};

TEST_F(AudioThreadTest, GameThreadPlaysWhileTheAudioThreadMixes) {
    std::vector<SfxEntry> entries;
    for (const char* n : {"malwkl.wav", "malwkr.wav", "malstamp.wav", "malmoo.wav"}) entries.push_back(Entry(n, 4000));
    WriteLibrary(entries);
    ASSERT_TRUE(InitSoundEffects());
    std::vector<uint8_t> track = Dc16(2000, 3000);
    for (const char* t : {"track02.wav", "track03.wav"})
        ASSERT_TRUE(WriteWav((dir / "music" / t).c_str(), PcmFormat(22050, 1, 16), track));
    PlatFlushPathCache();
    ASSERT_EQ(InitCDaudio(), 0u);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<int16_t> out(256 * 2);
        while (!stop) DSMixOutput(out.data(), 256);
    });
    for (int i = 0; i < 300; i++) {
        // Cycles through effects 4 to 7; the third argument wraps at 256, so i = 37 gives 259,
        // passed as 3.
        PlaySfx(4 + i % 4, 200, (uint8_t)(i * 7), 128);
        if (i % 10 == 0) EvictSample();
        if (i % 50 == 0) SetMusicTrack(1 + (i / 50) % 2);
        // Scatters the levels over 0 to 32767: i = 25 gives 24925, i = 50 gives 17082.
        if (i % 25 == 0) SetVolumeLevel(1, (i * 997) % 32768);
        PlatMsg m;
        // Drains the queue each pass, so a notify message is answered while mixing goes on.
        while (PlatPeekMessage(&m)) {
            PlatGetMessage(&m);
            if (m.message == MM_MCINOTIFY) PlayCDaudio(-1);
        }
    }
    stop = true;
    audio.join();
    // Read after the join, when no other thread of the test is mixing.
    EXPECT_LE(gCacheUsed, kCacheSlots);
    EXPECT_LE(gCacheBytes, kCacheBudget);
}

// A video's soundtrack is queued on the game thread while the audio thread plays it.
TEST_F(AudioThreadTest, AVideosSoundIsQueuedWhileTheAudioThreadMixes) {
    SmkMovie m;
    m.width = 16, m.height = 16, m.frameRate = -6667;
    m.frames.assign(20, std::vector<uint8_t>(16 * 16, 3));
    m.audioRate = 22050;
    // A frame lasts 66.67 ms, just over 1470 samples at 22050 Hz, hence 1471 for each of the 20
    // frames.
    m.audio.assign(20 * 1471 * 2, 5000);
    std::string path = dir / "v.smk", error;
    ASSERT_TRUE(WriteSmk(path.c_str(), m, &error)) << error;
    SmackSoundUseDirectSound(nullptr);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<int16_t> out(256 * 2);
        while (!stop) DSMixOutput(out.data(), 256);
    });
    for (int round = 0; round < 3; round++) {
        Smack* s = SmackOpen(path.c_str(), 0, -1);
        ASSERT_NE(s, nullptr);
        // No wait between frames, so sound is queued as fast as the frames decode.
        for (uint32_t n = 0; n < s->Frames; n++) SmackDoFrame(s), SmackNextFrame(s);
        SmackClose(s);
    }
    stop = true;
    audio.join();
}

}  // namespace
