// Start-up of the sound object, the library directory and the sample cache.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/sound.h"

#include "core/bytes.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/mainwindow.h"
#include "core/install.h"
#include "platform/plat_clock.h"
#include "platform/plat_path.h"

// Brings up DirectSound, reads the sample library's directory into gSampleTable and plays samples
// through a bounded cache of sound buffers. InitSoundEffects must run first, since it clears the
// table, indexes the library and builds the empty slot list. PlaySoundEffect then asks CacheSample
// for a buffer, which is duplicated from a cached one or read from the file, with old idle buffers
// evicted to make room. Caching and eviction change the list, the byte count and the cached counts
// together under gCacheMutex.
SampleRecord gSampleTable[kSampleCount];
IDirectSound* gDirectSound;
int gWaveDevice = -1;
char gSfxLibraryPath[260];
uint32_t gSfxEntryCount;
uint64_t gSfxTotalBytes;
CacheSlot* gCacheSlots;
int gCacheUsed;
uint32_t gCacheBytes;
uint32_t gCachePeak;
int gCacheSearch;
int16_t gSfxLevel = 32767;
int16_t gMusicLevel = 32767;

namespace {

std::mutex gCacheMutex;
bool gComInitialised;

uint32_t TickCount() { return (uint32_t)(PlatQueryCounter() * 1000 / PlatCounterFrequency()); }


// The block alignment must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4. A
// format that passes has a non-zero alignment, which IndexSamples relies on when it divides by it.
bool FormatPlayable(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// The list is a ring closed by the head, so a linked slot has both neighbours and no end case is
// needed. An unlinked slot has null links and must not be passed again.
void Unlink(CacheSlot* slot) {
    slot->prev->next = slot->next;
    slot->next->prev = slot->prev;
    slot->prev = slot->next = nullptr;
}

// The evictor itself, for callers that hold the cache mutex.
bool EvictLocked() {
    CacheSlot* head = &gCacheSlots[0];
    if (head->next == head) return false;
    // The tail is the oldest buffer. The walk goes from there toward the newest and takes the
    // first that isn't playing, so false means the cache is empty or wholly in use.
    CacheSlot* slot = head->prev;
    for (; slot != head; slot = slot->prev) {
        uint32_t status = 0;
        DSBGetStatus(slot->buffer, &status);
        if (!(status & DSBSTATUS_PLAYING)) break;
    }
    if (slot == head) return false;
    // Holders must drop their pointers before the release, or they could later stop or retune a
    // freed buffer. This runs under gCacheMutex, which isn't recursive, so the registered walks
    // must not call CacheSample or EvictSample.
    ForgetSoundBuffer(slot->buffer);
    DSBStop(slot->buffer);
    DSBRelease(slot->buffer);
    Unlink(slot);
    gCacheUsed--;
    SampleRecord* record = &gSampleTable[slot->sample];
    // Duplicates share one copy: its bytes go with the last buffer.
    if (--record->cached <= 0) {
        record->cached = 0;
        gCacheBytes -= record->size;
    }
    slot->size = 0;
    slot->buffer = nullptr;
    return true;
}

}  // namespace

const char* DSErrorString(HRESULT code) {
    // Failure codes are negative as HRESULT; the cast lets them match the unsigned labels.
    switch ((uint32_t)code) {
        case 0: return "The request completed successfully";
        case 0x8878000A: return "The request failed because resources, such as a priority level, were already in use by another caller";
        case 0x88780082: return "The object is already initialized";
        case 0x88780064: return "The specified wave format is not supported";
        case 0x88780096: return "The buffer memory has been lost and must be restored";
        case 0x8878001E: return "The control (volume, pan, and so forth) requested by the caller is not available";
        case 0x80004005: return "An undetermined error occurred inside the DirectSound subsystem";
        case 0x88780032: return "This function is not valid for the current state of this object";
        case 0x80070057: return "An invalid parameter was passed to the returning function";
        case 0x80040110: return "The object does not support aggregation";
        case 0x88780078: return "No sound driver is available for use";
        case 0x887800A0: return "This value is obsolete and is not used";
        case 0x8007000E: return "The DirectSound subsystem could not allocate sufficient memory to complete the caller's request";
        case 0x88780046: return "The caller does not have the priority level required for the function to succeed";
        case 0x887800AA: return "The IDirectSound::Initialize method has not been called or has not been called successfully before other methods were called";
        case 0x80004001: return "The function called is not supported at this time";
        default: return "Undefined error";
    }
}

// Each step runs only if the one before returned DS_OK; a failure at any point leaves gDirectSound
// null.
bool CreateDirectSound(PlatWindow window) {
    gComInitialised = true;
    HRESULT hr = DirectSoundCreate(&gDirectSound);
    if (hr == DS_OK) hr = DSInitialize(gDirectSound);
    // DirectSound demands the priority level before the primary buffer's format can be set below.
    if (hr == DS_OK) hr = DSSetCooperativeLevel(gDirectSound, window, DSSCL_PRIORITY);
    IDirectSoundBuffer* primary = nullptr;
    if (hr == DS_OK) {
        DSBUFFERDESC desc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
        hr = DSCreateSoundBuffer(gDirectSound, &desc, &primary);
    }
    if (hr == DS_OK) {
        // 16-bit stereo at 22050 Hz: 4 bytes a frame, so 22050 * 4 = 88200 bytes a second.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        hr = DSBSetFormat(primary, &format);
        if (hr != DS_OK) DebugPrintf("Error setting sound buffer format: %s\n", DSErrorString(hr));
    }
    if (hr != DS_OK) {
        DSRelease(gDirectSound);
        gDirectSound = nullptr;
        return false;
    }
    return true;
}

void ReleaseDirectSound() {
    if (gDirectSound) {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        // The slots' buffers go with the sound object.
        DSRelease(gDirectSound);
        gDirectSound = nullptr;
        delete[] gCacheSlots;
        gCacheSlots = nullptr;
    }
    gComInitialised = false;
}

// The directory is a 32-bit little-endian count, then 46-byte entries of name, format, size,
// offset and one extra value. Rows already filled are kept and the two totals are added to, so the
// caller must zero the table, gSfxTotalBytes and gSfxEntryCount first.
bool IndexSamples(const char* libraryPath, SampleRecord* table) {
    FILE* f = PlatFopen(libraryPath, "rb");
    if (!f) {
        DebugPrintf("IndexSamples: Could not find library '%s'\n", libraryPath);
        return false;
    }
    fseek(f, 0, SEEK_END);
    long end = ftell(f);
    uint64_t fileSize = end < 0 ? 0 : (uint64_t)end;
    fseek(f, 0, SEEK_SET);
    uint8_t word[4];
    if (fread(word, 1, 4, f) != 4) {
        DebugPrintf("IndexSamples: Library '%s' has no directory\n", libraryPath);
        fclose(f);
        return false;
    }
    uint32_t count = GetLE32(word);
    // Counted in 64 bits, as a huge count times 46 would wrap in 32. A count of 100 needs 4 + 4600
    // bytes.
    if (4 + (uint64_t)count * kLibraryEntryBytes > fileSize) {
        DebugPrintf("IndexSamples: Library '%s' claims %u entries, more than its %llu bytes hold\n", libraryPath,
                    count, (unsigned long long)fileSize);
        fclose(f);
        return false;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint8_t e[kLibraryEntryBytes];
        // A failed read ends the loop but keeps the entries indexed so far, and the function still
        // returns true.
        if (fseek(f, 4 + (long)kLibraryEntryBytes * (long)i, SEEK_SET) != 0 || fread(e, 1, sizeof e, f) != sizeof e) {
            DebugPrintf("IndexSamples: Could not read entry %u of library '%s'\n", i, libraryPath);
            break;
        }
        // The name fills the whole field when it has no terminator.
        char name[kLibraryNameBytes + 1] = {};
        memcpy(name, e, kLibraryNameBytes);
        WAVEFORMATEX format{GetLE16(e + 16), GetLE16(e + 18), GetLE32(e + 20), GetLE32(e + 24),
                            GetLE16(e + 28),  GetLE16(e + 30), GetLE16(e + 32)};
        uint32_t size = GetLE32(e + 34), offset = GetLE32(e + 38), extra = GetLE32(e + 42);
        const char* bad = nullptr;
        // The order matters: the offset is checked before it is subtracted, so the subtraction
        // can't wrap, and the format before the size is divided by its alignment. In a 1000-byte
        // file, offset 900 with size 200 fails, since 100 bytes remain.
        if (name[0] == 0) bad = "it has no name";
        else if (size == 0) bad = "it holds no data";
        else if (offset > fileSize || size > fileSize - offset) bad = "its data lies past the end of the library";
        else if (!FormatPlayable(format)) bad = "its format is not one we can play";
        else if (size % format.nBlockAlign) bad = "its data is not whole sample frames";
        if (bad) {
            DebugPrintf("IndexSamples: Skipping sample '%s' (entry %u) in library '%s', %s\n", name, i, libraryPath, bad);
            continue;
        }
        bool used = false;
        for (int row = 0; row < kSampleCount; row++) {
            SampleRecord* r = &table[row];
            // Several rows may take the same sample. A row with a size is already filled, so the
            // first entry of a repeated name wins.
            if (r->size != 0 || SampleNameTable[row].name[0] == 0 || strcmp(SampleNameTable[row].name, name) != 0)
                continue;
            snprintf(r->name, sizeof r->name, "%s", name);
            r->size = size;
            r->offset = offset;
            r->format = format;
            r->cached = 0;
            r->extra = extra;
            used = true;
        }
        if (!used) DebugPrintf("WARNING: Could not find a use for sample '%s' in library '%s'\n", name, libraryPath);
        gSfxTotalBytes += size;
        gSfxEntryCount++;
    }
    fclose(f);
    return true;
}

bool InitSoundEffects() {
    if (!CreateDirectSound(gMainWindow)) {
        DebugPrintf("Could not initialise DirectSound(tm)\n");
        return false;
    }
    uint32_t devices = WaveOutGetNumDevs();
    // The loop runs on after a hit, so the last device with volume control is the one kept.
    for (uint32_t d = 0; d < devices; d++) {
        char name[32];
        bool volume = false;
        if (!WaveOutGetDevCaps(d, name, sizeof name, &volume)) continue;
        if (volume) {
            gWaveDevice = (int)d;
            DebugPrintf("Found wave device '%s', supports volume control\n", name);
        } else {
            DebugPrintf("Found wave device '%s', ** volume control unsupported **\n", name);
        }
    }
    memset(gSampleTable, 0, sizeof gSampleTable);
    gSfxEntryCount = 0;
    gSfxTotalBytes = 0;
    if (!InstallPath(gSfxLibraryPath, sizeof gSfxLibraryPath, "data\\sound\\ingame.sfx")) {
        DebugPrintf("IndexSamples: Could not find library '%s'\n", "data\\sound\\ingame.sfx");
        return false;
    }
    if (!IndexSamples(gSfxLibraryPath, gSampleTable)) return false;
    // An empty library has no share to state.
    uint64_t percent = gSfxTotalBytes ? 209715200ull / gSfxTotalBytes : 0;
    // The share is the cache budget times 100 over the library size: a 4 MiB library gives
    // 209715200 / 4194304 = 50.
    DebugPrintf("%d Samples found using %.1fKb, SFX cache is %dKb (%d%%)\n", (int)gSfxEntryCount,
                (double)gSfxTotalBytes / 1024.0, 2048, (int)percent);
    std::lock_guard<std::mutex> lock(gCacheMutex);
    delete[] gCacheSlots;
    gCacheSlots = new CacheSlot[kCacheSlots]();
    // A non-zero size keeps the free-slot search from taking the head, and linked to itself it
    // forms the empty list.
    gCacheSlots[0].size = 1;
    gCacheSlots[0].prev = gCacheSlots[0].next = &gCacheSlots[0];
    gCacheSearch = 1;
    gCacheBytes = gCachePeak = 0;
    gCacheUsed = 1;
    return true;
}

bool EvictSample() {
    if (!gCacheSlots) return false;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    return EvictLocked();
}

// Each call that succeeds makes a new buffer and slot, even when the sample is cached and idle.
// The sample must be indexed, since a slot size of 0 means free; PlaySoundEffect turns such rows
// away first. The cache keeps ownership of the buffer handed out.
CacheSlot* CacheSample(int32_t sample, IDirectSoundBuffer** out) {
    *out = nullptr;
    if (!gCacheSlots || !gDirectSound || sample < 0 || sample >= kSampleCount) return nullptr;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    SampleRecord* record = &gSampleTable[sample];
    // The count includes the head, so 256 means 255 buffers. This eviction may remove the last
    // copy of the wanted sample, which is why cached is read only afterwards.
    if (gCacheUsed >= kCacheSlots && !EvictLocked()) {
        DebugPrintf("CacheSample: Too many samples for cache (limit %d exceeded)\n", kCacheSlots);
        return nullptr;
    }
    CacheSlot* slot = nullptr;
    int at = gCacheSearch;
    for (int n = 0; n < kCacheSlots; n++) {
        if (gCacheSlots[at].size == 0) {
            slot = &gCacheSlots[at];
            break;
        }
        at = at >= kCacheSlots - 1 ? 1 : at + 1;
    }
    if (!slot) {
        DebugPrintf("CacheSample: Too many samples for cache (limit %d exceeded)\n", kCacheSlots);
        return nullptr;
    }
    CacheSlot* head = &gCacheSlots[0];
    IDirectSoundBuffer* buffer = nullptr;
    if (record->cached > 0) {
        for (CacheSlot* s = head->next; s != head; s = s->next) {
            if (s->sample != sample) continue;
            // A duplicate shares the sound memory of its source, so this path charges no bytes and
            // skips the budget, and both buffers can play at once.
            HRESULT hr = DSDuplicateSoundBuffer(gDirectSound, s->buffer, &buffer);
            if (hr != DS_OK) {
                DebugPrintf("CacheSample: DuplicateSoundBuffer failure on '%s' : '%s'\n", record->name,
                            DSErrorString(hr));
                return nullptr;
            }
            break;
        }
    }
    if (!buffer) {
        // An eviction frees no bytes while duplicates of that sample remain, so this repeats until
        // the size fits or nothing idle is left. With 2000000 bytes used, 97152 remain and a
        // 150000-byte sample needs evictions. gCacheBytes never exceeds the budget, so the
        // subtraction can't wrap.
        while (kCacheBudget - gCacheBytes < record->size && head->next != head)
            if (!EvictLocked()) break;
        if (kCacheBudget - gCacheBytes < record->size) {
            DebugPrintf("CacheSample: Sample cache out of space for '%s'\n", record->name);
            return nullptr;
        }
        FILE* f = PlatFopen(gSfxLibraryPath, "rb");
        if (!f) {
            DebugPrintf("CacheSample: Could not open library '%s'\n", gSfxLibraryPath);
            return nullptr;
        }
        fseek(f, (long)record->offset, SEEK_SET);
        // Without these three control flags PlaySoundEffect could not set frequency, pan and
        // volume on the buffer.
        DSBUFFERDESC desc{20, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME, record->size, 0,
                          &record->format};
        HRESULT hr = DSCreateSoundBuffer(gDirectSound, &desc, &buffer);
        if (hr != DS_OK) {
            DebugPrintf("CacheSample: CreateSoundBuffer failure '%s'\n", DSErrorString(hr));
            fclose(f);
            return nullptr;
        }
        void* data = nullptr;
        uint32_t length = 0;
        hr = DSBLock(buffer, 0, 0, &data, &length, DSBLOCK_ENTIREBUFFER);
        if (hr != DS_OK) {
            DSBRelease(buffer);
            DebugPrintf("CacheSample: Lock failure '%s'\n", DSErrorString(hr));
            fclose(f);
            return nullptr;
        }
        if (length != record->size) {
            DSBUnlock(buffer, data, length);
            DSBRelease(buffer);
            fclose(f);
            DebugPrintf("CacheSample: Could only lock %d of %d bytes on '%s'\n", (int)length, (int)record->size,
                        record->name);
            return nullptr;
        }
        size_t got = fread(data, 1, length, f);
        DSBUnlock(buffer, data, length);
        fclose(f);
        if (got != length) {
            // The library changed under us since it was indexed.
            DebugPrintf("CacheSample: Could only read %d of %d bytes of '%s'\n", (int)got, (int)length, record->name);
            DSBRelease(buffer);
            return nullptr;
        }
        // Charged only once the data is complete, so the failure returns above have no count to
        // undo.
        gCacheBytes += record->size;
        if (gCacheBytes > gCachePeak) gCachePeak = gCacheBytes;
    }
    slot->prev = head;
    slot->next = head->next;
    // The old first slot must be pointed back here before head->next changes, while the head still
    // leads to it.
    head->next->prev = slot;
    head->next = slot;
    record->cached++;
    slot->sample = sample;
    slot->size = record->size;
    slot->tick = TickCount();
    slot->buffer = buffer;
    *out = buffer;
    int index = (int)(slot - gCacheSlots);
    // Slot 1 gives 3, 254 gives 1 and 255 gives 2, so the start stays within 1..255 and off the
    // head. Slots passed over are still found, because the search wraps round.
    gCacheSearch = (index + 1) % 255 + 1;
    gCacheUsed++;
    return slot;
}

// Volume is a percentage and pan is in hundredths of a decibel, -10000 to 10000. Null means
// nothing was started, while a failed setting or play is just logged and the buffer still
// returned.
IDirectSoundBuffer* PlaySoundEffect(int32_t sample, int32_t volume, int32_t pan, uint32_t frequency) {
    if (sample < 0 || sample >= kSampleCount || gSampleTable[sample].size == 0) {
        DebugPrintf("Invalid sample number %d\n", sample);
        return nullptr;
    }
    if (volume <= 0) return nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    CacheSample(sample, &buffer);
    if (!buffer) return nullptr;
    // The full level, 32767 over 32768, turns 100 into 99. While paused the effects level is left
    // out.
    if (!gPaused) volume = (int32_t)((int64_t)volume * gSfxLevel / 32768);
    if (volume == 0) return nullptr;
    // From 70 up the sound has full loudness; each point below takes off half a decibel, so 40
    // gives -1500, or -15 dB.
    HRESULT hr = DSBSetVolume(buffer, -(70 - (volume < 70 ? volume : 70)) * 50);
    if (hr != DS_OK) DebugPrintf("PlaySoundEffect: SetVolume failure '%s'\n", DSErrorString(hr));
    hr = DSBSetPan(buffer, pan);
    if (hr != DS_OK) DebugPrintf("PlaySoundEffect: SetPan failure '%s'\n", DSErrorString(hr));
    hr = DSBSetFrequency(buffer, frequency);
    if (hr != DS_OK) DebugPrintf("PlaySoundEffect: SetFrequency failure '%s'\n", DSErrorString(hr));
    DSBSetCurrentPosition(buffer, 0);
    // A looping buffer counts as playing until it is stopped, so until then it can't be evicted.
    hr = DSBPlay(buffer, SampleNameTable[sample].loop ? DSBPLAY_LOOPING : 0);
    if (hr != DS_OK) DebugPrintf("PlaySoundEffect: Play failure '%s'\n", DSErrorString(hr));
    return buffer;
}
