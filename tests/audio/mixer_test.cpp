// The sound object and its mixer, heard through the null output.
#include <cmath>

#include "audio_fixture.h"

namespace {

// Each test gets a fresh sound object in ds. A test fills a buffer through Buffer or Dc, starts it
// with DSBPlay, and pulls output with Mix(n), which advances the playing voices by n frames. The
// result is interleaved stereo, so frame i sits at mix[2 * i] (left) and mix[2 * i + 1] (right).
class MixerTest : public AudioTest {
protected:
    IDirectSound* ds = nullptr;
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(DirectSoundCreate(&ds), DS_OK);
        ASSERT_EQ(DSInitialize(ds), DS_OK);
    }
    // Runs in the reverse order of SetUp: the sound object goes before the base fixture it was
    // built on.
    void TearDown() override {
        DSRelease(ds);
        AudioTest::TearDown();
    }
    // Returns a buffer holding a copy of data, with volume, pan and frequency control switched on
    // so any test can change them. The caller owns the result. The leading 20 is the descriptor's
    // own size, and desc only borrows the format for the length of the create call.
    IDirectSoundBuffer* Buffer(const std::vector<uint8_t>& data, WAVEFORMATEX format) {
        DSBUFFERDESC desc{20, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME, (uint32_t)data.size(), 0,
                          &format};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(DSCreateSoundBuffer(ds, &desc, &b), DS_OK);
        void* p;
        uint32_t len;
        // With DSBLOCK_ENTIREBUFFER the zero byte count is ignored and len comes back as the full
        // size. The copy below trusts len, hence the check between them.
        EXPECT_EQ(DSBLock(b, 0, 0, &p, &len, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(len, data.size());
        memcpy(p, data.data(), len);
        DSBUnlock(b, p, len);
        return b;
    }
    // A constant level makes every output sample plain level times gain, so a test may look at any
    // frame. The default rate equals the output rate, so one source frame gives one output frame.
    IDirectSoundBuffer* Dc(int frames, int16_t value, uint32_t rate = 22050) {
        return Buffer(Dc16(frames, value), PcmFormat(rate, 1, 16));
    }
    // Counts frames with sound on either side, wherever they lie in the mix. Source data must
    // therefore be non-zero throughout for the count to equal the length played.
    static int PlayedFrames(const std::vector<int16_t>& mix) {
        int n = 0;
        for (size_t i = 0; i < mix.size(); i += 2) n += mix[i] != 0 || mix[i + 1] != 0;
        return n;
    }
};

TEST_F(MixerTest, VolumeFollowsHundredthsOfADecibel) {
    struct Case {
        // Gain is 10^(volume / 2000): -600 is -6 dB, 0.5012 of 10000, so 5012. At -10000 the
        // product is 0.1, which is heard as 0.
        int32_t volume;
        int expected;  // of a 10000 level
    } cases[] = {{0, 10000}, {-600, 5012}, {-2000, 1000}, {-4000, 100}, {-10000, 0}};
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = Dc(64, 10000);
        ASSERT_EQ(DSBSetVolume(b, c.volume), DS_OK);
        DSBPlay(b, 0);
        auto mix = Mix(16);
        // Indexes 8 and 9 are the left and right samples of frame 4; a mono buffer must reach both
        // sides equally.
        EXPECT_NEAR(mix[8], c.expected, 1) << c.volume;
        EXPECT_EQ(mix[8], mix[9]) << c.volume;
        // Only 16 of the 64 frames have been mixed, so an unreleased buffer would still sound and
        // add to the next case.
        DSBRelease(b);
    }
}

TEST_F(MixerTest, PanAttenuatesTheFarSideOnly) {
    struct Case {
        // Negative pan lowers the right side and positive pan the left, on the same scale as
        // volume: 600 leaves the right at 10000 and cuts the left to 5012.
        int32_t pan;
        int left, right;
    } cases[] = {{DSBPAN_LEFT, 10000, 0}, {-2000, 10000, 1000}, {0, 10000, 10000}, {600, 5012, 10000},
                 {DSBPAN_RIGHT, 0, 10000}};
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = Dc(64, 10000);
        ASSERT_EQ(DSBSetPan(b, c.pan), DS_OK);
        DSBPlay(b, 0);
        auto mix = Mix(16);
        EXPECT_NEAR(mix[8], c.left, 1) << c.pan;
        EXPECT_NEAR(mix[9], c.right, 1) << c.pan;
        DSBRelease(b);
    }
}

TEST_F(MixerTest, FrequencySetsHowFastTheDataIsRead) {
    struct Case {
        uint32_t rate, frequency;
        // This is 100 x 22050 / the effective rate: 11025 gives 200, 44100 gives 50.
        int frames;  // output frames until a 100-frame one-shot ends
    } cases[] = {{22050, 0, 100}, {11025, 0, 200}, {11025, 22050, 100}, {22050, 44100, 50}, {22050, 11025, 200}};
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = Dc(100, 5000, c.rate);
        // Frequency 0 means the rate in the buffer's own format, and the getter then reports that
        // rate rather than 0.
        ASSERT_EQ(DSBSetFrequency(b, c.frequency), DS_OK);
        uint32_t f = 0;
        DSBGetFrequency(b, &f);
        EXPECT_EQ(f, c.frequency ? c.frequency : c.rate);
        DSBPlay(b, 0);
        // 400 frames is twice the longest case, so a voice that ran on would show up in the count.
        EXPECT_EQ(PlayedFrames(Mix(400)), c.frames) << c.rate << " at " << c.frequency;
        DSBRelease(b);
    }
}

TEST_F(MixerTest, InterpolatesBetweenFramesWhenSlowed) {
    std::vector<uint8_t> ramp;
    // Samples are stored low byte first, as 16-bit PCM requires.
    for (int16_t v : {0, 1000, 2000, 3000}) {
        ramp.push_back((uint8_t)v);
        ramp.push_back((uint8_t)(v >> 8));
    }
    IDirectSoundBuffer* b = Buffer(ramp, PcmFormat(22050, 1, 16));
    DSBSetFrequency(b, 11025);
    DSBPlay(b, 0);
    // At half rate output frame i reads source position i / 2, so frame 3 reads 1.5 and gives
    // 1500. Six frames stop before the last source frame, which has no successor to blend with.
    auto mix = Mix(6);
    int expected[6] = {0, 500, 1000, 1500, 2000, 2500};
    for (int i = 0; i < 6; i++) EXPECT_EQ(mix[2 * i], expected[i]) << i;
}

TEST_F(MixerTest, OneShotEndsByItselfAndLoopGoesOn) {
    IDirectSoundBuffer* once = Dc(50, 3000);
    IDirectSoundBuffer* loop = Dc(50, 2000);
    DSBPlay(once, 0);
    DSBPlay(loop, DSBPLAY_LOOPING);
    uint32_t status;
    DSBGetStatus(loop, &status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    auto mix = Mix(120);
    // Frame 49 is the last of the one-shot, so both voices add up: 3000 + 2000. From frame 50 only
    // the loop is left, on its second pass.
    EXPECT_EQ(mix[2 * 49], 5000);
    EXPECT_EQ(mix[2 * 50], 2000);
    EXPECT_EQ(mix[2 * 119], 2000);
    DSBGetStatus(once, &status);
    // Reaching the end clears the playing state without any DSBStop.
    EXPECT_EQ(status, 0u);
    DSBGetStatus(loop, &status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    DSBStop(loop);
    EXPECT_EQ(PlayedFrames(Mix(50)), 0);
    // Played again, a finished one-shot starts from its beginning.
    DSBPlay(once, 0);
    EXPECT_EQ(PlayedFrames(Mix(100)), 50);
}

TEST_F(MixerTest, DuplicateSharesOneCopyOfTheData) {
    IDirectSoundBuffer* original = Dc(40, 1000);
    IDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(DSDuplicateSoundBuffer(ds, original, &dup), DS_OK);
    EXPECT_TRUE(DSBSharesData(original, dup));
    // A write through the original is heard through the duplicate.
    void* p;
    uint32_t len;
    // The write comes after the duplication on purpose: a duplicate that had taken its own copy
    // would still hold the level of 1000.
    DSBLock(original, 0, 0, &p, &len, DSBLOCK_ENTIREBUFFER);
    auto loud = Dc16(40, 4000);
    memcpy(p, loud.data(), len);
    DSBUnlock(original, p, len);
    // The data must outlive the original for as long as the duplicate uses it.
    DSBRelease(original);
    DSBSetVolume(dup, -2000);
    DSBPlay(dup, 0);
    auto mix = Mix(60);
    // 4000 at -20 dB is 400; the old data would have given 100.
    EXPECT_EQ(mix[0], 400);
    EXPECT_EQ(PlayedFrames(mix), 40);
    EXPECT_EQ(DSLiveBuffers(ds), 1);
}

TEST_F(MixerTest, StereoAndEightBitDataAreRead) {
    std::vector<uint8_t> stereo = {0x10, 0x27, 0xF0, 0xD8};  // 10000 left, -10000 right
    IDirectSoundBuffer* s = Buffer(stereo, PcmFormat(22050, 2, 16));
    std::vector<uint8_t> eight = {192};  // +64 of 128
    IDirectSoundBuffer* e = Buffer(eight, PcmFormat(22050, 1, 8));
    DSBPlay(s, 0);
    // One frame uses up the whole stereo buffer, so nothing of it is left to add to the 8-bit
    // sample mixed next.
    auto mix = Mix(1);
    EXPECT_EQ(mix[0], 10000);
    EXPECT_EQ(mix[1], -10000);
    DSBPlay(e, 0);
    mix = Mix(1);
    // Eight-bit data is unsigned with 128 as silence, so 192 becomes (192 - 128) x 256 = 16384.
    EXPECT_EQ(mix[0], 64 * 256);
}

TEST_F(MixerTest, LoudMixClipsInsteadOfWrapping) {
    // The sum is 80000; cut to 16 bits it would wrap to 14464 instead of stopping at 32767.
    for (int i = 0; i < 4; i++) DSBPlay(Dc(10, 20000), 0);
    auto mix = Mix(1);
    EXPECT_EQ(mix[0], 32767);
}

TEST_F(MixerTest, BadRequestsAreRefused) {
    IDirectSoundBuffer* b = Dc(10, 1);
    // Each value lies one step outside its range: volume -10000 to 0, pan up to 10000, frequency
    // 100 to 100000.
    EXPECT_EQ(DSBSetVolume(b, 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(DSBSetVolume(b, -10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(DSBSetPan(b, 10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(DSBSetFrequency(b, 99), DSERR_INVALIDPARAM);
    EXPECT_EQ(DSBSetFrequency(b, 100001), DSERR_INVALIDPARAM);
    // The rows refused for their format hold whole frames, so the byte count cannot be the cause.
    // In the half-frame row, 6 bytes at 4 per frame make one and a half.
    struct Case {
        WAVEFORMATEX format;
        uint32_t bytes;
        HRESULT expected;
    } cases[] = {
        {{2, 1, 22050, 44100, 2, 16, 0}, 20, DSERR_BADFORMAT},         // not PCM
        {PcmFormat(22050, 1, 24), 30, DSERR_BADFORMAT},                // 24-bit
        {PcmFormat(22050, 3, 16), 30, DSERR_BADFORMAT},                // three channels
        {{1, 1, 22050, 44100, 4, 16, 0}, 20, DSERR_BADFORMAT},         // block align wrong
        {PcmFormat(50, 1, 16), 20, DSERR_BADFORMAT},                   // rate too low
        {PcmFormat(22050, 2, 16), 6, DSERR_INVALIDPARAM},              // half a frame
        {PcmFormat(22050, 1, 16), 0, DSERR_INVALIDPARAM},              // empty
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc{20, DSBCAPS_CTRLVOLUME, c.bytes, 0, &c.format};
        // Starts out non-null so that the check below proves a failed create clears the pointer.
        IDirectSoundBuffer* out = b;
        EXPECT_EQ(DSCreateSoundBuffer(ds, &desc, &out), c.expected);
        EXPECT_EQ(out, nullptr);
    }
    DSBUFFERDESC wrongSize{24, 0, 10, 0, nullptr};
    IDirectSoundBuffer* out;
    EXPECT_EQ(DSCreateSoundBuffer(ds, &wrongSize, &out), DSERR_INVALIDPARAM);
    // The primary buffer is created without size or format; its format is set afterwards through
    // DSBSetFormat, where mono is refused and stereo accepted.
    DSBUFFERDESC primary{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    ASSERT_EQ(DSCreateSoundBuffer(ds, &primary, &out), DS_OK);
    WAVEFORMATEX mono = PcmFormat(22050, 1, 16);
    EXPECT_EQ(DSBSetFormat(out, &mono), DSERR_BADFORMAT);
    WAVEFORMATEX good = PcmFormat(22050, 2, 16);
    EXPECT_EQ(DSBSetFormat(out, &good), DS_OK);
}

}  // namespace

namespace {

TEST_F(MixerTest, StreamingVoicesPlayWhatIsQueuedAndNoMore) {
    DSStreamVoice* v = DSCreateStreamVoice();
    ASSERT_NE(v, nullptr);
    std::vector<int16_t> frames;
    // Frame i holds (i + 1, -(i + 1)), so a sample's value tells which queued frame it came from,
    // and no frame counts as silence.
    for (int i = 0; i < 300; i++) frames.insert(frames.end(), {(int16_t)(i + 1), (int16_t)-(i + 1)});
    EXPECT_EQ(DSStreamVoiceQueue(v, frames.data(), 300), 300);
    std::vector<int16_t> out(2 * 200);
    DSMixOutput(out.data(), 200);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2 * 199 + 1], -200);
    DSMixOutput(out.data(), 200);
    EXPECT_EQ(out[2 * 99], 300) << "the rest of the queue";
    EXPECT_EQ(PlayedFrames(out), 100) << "then silence until more comes";
    // Counts only frames taken from the queue: 300, although 400 frames were output.
    EXPECT_EQ(DSStreamVoiceMixed(v), 300u);
    // A voice nobody hears takes no more than its bound.
    std::vector<int16_t> second(2 * 22050, 1000);
    int taken = 0;
    // Nothing is mixed between these calls, so the queue cannot drain. Each call returns how many
    // frames it accepted, and the total stops at the bound although 882000 were offered.
    for (int s = 0; s < 40; s++) taken += DSStreamVoiceQueue(v, second.data(), 22050);
    EXPECT_EQ(taken, kStreamVoiceFrames);
    // The queue is still full of non-zero samples here, so silence afterwards shows that releasing
    // drops them.
    DSReleaseStreamVoice(v);
    DSMixOutput(out.data(), 200);
    EXPECT_EQ(PlayedFrames(out), 0) << "a released voice is silent";
}

}  // namespace
