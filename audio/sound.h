// Sound effects: the library of samples, the sample cache, and every way the game plays them
// (one-shots, sounds placed in the world, looping handles, level cues).
#pragma once
#include <cstdint>

#include "core/types.h"
#include "platform/dsound.h"

constexpr int kSampleCount = 355;
constexpr int kCacheSlots = 256;
constexpr uint32_t kCacheBudget = 2097152;
constexpr int kLibraryEntryBytes = 46;
constexpr int kLibraryNameBytes = 16;

struct SampleRecord {
    char name[32];
    uint32_t size;  // 0: not in the library
    uint32_t offset;
    WAVEFORMATEX format;
    int32_t cached;  // buffers in the cache holding this sample
    uint32_t extra;
};

struct SampleName {
    const char* name;  // "" for the rows no sample can fill
    int32_t sample;
    uint32_t loop;
};

// The cache list runs newest first from slot 0, its head.
struct CacheSlot {
    int32_t sample;
    uint32_t size;  // 0 free; the head holds 1
    uint32_t tick;
    IDirectSoundBuffer* buffer;
    CacheSlot* prev;
    CacheSlot* next;
};

extern const SampleName SampleNameTable[kSampleCount];
extern SampleRecord gSampleTable[kSampleCount];
extern IDirectSound* gDirectSound;
extern int gWaveDevice;
extern char gSfxLibraryPath[260];
extern uint32_t gSfxEntryCount;
extern uint64_t gSfxTotalBytes;
extern CacheSlot* gCacheSlots;
extern int gCacheUsed;  // counting the head
extern uint32_t gCacheBytes;
extern uint32_t gCachePeak;
extern int gCacheSearch;

extern int16_t gSfxLevel;    // 0..32767, scales every effect
extern int16_t gMusicLevel;  // 0..32767, the CD line
extern int32_t gHearingDistance;
// The option sliders (0..160) the music and effects levels are eased toward.
extern int32_t gMusicVolume;
extern int32_t gEffectsVolume;

bool CreateDirectSound(PlatWindow window);
void ReleaseDirectSound();
const char* DSErrorString(HRESULT code);
bool InitSoundEffects();
bool IndexSamples(const char* libraryPath, SampleRecord* table);
CacheSlot* CacheSample(int32_t sample, IDirectSoundBuffer** out);
bool EvictSample();
IDirectSoundBuffer* PlaySoundEffect(int32_t sample, int32_t volume, int32_t pan, uint32_t frequency);

// A looping sound kept inside its owner; a zeroed handle is idle.
struct LoopSfx {
    IDirectSoundBuffer* buffer;  // null when not playing
    int32_t baseVolume;          // 0..200, 0 stopped
    int32_t currentVolume;       // the last value set
    int32_t referenceVolume;     // an ambient emitter's level
    uint16_t pitch;
    uint16_t sample;
    Vec3* position;
    float range;  // taken off the distance; 0 none
};
// A loop that plays, or is still fading out.
inline bool LoopPlaying(const LoopSfx* l) { return l->buffer || l->baseVolume > 0; }

// One row of a level's sound cues; a table ends with a row whose startA is negative.
struct LevelCue {
    int16_t startA, startB;
    int16_t stopA, stopB;  // stopA -1: never stopped
    int16_t sample;
    uint8_t volume;
    uint8_t pitch;  // 0 = 128
    IDirectSoundBuffer* buffer;
};

extern Vec3 gSoundZero;  // an emitter following it is not placed in the world
extern LevelCue gIntroCues[64];
extern LevelCue gOutroCues[62];
extern LevelCue* gLevelCues;

IDirectSoundBuffer* PlaySfx(int32_t sample, uint8_t volume, uint8_t pan, uint8_t pitch);
IDirectSoundBuffer* PlaySfxAt(int16_t sample, const Vec3* position, int16_t volume, int16_t pitch);
IDirectSoundBuffer* PlaySfxAtRange(int16_t sample, const Vec3* position, int16_t volume, int16_t pitch, float range);
void StartLoopSfx(LoopSfx* handle, int16_t sample, int16_t volume, Vec3* position, int16_t pitch);
void StopLoopSfx(LoopSfx* handle);
void UpdateLoopSfx(LoopSfx* handle);
void SetLevelCues(LevelCue* table);
bool CueDue(int16_t a, int16_t b);
void PlayLevelCues();
void SetSoundVolume(IDirectSoundBuffer* buffer, int32_t volume);
void SetSoundPitch(IDirectSoundBuffer* buffer, int32_t sample, int32_t pitch);
void SetSoundPan(IDirectSoundBuffer* buffer, int32_t pan);
void StopSound(IDirectSoundBuffer** buffer);
void ForgetSoundBuffer(IDirectSoundBuffer* buffer);
void ApplySfxLevelToLoops();

// Owners of looping handles outside this module (enemies, buzzers, platforms and their parts,
// vents, projectiles, the hand, the ball) register a walk over their handles, so that an
// evicted buffer is dropped everywhere and the effects level reaches every loop.
using LoopSfxVisit = void (*)(LoopSfx* handle, void* context);
using LoopSfxOwnerWalk = void (*)(LoopSfxVisit visit, void* context);
bool RegisterLoopSfxOwners(LoopSfxOwnerWalk walk);
// The level's ambient emitters install this: a released buffer is dropped from them too.
extern void (*gForgetEmitterBuffer)(IDirectSoundBuffer* buffer);
void ClearLoopSfxOwners();

// Music: the switch, and the CD layer beneath it.
extern int8_t gCurrentSong;
extern uint32_t gCDDevice;
extern int32_t gCDTrackCount;
extern int32_t gCDLastTrack;
extern uint32_t gCDMixerOK;
extern uint32_t gCDMixerDevice;
extern uint32_t gCDMixerControl;
extern uint32_t gCDMixerMin;
extern uint32_t gCDMixerMax;
extern uint32_t gCDSavedVolume;
extern uint32_t gCDVolume;

void SetMusicTrack(int32_t song);
void SetVolumeLevel(uint8_t mask, int32_t level);
uint32_t InitCDaudio();
uint32_t CloseCDaudio();
uint32_t PlayCDaudio(int32_t track);
uint32_t StopCDaudio();
uint32_t PauseCDaudio();
uint32_t GetCDVolume();
void SetCDVolume(uint32_t value);
char* MciErrorText(uint32_t code);
// The exit handler: the CD stops, the line gets its start-up volume back, the device closes.
void ReleaseCDaudio();
// The whole sound state back to a fresh process (tests).
void ResetSoundForTests();
