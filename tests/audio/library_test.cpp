// The sound library's directory and the sample cache.
#include "audio_fixture.h"
#include "world/ambient.h"

namespace {

// Sample rows used below.
constexpr int kShirlFins = 1;      // "shirlfins.wav"
// One library entry has to fill both rows, which then point at the same data.
constexpr int kOpecLoop = 86;      // 86 and 87 share "opecatak.wav"
constexpr int kOpecOnce = 87;
constexpr int kVandrelWalk = 40;   // "vandrelwalkl.wav", all 16 bytes of the field
constexpr int kMalWalk = 4;        // "malwkl.wav"
constexpr int kMalStamp = 6;       // "malstamp.wav", a looping sample

class LibraryTest : public AudioTest {};

// Builds a library image: a little-endian entry count, the entries, then dataBytes of zeros. The
// count is not checked against the entries, so a test can claim more than it supplies.
std::vector<uint8_t> Directory(uint32_t count, const std::vector<std::vector<uint8_t>>& entries, size_t dataBytes) {
    std::vector<uint8_t> out = {(uint8_t)count, (uint8_t)(count >> 8), (uint8_t)(count >> 16), (uint8_t)(count >> 24)};
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    out.resize(out.size() + dataBytes, 0);
    return out;
}

// One 46-byte entry, every field given.
std::vector<uint8_t> RawEntry(const char* name, size_t nameLen, WAVEFORMATEX f, uint32_t size, uint32_t offset) {
    // The fields are packed without gaps: name at 0 to 15, format at 16 to 33, then size at 34,
    // offset at 38 and a last word at 42. The name is copied without a terminator and zeros fill
    // what is left of its field, so nameLen must not exceed 16.
    std::vector<uint8_t> e(46, 0);
    memcpy(e.data(), name, nameLen);
    auto put16 = [&](int at, uint32_t v) { e[at] = (uint8_t)v, e[at + 1] = (uint8_t)(v >> 8); };
    auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    put16(16, f.wFormatTag), put16(18, f.nChannels), put32(20, f.nSamplesPerSec), put32(24, f.nAvgBytesPerSec);
    put16(28, f.nBlockAlign), put16(30, f.wBitsPerSample), put16(32, f.cbSize);
    put32(34, size), put32(38, offset), put32(42, 7);
    return e;
}

TEST_F(LibraryTest, DirectoryFillsRowsByName) {
    WriteLibrary({Entry("shirlfins.wav", 100), Entry("opecatak.wav", 50), Entry("vandrelwalkl.wav", 30),
                  Entry("nobody.wav", 20)});
    ASSERT_TRUE(InitSoundEffects());
    EXPECT_EQ(gSampleTable[kShirlFins].size, 200u);
    // The data starts after the 4-byte count and four 46-byte entries, at byte 188, and this entry
    // comes first.
    EXPECT_EQ(gSampleTable[kShirlFins].offset, 4u + 46 * 4);
    EXPECT_EQ(gSampleTable[kShirlFins].format.nSamplesPerSec, 22050u);
    EXPECT_EQ(gSampleTable[kOpecLoop].size, 100u);
    EXPECT_EQ(gSampleTable[kOpecOnce].offset, gSampleTable[kOpecLoop].offset);
    // The name fills its field and leaves no room for a terminator there, so this also checks that
    // the row's own copy ends properly.
    EXPECT_STREQ(gSampleTable[kVandrelWalk].name, "vandrelwalkl.wav");
    EXPECT_EQ(gSampleTable[kVandrelWalk].size, 60u);
    EXPECT_EQ(gSampleTable[41].size, 0u);  // "vandrelwalkr.wav" shares the first 15 bytes only
    // The entry without a matching row still counts, here and in the bytes: 200 + 100 + 60 + 40 =
    // 400.
    EXPECT_EQ(gSfxEntryCount, 4u);
    EXPECT_EQ(gSfxTotalBytes, 400u);
    std::string log = Log();
    EXPECT_NE(log.find("WARNING: Could not find a use for sample 'nobody.wav'"), std::string::npos);
    // 400 / 1024 rounds to 0.4. The percentage is cache size over library size: 2097152 / 400 x
    // 100 = 524288.
    EXPECT_NE(log.find("4 Samples found using 0.4Kb, SFX cache is 2048Kb (524288%)"), std::string::npos);
    EXPECT_NE(log.find("Found wave device 'Brisko Wave Out', supports volume control"), std::string::npos);
}

TEST_F(LibraryTest, BadEntriesAreSkippedAndTheRestIndexed) {
    WAVEFORMATEX pcm = PcmFormat(22050, 1, 16);
    // Eight entries are written, seven bad and one good, so the data starts at byte 372 and the 64
    // data bytes end the file at 436. Each bad entry has one fault, so that the logged reason can
    // be told apart. The two "past the end" cases would wrap in 32-bit sums: 0xFFFFFFF0 + 20 gives
    // 4, and 0xFFFFFFFE + 372 gives 370, both inside the file.
    size_t dataStart = 4 + 46 * 8;
    struct Bad {
        std::vector<uint8_t> entry;
        const char* why;
    } bad[] = {
        {RawEntry("malwkr.wav", 10, pcm, 0, (uint32_t)dataStart), "holds no data"},
        {RawEntry("malmoo.wav", 10, pcm, 20, 0xFFFFFFF0u), "past the end"},
        {RawEntry("wuwalkl.wav", 11, pcm, 0xFFFFFFFEu, (uint32_t)dataStart), "past the end"},
        {RawEntry("wuwalkr.wav", 11, {2, 1, 22050, 44100, 2, 16, 0}, 20, (uint32_t)dataStart), "format"},
        {RawEntry("wudivesn.wav", 12, PcmFormat(22050, 1, 24), 30, (uint32_t)dataStart), "format"},
        {RawEntry("", 0, pcm, 20, (uint32_t)dataStart), "no name"},
        {RawEntry("murlland.wav", 12, pcm, 21, (uint32_t)dataStart), "whole sample frames"},
    };
    std::vector<std::vector<uint8_t>> entries;
    for (const Bad& b : bad) entries.push_back(b.entry);
    // The good entry goes last, so it is indexed only if the loop carries on after every
    // rejection. Its 40 bytes end at 412, within the file.
    entries.push_back(RawEntry("malwkl.wav", 10, pcm, 40, (uint32_t)dataStart));
    WriteRaw(Directory(8, entries, 64));
    ASSERT_TRUE(InitSoundEffects());
    EXPECT_EQ(gSampleTable[kMalWalk].size, 40u);
    for (int row : {5, 7, 8, 9, 10, 13}) EXPECT_EQ(gSampleTable[row].size, 0u) << row;
    EXPECT_EQ(gSampleTable[0].size, 0u);  // the empty-named row takes nothing
    // Rejected entries are left out of the count, unlike a valid entry that merely has no row.
    EXPECT_EQ(gSfxEntryCount, 1u);
    std::string log = Log();
    for (const Bad& b : bad) EXPECT_NE(log.find(b.why), std::string::npos) << b.why;
    // A row left without data refuses to play and logs its number instead of reaching the cache.
    EXPECT_EQ(PlaySfx(5, 255, 128, 128), nullptr);
    EXPECT_NE(Log().find("Invalid sample number 5"), std::string::npos);
}

TEST_F(LibraryTest, BrokenLibrariesAreRefused) {
    // In order: no file at all, a file too short for the 4-byte count, a count far beyond 100
    // bytes of data, and three entries claimed (4 + 3 x 46 = 142 bytes) where only one is present.
    struct Case {
        std::vector<uint8_t> bytes;
        bool write;
        const char* line;
    } cases[] = {
        {{}, false, "IndexSamples: Could not find library"},
        {{1, 0}, true, "has no directory"},
        {Directory(0xFFFFFFFFu, {}, 100), true, "claims 4294967295 entries"},
        {Directory(3, {RawEntry("malwkl.wav", 10, PcmFormat(22050, 1, 16), 2, 50)}, 0), true, "claims 3 entries"},
    };
    for (const Case& c : cases) {
        // The reset and the removal keep one case's state and file out of the next; the first case
        // depends on the file being absent. The log is searched as a whole, so each case needs its
        // own distinct text.
        ResetSoundForTests();
        std::filesystem::remove(LibraryPath());
        if (c.write) WriteRaw(c.bytes);
        EXPECT_FALSE(InitSoundEffects()) << c.line;
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
        EXPECT_EQ(PlaySfx(kMalWalk, 255, 128, 128), nullptr);
    }
}

TEST_F(LibraryTest, WithoutASoundObjectTheGameRunsSilent) {
    WriteLibrary({Entry("malwkl.wav", 10)});
    // Every sound object the platform offers is taken.
    IDirectSound* taken[4] = {};
    // Each creation must succeed, otherwise one could be left over and the start-up below would
    // not fail for the intended reason.
    for (IDirectSound*& ds : taken) ASSERT_EQ(DirectSoundCreate(&ds), DS_OK);
    EXPECT_FALSE(InitSoundEffects());
    EXPECT_NE(Log().find("Could not initialise DirectSound(tm)"), std::string::npos);
    EXPECT_EQ(PlaySfx(kMalWalk, 255, 128, 128), nullptr);
    // Handed back so that later tests in the same process can create a sound object.
    for (IDirectSound* ds : taken) DSRelease(ds);
}

TEST_F(LibraryTest, EmptyLibraryStartsWithoutDividingByZero) {
    // The file is just the 4-byte count of zero, which is a valid library: start-up succeeds and
    // the percentage is given as 0.
    WriteRaw(Directory(0, {}, 0));
    ASSERT_TRUE(InitSoundEffects());
    EXPECT_NE(Log().find("0 Samples found using 0.0Kb, SFX cache is 2048Kb (0%)"), std::string::npos);
}

TEST_F(LibraryTest, DuplicatesCountTheirBytesOnce) {
    WriteLibrary({Entry("malwkl.wav", 1000)});
    ASSERT_TRUE(InitSoundEffects());
    IDirectSoundBuffer* a = PlaySfx(kMalWalk, 255, 128, 128);
    // The first buffer is still playing, so the second play needs a buffer of its own, sharing the
    // 2000 bytes (1000 frames of two bytes) already loaded.
    IDirectSoundBuffer* b = PlaySfx(kMalWalk, 255, 128, 128);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_TRUE(DSBSharesData(a, b));
    EXPECT_EQ(gCacheBytes, 2000u);
    EXPECT_EQ(gSampleTable[kMalWalk].cached, 2);
    // Slot 0 is the head of the cache list and is included, so two cached buffers give 3.
    EXPECT_EQ(gCacheUsed, 3);
    Mix(2000);  // both end
    ASSERT_TRUE(EvictSample());
    EXPECT_EQ(gCacheBytes, 2000u);  // one buffer still holds the data
    ASSERT_TRUE(EvictSample());
    EXPECT_EQ(gCacheBytes, 0u);
    // The peak keeps its highest value when the cache empties.
    EXPECT_EQ(gCachePeak, 2000u);
    EXPECT_FALSE(EvictSample());
}

TEST_F(LibraryTest, PressureEvictsTheOldestThatIsNotPlaying) {
    // Four samples of 600 KB: the fourth needs room, so the oldest idle one goes.
    const int rows[4] = {1, 2, 3, 4};
    const char* names[4] = {"shirlfins.wav", "shirlland.wav", "shirllnch.wav", "malwkl.wav"};
    std::vector<SfxEntry> entries;
    // Each sample is 600000 bytes. Three take 1800000 of the 2097152-byte budget; a fourth would
    // need 2400000.
    for (const char* n : names) entries.push_back(Entry(n, 300000));
    WriteLibrary(entries);
    ASSERT_TRUE(InitSoundEffects());
    IDirectSoundBuffer* first = PlaySfx(rows[0], 255, 128, 128);
    PlaySfx(rows[1], 255, 128, 128);
    PlaySfx(rows[2], 255, 128, 128);
    // The oldest still plays; the second has stopped.
    for (CacheSlot* s = gCacheSlots[0].next; s != &gCacheSlots[0]; s = s->next)
        if (s->sample == rows[1]) DSBStop(s->buffer);
    ASSERT_NE(PlaySfx(rows[3], 255, 128, 128), nullptr);
    std::vector<int> order;
    for (CacheSlot* s = gCacheSlots[0].next; s != &gCacheSlots[0]; s = s->next) order.push_back(s->sample);
    // The list runs from newest to oldest. The first sample is older than the second but survives
    // because it is playing.
    EXPECT_EQ(order, (std::vector<int>{rows[3], rows[2], rows[0]}));
    EXPECT_EQ(gSampleTable[rows[1]].cached, 0);
    // Everything cached plays and the budget is spent: a new sample is refused.
    DSBStop(first);
    PlaySfx(rows[0], 255, 128, 128);  // a duplicate, no bytes
    EXPECT_EQ(gCacheBytes, 1800000u);
    // Starts again from an empty cache, this time with nothing stopped or mixed, so that all three
    // samples are still playing when the fourth asks for room.
    ResetSoundForTests();
    WriteLibrary(entries);
    ASSERT_TRUE(InitSoundEffects());
    for (int r : {rows[0], rows[1], rows[2]}) PlaySfx(r, 255, 128, 128);
    EXPECT_EQ(PlaySfx(rows[3], 255, 128, 128), nullptr);
    EXPECT_NE(Log().find("CacheSample: Sample cache out of space for 'malwkl.wav'"), std::string::npos);
}

TEST_F(LibraryTest, SlotSearchWrapsPastTheLastSlot) {
    WriteLibrary({Entry("malwkl.wav", 4)});
    ASSERT_TRUE(InitSoundEffects());
    // The search starts two slots on from the last one filled, wrapping to slot 1.
    int after254 = -1, after255 = -1;
    // Every buffer is of the same sample and shares its 8 bytes, so the slots run out long before
    // the byte budget does.
    for (int i = 0; i < 255; i++) {
        IDirectSoundBuffer* b;
        CacheSlot* slot = CacheSample(kMalWalk, &b);
        ASSERT_NE(slot, nullptr);
        // CacheSample does not start the buffer. Left idle, it could be reused or evicted and the
        // slots would never fill up.
        DSBPlay(b, 0);
        if (slot - gCacheSlots == 254) after254 = gCacheSearch;
        if (slot - gCacheSlots == 255) after255 = gCacheSearch;
    }
    // 254 + 2 is 256, one past the last slot, and wraps to 1; in the same way 255 + 2 wraps to 2.
    // Slot 0 is passed over because it heads the list.
    EXPECT_EQ(after254, 1);
    EXPECT_EQ(after255, 2);
    EXPECT_EQ(gCacheUsed, 256);
    // All 255 play (nothing has been mixed yet): no room at all.
    EXPECT_EQ(PlaySfx(kMalWalk, 255, 128, 128), nullptr);
    EXPECT_NE(Log().find("CacheSample: Too many samples for cache (limit 256 exceeded)"), std::string::npos);
    Mix(8);  // they end; the oldest idle one makes room
    EXPECT_NE(PlaySfx(kMalWalk, 255, 128, 128), nullptr);
    // One slot was freed and one filled, so the total does not change.
    EXPECT_EQ(gCacheUsed, 256);
}

TEST_F(LibraryTest, VolumeScaledToNothingPlaysNothingButStaysCached) {
    WriteLibrary({Entry("malwkl.wav", 100), Entry("malstamp.wav", 100)});
    ASSERT_TRUE(InitSoundEffects());
    gSfxLevel = 100;
    // The sample is cached before the effects level silences it, so the null result still leaves
    // one cached buffer behind.
    EXPECT_EQ(PlaySoundEffect(kMalWalk, 50, 0, 0), nullptr);
    EXPECT_EQ(gSampleTable[kMalWalk].cached, 1);
    EXPECT_EQ(PlaySoundEffect(kMalWalk, 0, 0, 0), nullptr);
    EXPECT_EQ(gSampleTable[kMalWalk].cached, 1);  // a zero volume never reaches the cache
    // Paused, the effects level is not applied.
    gPaused = 1;
    IDirectSoundBuffer* b = PlaySoundEffect(kMalStamp, 35, 0, 0);
    ASSERT_NE(b, nullptr);
    int32_t volume;
    DSBGetVolume(b, &volume);
    // DirectSound counts volume in hundredths of a decibel, so this is 17.5 dB below full. With
    // the level of 100 applied it would be lower.
    EXPECT_EQ(volume, -1750);
    uint32_t status;
    DSBGetStatus(b, &status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(LibraryTest, EvictionReachesEveryOwnerOfTheBuffer) {
    WriteLibrary({Entry("malwkl.wav", 10), Entry("eeriewind.wav", 10)});
    ASSERT_TRUE(InitSoundEffects());
    // The library holds only two samples and the other one is the walk, so a buffer here means
    // that sound 223 plays "eeriewind.wav".
    AddAmbientSound(223, 100, 128);
    ASSERT_NE(gAmbientSounds.next->loop.buffer, nullptr);
    // Static because the callback below captures nothing and can name only static storage. It is
    // cleared by hand since its initialiser would not run again if the test were repeated.
    static LoopSfx owned;
    owned = {};
    owned.buffer = PlaySfx(kMalWalk, 255, 128, 128);
    ASSERT_NE(owned.buffer, nullptr);
    RegisterLoopSfxOwners([](LoopSfxVisit visit, void* context) { visit(&owned, context); });
    SetLevelCues(gOutroCues);
    // The walk's buffer now has two holders, the registered owner and the cue, and evicting it has
    // to clear both.
    gOutroCues[0].buffer = owned.buffer;
    Mix(20);
    // The walk is 10 frames long and ends in the mix above; the ambient loop has to be stopped by
    // hand before it can be evicted.
    DSBStop(gAmbientSounds.next->loop.buffer);
    ASSERT_TRUE(EvictSample());
    ASSERT_TRUE(EvictSample());
    EXPECT_EQ(gAmbientSounds.next->loop.buffer, nullptr);
    EXPECT_EQ(owned.buffer, nullptr);
    EXPECT_EQ(gOutroCues[0].buffer, nullptr);
    UpdateAmbientSounds();  // nothing left to touch
}

}  // namespace
