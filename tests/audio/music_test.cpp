// The music switch, the CD layer over music files, its end-of-track notice and the CD line.
#include "audio_fixture.h"
#include "platform/cdaudio.h"

namespace {

constexpr int kTrackFrames = 2205;  // a tenth of a second

// Music is driven by song number: SetMusicTrack picks a track or a jingle sample, and Mix moves
// the playing track forward. A track that reaches its end posts a notice, which waits in the
// message queue until Notices hands it to WindowProc. Track files must be written before
// InitCDaudio, which counts them.
class MusicTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        WriteLibrary({Entry("atwin.wav", 100), Entry("atlose.wav", 100)});
        ASSERT_TRUE(InitSoundEffects());
    }
    // Writes tracks 2 to count, each kTrackFrames stereo frames of one constant level, so a heard
    // sample gives the line's gain directly.
    void WriteTracks(int count, int16_t level = 10000) {
        std::vector<uint8_t> stereo;
        for (int i = 0; i < kTrackFrames * 2; i++) {
            stereo.push_back((uint8_t)level);
            stereo.push_back((uint8_t)(level >> 8));
        }
        // No track 1: on the disc it is the data track.
        for (int t = 2; t <= count; t++) {
            char name[32];
            snprintf(name, sizeof name, "track%02d.wav", t);
            ASSERT_TRUE(WriteWav((dir / "music" / name).c_str(), PcmFormat(22050, 2, 16), stereo));
        }
        // Files were added directly on disk, so cached lookups have to be dropped before the game
        // searches for them.
        PlatFlushPathCache();
    }
    // Empties the message queue and counts the successful end-of-track notices. Each is passed to
    // WindowProc, which may start the track again, so calling this changes what is playing. Other
    // messages are discarded.
    static int Notices() {
        int n = 0;
        PlatMsg m;
        while (PlatPeekMessage(&m)) {
            PlatGetMessage(&m);
            if (m.message == MM_MCINOTIFY && m.wParam == MCI_NOTIFY_SUCCESSFUL) {
                n++;
                WindowProc(m.window, m.message, m.wParam, m.lParam);
            }
        }
        return n;
    }
    // Counts matches of a piece of text, not of whole lines: "track 2" would also match "track
    // 26", so the tracks on the disc must not make the text ambiguous.
    int Count(const std::string& line) const {
        std::string log = Log();
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) n++;
        return n;
    }
};

TEST_F(MusicTest, SongsMapToTracksAndJingles) {
    WriteTracks(34);
    ASSERT_EQ(InitCDaudio(), 0u);
    // The count is the highest track number, not the number of files: only 33 were written.
    EXPECT_EQ(gCDTrackCount, 34);
    EXPECT_NE(Log().find("34 track audio CD located"), std::string::npos);
    struct Case {
        // Songs 1, 12 and 25 play the track one above their number, 28, 32 and 33 the one below;
        // 26 and 27 share track 8, and 58 to 60 have places of their own.
        int song, track;
    } cases[] = {{1, 2},   {12, 13}, {25, 26}, {26, 8},  {27, 8},  {28, 27}, {33, 32},
                 {58, 33}, {59, 34}, {60, 26}, {32, 31}, {25, 26}};
    for (const Case& c : cases) {
        SetMusicTrack(c.song);
        EXPECT_EQ(MciPlayingTrack(), (uint32_t)c.track) << c.song;
        EXPECT_EQ(gCDLastTrack, c.track) << c.song;
    }
    // 25 and 60 are one track, but a different song number starts it again.
    EXPECT_EQ(Count(">> Started CD track 26"), 3);
    // A jingle stops the CD and plays its sample once.
    SetMusicTrack(36);
    EXPECT_EQ(MciPlayingTrack(), 0u);
    // The cached flag turns 1 once a sample has been loaded for playing, which shows here that the
    // jingle was started.
    EXPECT_EQ(gSampleTable[343].cached, 1);
    SetMusicTrack(35);
    EXPECT_EQ(gSampleTable[344].cached, 1);
    SetMusicTrack(61);
    EXPECT_NE(Log().find("Error, so song specified"), std::string::npos);
    // An unknown song is logged but still becomes the current song.
    EXPECT_EQ(gCurrentSong, 61);
    SetMusicTrack(0);
    EXPECT_EQ(MciPlayingTrack(), 0u);
}

TEST_F(MusicTest, SameSongAgainDoesNotRestart) {
    WriteTracks(20);
    ASSERT_EQ(InitCDaudio(), 0u);
    SetMusicTrack(12);
    SetVolumeLevel(1, 0);  // paused meanwhile
    // The song number is compared, not whether anything is sounding, so a paused song stays
    // paused.
    SetMusicTrack(12);
    EXPECT_EQ(Count(">> Started CD track 13"), 1);
    EXPECT_EQ(MciPlayingTrack(), 0u);
}

TEST_F(MusicTest, ShortDiscPlaysNothingPastItsLastTrack) {
    WriteTracks(30);
    ASSERT_EQ(InitCDaudio(), 0u);
    // These map to tracks 32 and 34, both beyond the 30 on this disc.
    for (int song : {33, 59}) {
        SetMusicTrack(song);
        EXPECT_EQ(MciPlayingTrack(), 0u) << song;
    }
    SetMusicTrack(31);  // track 30, the last
    EXPECT_EQ(MciPlayingTrack(), 30u);
    EXPECT_EQ(Count(">> Started CD track"), 1);
}

TEST_F(MusicTest, NaturalEndRestartsTheTrack) {
    WriteTracks(4);
    ASSERT_EQ(InitCDaudio(), 0u);
    SetMusicTrack(1);
    auto mix = Mix(100);
    EXPECT_EQ(mix[0], 10000);
    // With the 100 frames above this passes the end of the 2205-frame track. Nothing plays until
    // the notice is handled.
    Mix(kTrackFrames);
    EXPECT_EQ(MciPlayingTrack(), 0u);
    EXPECT_EQ(Notices(), 1);  // the window procedure plays it again
    EXPECT_EQ(MciPlayingTrack(), 2u);
    EXPECT_EQ(Count(">> Started CD track 2"), 2);
    // The restarted track begins at frame 0 and needs its full length again before a second
    // notice.
    Mix(kTrackFrames + 10);
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(MciPlayingTrack(), 2u);
}

TEST_F(MusicTest, StoppedOrReplacedTrackSendsNoNotice) {
    WriteTracks(4);
    ASSERT_EQ(InitCDaudio(), 0u);
    SetMusicTrack(1);
    Mix(kTrackFrames / 2);
    SetMusicTrack(2);  // replaces track 2 with 3
    Mix(kTrackFrames / 2);
    EXPECT_EQ(Notices(), 0);
    EXPECT_EQ(MciPlayingTrack(), 3u);
    SetMusicTrack(0);
    Mix(kTrackFrames * 2);
    EXPECT_EQ(Notices(), 0);
    // -1 names no track, and after a stop there is no remembered one to fall back on, so nothing
    // starts.
    EXPECT_EQ(PlayCDaudio(-1), 0u);  // the stop forgot the track
    EXPECT_EQ(MciPlayingTrack(), 0u);
}

TEST_F(MusicTest, MusicLevelIsScaledToTheLineAndZeroPauses) {
    WriteTracks(4);
    ASSERT_EQ(InitCDaudio(), 0u);
    EXPECT_EQ(gCDMixerOK, 1u);
    EXPECT_EQ(gCDSavedVolume, 65535u);
    SetMusicTrack(2);
    struct Case {
        int level;
        // The level is clamped to 32767 and scaled by 65535 / 32767, rounding down: 16384 gives
        // 32768. Level 1 gives 2, too low to hear, yet the track keeps running.
        uint32_t control;
        int heard;  // of 10000
    } cases[] = {{32767, 65535, 10000}, {16384, 32768, 5000}, {1, 2, 0}, {40000, 65535, 10000}};
    for (const Case& c : cases) {
        SetVolumeLevel(1, c.level);
        uint32_t value = 0;
        MixerGetControlValue(gCDMixerDevice, gCDMixerControl, &value);
        EXPECT_EQ(value, c.control) << c.level;
        EXPECT_NEAR(Mix(1)[0], c.heard, 1) << c.level;
    }
    // Of the first arguments used here, 1 and 3 reach the music and 2 does not.
    SetVolumeLevel(2, 0);  // not the music
    EXPECT_EQ(MciPlayingTrack(), 3u);
    Mix(kTrackFrames / 2);
    SetVolumeLevel(3, 0);
    EXPECT_EQ(MciPlayingTrack(), 0u);
    // A pause keeps the last track, unlike SetMusicTrack(0), and that is what lets a later level
    // resume it.
    EXPECT_EQ(gCDLastTrack, 3);
    Mix(kTrackFrames * 2);
    EXPECT_EQ(Notices(), 0);
    SetVolumeLevel(1, 20000);  // resumes from the start of the track
    EXPECT_EQ(MciPlayingTrack(), 3u);
    // One frame short of the full length: had the track gone on from where it was paused, it would
    // have ended by now.
    Mix(kTrackFrames - 1);
    EXPECT_EQ(MciPlayingTrack(), 3u);
    // Closing puts the line back as it was found.
    ReleaseCDaudio();
    uint32_t value = 0;
    MixerGetControlValue(0, 1, &value);
    EXPECT_EQ(value, 65535u);
}

TEST_F(MusicTest, NoDiscOrBadTracksLeaveTheGameSilent) {
    EXPECT_EQ(InitCDaudio(), MCIERR_HARDWARE);
    EXPECT_NE(Log().find("InitCDaudio: MCI_STATUS"), std::string::npos);
    SetMusicTrack(3);
    EXPECT_EQ(MciPlayingTrack(), 0u);
    SetMusicTrack(37);
    EXPECT_EQ(gSampleTable[343].cached, 1);  // jingles still play
    // The failed start is reset so that InitCDaudio runs afresh against the files written below.
    ResetSoundForTests();
    ASSERT_TRUE(InitSoundEffects());
    WriteTracks(3);
    std::ofstream(dir / "music" / "track02.wav") << "not a sound at all";
    std::ofstream(dir / "music" / "track05.ogg") << "OggS garbage";
    PlatFlushPathCache();
    ASSERT_EQ(InitCDaudio(), 0u);
    // Track 5 sets the count even though its content is unreadable and track 4 does not exist.
    // Such faults show only when a track is played.
    EXPECT_EQ(gCDTrackCount, 5);
    for (int song : {1, 3, 4}) {
        SetMusicTrack(song);  // tracks 2, 4 (missing) and 5
        EXPECT_EQ(MciPlayingTrack(), 0u) << song;
    }
    EXPECT_EQ(Count("PlayCDaudio: MCI_PLAY"), 3);
    // Song 2 maps to the intact track 3, so earlier failures do not block later songs.
    SetMusicTrack(2);
    EXPECT_EQ(MciPlayingTrack(), 3u);
}

// Rates no music is recorded at are refused at once, not converted for seconds into gigabytes.
TEST_F(MusicTest, TracksOfImpossibleRatesAreRefused) {
    // Four bytes per stereo frame. At 1 Hz these 2205 frames would last 2205 seconds, or some 48.6
    // million frames at 22050 Hz.
    std::vector<uint8_t> stereo(kTrackFrames * 4, 0x10);
    const struct {
        const char* file;
        uint32_t rate;
    } tracks[] = {{"track02.wav", 1}, {"track03.wav", 152000512}, {"track04.wav", 22050}};
    for (const auto& t : tracks)
        ASSERT_TRUE(WriteWav((dir / "music" / t.file).c_str(), PcmFormat(t.rate, 2, 16), stereo));
    PlatFlushPathCache();
    ASSERT_EQ(InitCDaudio(), 0u);
    for (int song : {1, 2}) {
        SetMusicTrack(song);
        EXPECT_EQ(MciPlayingTrack(), 0u) << song;
    }
    EXPECT_NE(Log().find("Hz, 2 channels, refused"), std::string::npos) << Log();
    // The same data at a normal rate plays, so it was the rate that got the other two refused.
    SetMusicTrack(3);
    EXPECT_EQ(MciPlayingTrack(), 4u);
}

}  // namespace
