// Our video library over FFmpeg, fed with files of our Smacker writer: the pictures in both
// pixel layouts, the cut to a small buffer, the soundtrack through the mixer, the pacing on the
// fake clock, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/dsound.h"
#include "platform/plat_clock.h"
#include "platform/smack.h"
#include "support/temp_dir.h"
#include "tools/lib/smkwrite.h"

namespace {

// Frames of scattered indices over a palette of 256 different colours.
SmkMovie TestMovie(uint32_t w, uint32_t h, int frames) {
    SmkMovie m;
    // A negative rate counts in units of 10 microseconds, so -6667 is 66.67 ms a frame.
    m.width = w, m.height = h, m.frameRate = -6667;
    for (int i = 0; i < 256; i++) {
        m.palette[3 * i] = (uint8_t)(i * 4);
        // Green alone differs for each of the 256 entries, while red repeats after 64.
        m.palette[3 * i + 1] = (uint8_t)(255 - i);
        m.palette[3 * i + 2] = (uint8_t)((i * 37) & 0xFC);
    }
    // A fixed seed gives the same pictures on every run, and it carries on from frame to frame so
    // that successive frames differ. The index is taken from bits 16 to 23, as the low bits of
    // such a generator repeat quickly.
    uint32_t seed = 7;
    for (int n = 0; n < frames; n++) {
        std::vector<uint8_t> f(w * h);
        for (auto& p : f) {
            seed = seed * 1103515245u + 12345u;
            p = (uint8_t)(seed >> 16);
        }
        m.frames.push_back(f);
    }
    m.audioRate = 22050;
    m.audioChannels = 2;
    // Samples per channel for the movie's length: 4 frames give 4 x 6667 x 22050 / 100000 = 5880.
    size_t samples = (size_t)frames * 6667 * 22050 / 100000;
    for (size_t i = 0; i < samples; i++) {
        // Left climbs from -10000 to 9600 over 50 samples while right falls from 3000 to 100 over
        // 30, so swapped channels or a shift in time would show.
        m.audio.push_back((int16_t)((i % 50) * 400 - 10000));
        m.audio.push_back((int16_t)(3000 - (i % 30) * 100));
    }
    return m;
}

std::string WriteMovie(const TempDir& dir, const SmkMovie& m, const char* name = "v.smk") {
    std::string path = dir / name, error;
    EXPECT_TRUE(WriteSmk(path.c_str(), m, &error)) << error;
    return path;
}

// Close within one step of each 5- or 6-bit channel: the file keeps 6 bits of a colour.
bool Near(uint16_t got, const uint8_t* rgb, bool is565) {
    // Unpacks the pixel by layout and cuts the 8-bit colour to the same widths. A green of 255 is
    // compared as 63 in 565 and as 31 in 555.
    int r = is565 ? got >> 11 : (got >> 10) & 31, g = is565 ? (got >> 5) & 63 : (got >> 5) & 31, b = got & 31;
    int er = rgb[0] >> 3, eg = is565 ? rgb[1] >> 2 : rgb[1] >> 3, eb = rgb[2] >> 3;
    return abs(r - er) <= 1 && abs(g - eg) <= 1 && abs(b - eb) <= 1;
}

// The clock moves only when a test moves it, and with the Null output the tests draw the mixed
// sound themselves through DSMixOutput.
struct SmackTest : ::testing::Test {
    FakeClock clock;
    TempDir dir;
    void SetUp() override {
        PlatUseFakeClock(&clock);
        DSSetOutput(DSOutput::Null);
        SmackSoundUseDirectSound(nullptr);
    }
    // The clock is a member of the fixture, so the platform must let go of its address before the
    // fixture is destroyed.
    void TearDown() override { PlatUseFakeClock(nullptr); }
};

TEST_F(SmackTest, EveryPixelOfEveryFrameInBothLayouts) {
    const SmkMovie m = TestMovie(16, 8, 3);
    const std::string path = WriteMovie(dir, m);
    for (uint32_t flags : {SMACKBUFFER565, SMACKBUFFER555}) {
        Smack* s = SmackOpen(path.c_str(), 0, -1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Width, 16u);
        EXPECT_EQ(s->Height, 8u);
        EXPECT_EQ(s->Frames, 3u);
        std::vector<uint16_t> buffer(16 * 8);
        for (int n = 0; n < 3; n++) {
            // The pitch is in bytes: 16 pixels of two bytes make 32. The target is set before
            // SmackDoFrame, which writes the picture into it.
            SmackToBuffer(s, 0, 0, 32, 8, buffer.data(), flags);
            SmackDoFrame(s);
            int wrong = 0;
            for (int i = 0; i < 16 * 8; i++)
                wrong += !Near(buffer[i], &m.palette[3 * m.frames[n][i]], flags == SMACKBUFFER565);
            // Counting first gives one failure for a bad frame in place of up to 128.
            EXPECT_EQ(wrong, 0) << "frame " << n;
            SmackNextFrame(s);
        }
        // The number moves on past the last frame, index 2, and does not wrap to the start.
        EXPECT_EQ(s->FrameNum, 3u);
        SmackClose(s);
    }
}

TEST_F(SmackTest, APictureLargerThanItsBufferIsCut) {
    const std::string path = WriteMovie(dir, TestMovie(16, 8, 1));
    Smack* s = SmackOpen(path.c_str(), 0, -1);
    ASSERT_NE(s, nullptr);
    // Room for 6 x 3 pixels placed at (2, 1), with guard bytes all round.
    std::vector<uint16_t> buffer(8 * 4 + 8, 0xBEEF);
    // A pitch of 16 bytes is 8 words, so starting at (2, 1) in 8 x 4 leaves 6 columns and 3 rows
    // for the 16 x 8 picture.
    SmackToBuffer(s, 2, 1, 16, 4, buffer.data(), SMACKBUFFER565);
    SmackDoFrame(s);
    for (int i = 0; i < 8 * 4 + 8; i++) {
        // Words 32 to 39 lie after the buffer's four rows and must keep the guard value. Word 10,
        // row 1 and column 2, is the first that may change.
        bool inside = i < 32 && i / 8 >= 1 && i % 8 >= 2;
        EXPECT_EQ(buffer[i] != 0xBEEF, inside) << "word " << i;
    }
    SmackClose(s);
}

TEST_F(SmackTest, TheSoundtrackPlaysThroughTheMixer) {
    const SmkMovie m = TestMovie(16, 8, 4);
    const std::string path = WriteMovie(dir, m);
    Smack* s = SmackOpen(path.c_str(), 0, -1);
    ASSERT_NE(s, nullptr);
    // The frames are stepped without asking SmackWait, since only the sound is judged. The track
    // has 5880 samples a channel, well over the 1000 mixed below.
    for (uint32_t n = 0; n < s->Frames; n++) SmackDoFrame(s), SmackNextFrame(s);
    std::vector<int16_t> out(2 * 1000);
    DSMixOutput(out.data(), 1000);
    // A stride of 97 shares no factor with the ramps' periods of 50 and 30, so the probes fall on
    // different points of each.
    for (int i = 0; i < 1000; i += 97) {
        EXPECT_NEAR(out[2 * i], m.audio[2 * i], 2) << "frame " << i;
        EXPECT_NEAR(out[2 * i + 1], m.audio[2 * i + 1], 2) << "frame " << i;
    }
    SmackClose(s);
    DSMixOutput(out.data(), 1000);
    // This element held about -8000 after the first mix, so a zero can only come from the second.
    EXPECT_EQ(out[10], 0) << "a closed video is silent";
}

TEST_F(SmackTest, FramesAreDueAtTheFilesRate) {
    const std::string path = WriteMovie(dir, TestMovie(16, 8, 3));
    Smack* s = SmackOpen(path.c_str(), 0, -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SmackWait(s), 0u) << "nothing is shown yet";
    SmackDoFrame(s);
    SmackNextFrame(s);
    clock.Advance(66);
    EXPECT_NE(SmackWait(s), 0u);
    // The clock's own unit is the microsecond. At 66.7 ms the second frame, due after 66.67 ms,
    // has just come up.
    clock.now += 700;  // 66.7 ms
    EXPECT_EQ(SmackWait(s), 0u);
    SmackDoFrame(s);
    SmackNextFrame(s);
    clock.Advance(66);
    EXPECT_NE(SmackWait(s), 0u);
    // The third frame is due at 133.34 ms: the clock stood at 132.7 ms and now reads 133.7.
    // Counting 66.67 ms from the second frame gives the same two answers.
    clock.Advance(1);
    EXPECT_EQ(SmackWait(s), 0u);
    SmackClose(s);
}

TEST_F(SmackTest, FilesThatAreNotVideosAreRefused) {
    std::string garbage = dir / "garbage.smk";
    // The file begins with a genuine Smacker signature, so it has to be refused for what comes
    // after it.
    std::ofstream(garbage) << "SMK2 but nothing that follows makes sense at all";
    EXPECT_EQ(SmackOpen((dir / "missing.smk").c_str(), 0, -1), nullptr);
    EXPECT_EQ(SmackOpen(garbage.c_str(), 0, -1), nullptr);
    EXPECT_EQ(SmackOpen(nullptr, 0, -1), nullptr);
}

TEST(SmkWriter, RefusesWhatTheFormatCannotHold) {
    std::vector<uint8_t> out;
    std::string error;
    SmkMovie odd = TestMovie(16, 8, 1);
    // Smacker codes pictures in blocks 4 pixels wide, and 18 is not a multiple of 4.
    odd.width = 18;
    EXPECT_FALSE(BuildSmk(odd, &out, &error));
    SmkMovie short_frame = TestMovie(16, 8, 2);
    // The first frame is still whole, so the writer has to check the size of later frames as well.
    short_frame.frames[1].pop_back();
    EXPECT_FALSE(BuildSmk(short_frame, &out, &error));
    // Negative rates are in units of 10 microseconds, 6667 x 10 = 66670; positive ones are in
    // milliseconds, 80 x 1000 = 80000.
    EXPECT_EQ(SmkFrameMicros(-6667), 66670u);
    EXPECT_EQ(SmkFrameMicros(80), 80000u);
}

}  // namespace
