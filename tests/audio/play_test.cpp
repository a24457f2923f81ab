// One-shots, sounds placed around the camera, looping handles, ambient emitters and cues.
#include <cmath>

#include "audio_fixture.h"
#include "core/view.h"
#include "world/ambient.h"

namespace {

constexpr int kMalWalk = 4;     // "malwkl.wav"
constexpr int kMalStamp = 6;    // "malstamp.wav", looping
constexpr int kKloset = 28;     // "klosetcall.wav", the slow fader
constexpr int kEerieWind = 223; // "eeriewind.wav", looping, wobbles

// The tests set game state such as camera, tick, pause and effects level directly, call the sound
// code, and read the outcome back from the buffers. The hearing distance of 1000 keeps falloff
// easy to trace: a source 500 away has half its volume.
class PlayTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        WriteLibrary({Entry("malwkl.wav", 400), Entry("malstamp.wav", 400), Entry("klosetcall.wav", 400),
                      Entry("eeriewind.wav", 400), Entry("intro_wind.wav", 40000), Entry("entro_wind.wav", 400)});
        ASSERT_TRUE(InitSoundEffects());
        gHearingDistance = 1000;
    }
    struct Settings {
        int32_t volume, pan;
        uint32_t frequency;
    };
    // Reads what the buffer was really given, so a check covers the whole conversion from game
    // units to DirectSound units.
    static Settings Of(IDirectSoundBuffer* b) {
        Settings s{};
        DSBGetVolume(b, &s.volume);
        DSBGetPan(b, &s.pan);
        DSBGetFrequency(b, &s.frequency);
        return s;
    }
    static bool Playing(IDirectSoundBuffer* b) {
        uint32_t status = 0;
        DSBGetStatus(b, &status);
        // Tests the playing bit alone, so looping and one-shot buffers are treated alike.
        return status & DSBSTATUS_PLAYING;
    }
};

TEST_F(PlayTest, OneShotScalesVolumePanAndPitch) {
    struct Case {
        // Pan is pan x 20000 / 255 - 10000, so 128 lands at 39 and not quite in the middle. Pitch
        // moves the rate by 0.4% per step from 128: 0 gives 22050 x 0.488 = 10760, and 255 gives
        // 22050 x 1.508 = 33251.
        uint8_t volume, pan, pitch;
        Settings expected;
    } cases[] = {
        {255, 128, 128, {0, 39, 22050}},
        {100, 0, 0, {-1600, -10000, 10760}},
        {50, 255, 255, {-2600, 10000, 33251}},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = PlaySfx(kMalWalk, c.volume, c.pan, c.pitch);
        ASSERT_NE(b, nullptr);
        Settings s = Of(b);
        EXPECT_EQ(s.volume, c.expected.volume) << int(c.volume);
        EXPECT_EQ(s.pan, c.expected.pan) << int(c.pan);
        EXPECT_EQ(s.frequency, c.expected.frequency) << int(c.pitch);
    }
}

TEST_F(PlayTest, PlacedSoundFallsOffAndPansByBearing) {
    struct Case {
        Vec3 at;
        bool heard;
        int32_t volume, pan;
    } cases[] = {
        {{0, 0, 500}, true, -50, 0},       // ahead, half way: 200 x 0.5 x 1.8 = 180 of 255
        {{500, 0, 0}, true, -50, -10000},  // to one side
        {{-500, 0, 0}, true, -50, 10000},  // to the other
        {{0, 0, 1000}, false, 0, 0},       // at the edge: in range, but no volume left
        {{0, 0, 1001}, false, 0, 0},
        {{NAN, 0, 500}, false, 0, 0},  // a damaged position is heard nowhere
        {{0, INFINITY, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = PlaySfxAt(kMalWalk, &c.at, 200, 128);
        ASSERT_EQ(b != nullptr, c.heard) << c.at.x << "," << c.at.z;
        if (!b) continue;
        EXPECT_EQ(Of(b).volume, c.volume);
        EXPECT_NEAR(Of(b).pan, c.pan, 1);  // a bearing a hair short of straight across
    }
    // The silent cases were turned away for their distance or position, not as bad sample numbers.
    EXPECT_EQ(Log().find("Invalid sample number"), std::string::npos);
    // The listener turns with the camera: a quarter turn brings the side source ahead.
    gCameraYaw = 3.14159265f / 2;
    Vec3 side{500, 0, 0};
    IDirectSoundBuffer* b = PlaySfxAt(kMalWalk, &side, 200, 128);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(Of(b).pan, 0, 40);
    // With a range allowance the distance shrinks by it.
    Vec3 far{0, 0, 1100};
    EXPECT_EQ(PlaySfxAt(kMalWalk, &far, 200, 128), nullptr);
    // The allowance of 600 brings the distance from 1100 down to 500, well inside hearing range. A
    // NaN allowance is refused just like a NaN position.
    EXPECT_NE(PlaySfxAtRange(kMalWalk, &far, 200, 128, 600.0f), nullptr);
    EXPECT_EQ(PlaySfxAtRange(kMalWalk, &far, 200, 128, NAN), nullptr);
    // No hearing distance at all hears nothing, and divides by nothing.
    gHearingDistance = 0;
    Vec3 here{0, 0, 0};
    EXPECT_EQ(PlaySfxAt(kMalWalk, &here, 200, 128), nullptr);
}

TEST_F(PlayTest, LoopingHandleLeavesRangeAndComesBack) {
    Vec3 at{0, 0, 500};
    LoopSfx handle{};
    StartLoopSfx(&handle, kMalStamp, 100, &at, 128);
    ASSERT_NE(handle.buffer, nullptr);
    // The volume passed in is scaled by 1.8 on start: 100 becomes 180.
    EXPECT_EQ(handle.baseVolume, 180);
    UpdateLoopSfx(&handle);
    EXPECT_EQ(handle.currentVolume, 126);  // trunc(trunc(180 x 0.5) x 1.4)
    EXPECT_EQ(Of(handle.buffer).pan, -10);  // the refreshed pan runs within a quarter of the range
    IDirectSoundBuffer* first = handle.buffer;
    // The handle keeps a pointer to the position, not a copy, so moving the vector moves the
    // sound. The vector must outlive the handle's use.
    at.z = 5000;
    UpdateLoopSfx(&handle);
    EXPECT_EQ(handle.buffer, nullptr);
    EXPECT_FALSE(Playing(first));
    // Out of range the buffer is dropped but baseVolume stays. That is what lets a later update
    // start the sound again once it is near enough.
    EXPECT_EQ(handle.baseVolume, 180);
    at.z = 100;
    UpdateLoopSfx(&handle);
    ASSERT_NE(handle.buffer, nullptr);
    EXPECT_TRUE(Playing(handle.buffer));
    StopLoopSfx(&handle);
    EXPECT_EQ(handle.buffer, nullptr);
    // A baseVolume of 0 marks the handle as stopped for good, so updates leave it alone.
    // currentVolume keeps a value and says nothing about whether the handle is live.
    EXPECT_EQ(handle.baseVolume, 0);
    EXPECT_EQ(handle.currentVolume, 180);
    UpdateLoopSfx(&handle);
    EXPECT_EQ(handle.buffer, nullptr);
    // Sample 0 starts nothing.
    LoopSfx idle{};
    StartLoopSfx(&idle, 0, 100, &at, 128);
    EXPECT_EQ(idle.baseVolume, 0);
}

TEST_F(PlayTest, CyclingEmitterFadesAndIsFreedWithoutAPeriod) {
    // Ticks from the start until each emitter is gone: 3 of play, then the fade.
    Vec3 at{0, 0, 100};
    struct Case {
        int sample;
        int ticks;
    } cases[] = {{kMalStamp, 3 + 8}, {kKloset, 3 + 89}};
    for (const Case& c : cases) {
        InitAmbientSounds();
        // After the pitch of 128 comes the period, here 0, and two places later the ticks of play,
        // here 3. Without a period the emitter is removed once its fade ends, instead of waiting
        // for another turn.
        AddAmbientSoundAt((int16_t)c.sample, 100, &at, 128, 0, 0, 3, 0, 0, 0.0f);
        ASSERT_EQ(gAmbientSoundCount, 1);
        ASSERT_EQ(gAmbientSounds.next->loop.baseVolume, 180);
        int ticks = 0;
        // The tick limit turns an emitter that is never freed into a failed check rather than an
        // endless loop.
        while (gAmbientSoundCount > 0 && ticks < 1000) {
            UpdateAmbientSounds();
            ticks++;
        }
        EXPECT_EQ(ticks, c.ticks) << c.sample;
        // The list is circular around gAmbientSounds, so an empty list is a head that points at
        // itself.
        EXPECT_EQ(gAmbientSounds.next, &gAmbientSounds);
    }
}

TEST_F(PlayTest, CyclingEmitterWithAPeriodWaitsAndStartsAgain) {
    Vec3 at{0, 0, 100};
    AddAmbientSoundAt(kMalStamp, 100, &at, 128, 4, 0, 2, 0, 0, 0.0f);
    AmbSnd* s = gAmbientSounds.next;
    for (int i = 0; i < 2 + 8; i++) UpdateAmbientSounds();  // play, then fade 180 to 0
    EXPECT_EQ(s->loop.baseVolume, 0);
    EXPECT_EQ(s->loop.buffer, nullptr);
    // The countdown serves both phases: the period while silent, then the play length once the
    // sound starts again. The same record is reused, so the emitter count stays at 1.
    EXPECT_EQ(s->countdown, 4);
    for (int i = 0; i < 4; i++) UpdateAmbientSounds();
    EXPECT_EQ(s->loop.baseVolume, 180);
    EXPECT_NE(s->loop.buffer, nullptr);
    EXPECT_EQ(s->countdown, 2);
    EXPECT_EQ(gAmbientSoundCount, 1);
}

TEST_F(PlayTest, PeriodicEmitterFiresOneShots) {
    Vec3 at{0, 0, 100};
    // A period without any play ticks means separate one-shots, so the emitter never holds a
    // looping buffer.
    AddAmbientSoundAt(kMalWalk, 100, &at, 128, 5, 0, 0, 0, 0, 0.0f);
    AmbSnd* s = gAmbientSounds.next;
    EXPECT_EQ(s->loop.buffer, nullptr);
    // The position is copied into the record and the loop points at that copy, so the caller's
    // vector may go away.
    EXPECT_EQ(s->loop.position, &s->position);
    for (int i = 0; i < 4; i++) UpdateAmbientSounds();
    EXPECT_EQ(gSampleTable[kMalWalk].cached, 0);
    // The first shot comes only after a full period, on the fifth update.
    UpdateAmbientSounds();
    EXPECT_EQ(gSampleTable[kMalWalk].cached, 1);
    EXPECT_EQ(s->countdown, 5);
}

TEST_F(PlayTest, NonPlacedAmbienceWobblesAndStops) {
    AddAmbientSound(kEerieWind, 100, 128);
    AmbSnd* s = gAmbientSounds.next;
    ASSERT_NE(s->loop.buffer, nullptr);
    EXPECT_EQ(Of(s->loop.buffer).volume, DSBVOLUME_MIN);  // silent until the update
    EXPECT_EQ(s->loop.referenceVolume, 180);
    gFrameCount = 94;  // sin(94 / 60) is nearly 1: the top of the swell
    UpdateAmbientSounds();
    // The swell factor runs between 0.5 and 1, so the volume moves between 90 and 180. At this
    // tick the product falls just short of 180 and is cut to 179.
    EXPECT_EQ(s->loop.currentVolume, (int)(180 * ((sinf(94 / 60.0f) + 1) / 4 + 0.5f)));
    // The pitch wobbles by up to 30 steps around 128 on a slower sine. Here it is 156, so the rate
    // is 22050 x 1.112 = 24519.
    EXPECT_EQ(Of(s->loop.buffer).frequency, (uint32_t)(22050 * (((int)(128 + 30 * sinf(94 / 50.0f)) - 128) * 0.004 + 1)));
    IDirectSoundBuffer* b = s->loop.buffer;
    StopAmbientSounds();
    EXPECT_FALSE(Playing(b));
    EXPECT_EQ(s->loop.position, &gSoundZero);
    // Stopping silences the sound but leaves its record in the list; only unlinking lowers the
    // count.
    EXPECT_EQ(gAmbientSoundCount, 1);
    UnlinkAmbientSound(s);
    EXPECT_EQ(gAmbientSoundCount, 0);
}

TEST_F(PlayTest, PausedOrLeavingAmbienceOnlyFollowsTheEffectsLevel) {
    Vec3 at{0, 0, 100};
    AddAmbientSoundAt(kMalStamp, 100, &at, 128, 0, 0, 3, 0, 0, 0.0f);
    AmbSnd* s = gAmbientSounds.next;
    // Set by hand so that the expected volumes follow from a known number.
    s->loop.currentVolume = 100;
    for (uint8_t paused : {1, 0}) {
        gPaused = paused;
        // Exactly one of the two conditions holds in each pass, so each is shown to freeze the
        // cycle by itself.
        gTransitionFlags = paused ? 0 : 1;
        uint16_t countdown = s->countdown;
        UpdateAmbientSounds();
        EXPECT_EQ(s->countdown, countdown);  // the cycle waits
        int32_t volume;
        DSBGetVolume(s->loop.buffer, &volume);
        // 100 x 32767 / 32768 = 99, 38%: paused it is 2.5 times lower, without the level.
        EXPECT_EQ(volume, paused ? -4000 : -1600);
    }
    // The transition flag is still set from the last pass, so this update again changes only the
    // level.
    gSfxLevel = 8192;
    UpdateAmbientSounds();
    int32_t volume;
    DSBGetVolume(s->loop.buffer, &volume);
    // The level enters twice: 100 x 8192 / 32768 = 25, then 8192 x 25 x 100 / 8355840 = 2%, which
    // gives -(70 - 2) x 50 = -3400.
    EXPECT_EQ(volume, -(70 - (int)(8192LL * (100 * 8192 / 32768) * 100 / 8355840)) * 50);
}

TEST_F(PlayTest, AmbienceRecordsAreReadAndShortOnesRefused) {
    // Three 16-bit values, low byte first: 6 bytes in all.
    uint8_t r189[6] = {kEerieWind & 0xFF, kEerieWind >> 8, 50, 0, 128, 0};
    ReadAmbientSoundRecord(r189, sizeof r189);
    EXPECT_EQ(gAmbientSoundCount, 1);
    EXPECT_EQ(gAmbientSounds.next->loop.sample, kEerieWind);
    // Eight 16-bit values fill the first 16 bytes, the 9 at byte 14 arriving in extra; the four
    // floats for x, y, z and range follow from byte 16.
    uint8_t r190[32] = {kMalStamp, 0, 100, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0};
    float xyz[4] = {1, 2, 3, 25};
    memcpy(r190 + 16, xyz, 16);
    ReadAmbientSoundAtRecord(r190, sizeof r190);
    ASSERT_EQ(gAmbientSoundCount, 2);
    // New emitters are linked in right after the head, so next is the latest one.
    AmbSnd* s = gAmbientSounds.next;
    EXPECT_EQ(s->position.z, 3.0f);
    EXPECT_EQ(s->loop.range, 25.0f);
    EXPECT_EQ(s->extra, 9);
    ReadAmbientSoundAtRecord(r190, 31);
    ReadAmbientSoundRecord(r189, 5);
    EXPECT_EQ(gAmbientSoundCount, 2);
    // One field is damaged at a time, which shows that each of the four is checked separately.
    for (int field = 0; field < 4; field++) {  // x, y, z, range
        uint8_t bad[32];
        memcpy(bad, r190, sizeof bad);
        const float nan = NAN;
        memcpy(bad + 16 + 4 * field, &nan, 4);
        ReadAmbientSoundAtRecord(bad, sizeof bad);
    }
    EXPECT_EQ(gAmbientSoundCount, 2);
    EXPECT_NE(Log().find("Placed ambient sound record has a position or range of NaN or infinity"), std::string::npos);
    EXPECT_NE(Log().find("Placed ambient sound record is 31 bytes, wanted 32"), std::string::npos);
    EXPECT_NE(Log().find("Ambient sound record is 5 bytes, wanted 6"), std::string::npos);
    // In this game state even a complete record adds nothing.
    gGameState = 15;
    ReadAmbientSoundRecord(r189, sizeof r189);
    EXPECT_EQ(gAmbientSoundCount, 2);
}

TEST_F(PlayTest, CuesStartAndStopOnTheirTicks) {
    SetLevelCues(gIntroCues);
    LevelCue* first = &gIntroCues[0];  // starts at 1, stops at 190
    // Intro cues fall due 4 ticks after their listed time: the start at 1 happens on tick 5, the
    // stop at 190 on tick 194.
    gFrameCount = 4;
    PlayLevelCues();
    EXPECT_EQ(first->buffer, nullptr);
    gFrameCount = 5;
    PlayLevelCues();
    ASSERT_NE(first->buffer, nullptr);
    // Kept aside because the cue clears its own pointer when it stops the sound.
    IDirectSoundBuffer* b = first->buffer;
    gFrameCount = 194;
    PlayLevelCues();
    EXPECT_EQ(first->buffer, nullptr);
    EXPECT_FALSE(Playing(b));
    // Outro times are seconds and frames of 25.
    SetLevelCues(gOutroCues);
    struct Case {
        int16_t a, b;
        // Seconds and 25ths turn into ticks at 20 per second, rounded down: 11s 15 is 220 + 12 =
        // 232, and 0s 2 is 1.6, so 1.
        uint32_t tick;
    } cases[] = {{0, 2, 1}, {3, 0, 60}, {11, 15, 232}, {34, 1, 680}};
    for (const Case& c : cases) {
        gFrameCount = c.tick;
        EXPECT_TRUE(CueDue(c.a, c.b)) << c.a << "s" << c.b;
        // A cue is due on one exact tick only, not from that tick on.
        gFrameCount = c.tick + 1;
        EXPECT_FALSE(CueDue(c.a, c.b)) << c.a << "s" << c.b;
    }
}

TEST_F(PlayTest, PendingTransitionStopsEveryCueAndStartsNone) {
    SetLevelCues(gIntroCues);
    gFrameCount = 5;
    PlayLevelCues();
    IDirectSoundBuffer* b = gIntroCues[0].buffer;
    ASSERT_NE(b, nullptr);
    gTransitionFlags = 1;
    // This is the very tick on which the second cue would start, so its empty buffer can only be
    // due to the pending transition.
    gFrameCount = 4 + gIntroCues[1].startA;
    PlayLevelCues();
    EXPECT_EQ(gIntroCues[0].buffer, nullptr);
    EXPECT_FALSE(Playing(b));
    EXPECT_EQ(gIntroCues[1].buffer, nullptr);
}

TEST_F(PlayTest, LoopVolumeFollowsEffectsLevelAndPause) {
    IDirectSoundBuffer* b = PlaySfx(kMalStamp, 255, 128, 128);
    struct Case {
        uint8_t paused;
        int16_t level;
        int32_t volume;
        // Percent is level x volume x 100 / 8355840, and each percent below 70 costs 50. While
        // paused the level is left out: 100 is 39%, giving -1550 x 2.5 = -3875. Volume 0 goes
        // straight to the minimum, not to the -3500 of the formula.
        int32_t expected;
    } cases[] = {
        {0, 32767, 200, 0},             // 78% is past 70
        {0, 16384, 100, -2550},         // 19% of the full 39
        {1, 0, 100, (int32_t)(-(70 - 39) * 50 * 2.5)},
        {0, 32767, 0, DSBVOLUME_MIN},
    };
    for (const Case& c : cases) {
        gPaused = c.paused;
        gSfxLevel = c.level;
        SetSoundVolume(b, c.volume);
        EXPECT_EQ(Of(b).volume, c.expected) << c.volume;
    }
    gPaused = 0;
    gSfxLevel = 16384;
    // Static because a lambda without captures can still reach it and because the registered owner
    // function may be called after this test returns.
    static LoopSfx owned;
    owned = {b, 100, 200, 0, 128, kMalStamp, nullptr, 0};
    // An owner hands over its handles by calling visit on each, so the sound code needs no list of
    // its own.
    RegisterLoopSfxOwners([](LoopSfxVisit visit, void* context) { visit(&owned, context); });
    ApplySfxLevelToLoops();  // 200 x half the level = 100, scaled by the level again
    // The second scaling gives 19%, so the result is -(70 - 19) x 50 = -2550.
    EXPECT_EQ(Of(b).volume, -(70 - (int)(16384LL * 100 * 100 / 8355840)) * 50);
}

}  // namespace
