// Our DirectSound: a sound object, a 22050 Hz 16-bit stereo primary and secondary buffers with
// volume (hundredths of a decibel), pan, frequency, duplicates sharing one copy of the data,
// looping, stop and status. Every playing buffer and the music stream are mixed into the
// output: SDL's audio callback, or the null output, which mixes only when asked (tests).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/plat_window.h"

using HRESULT = int32_t;
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = (HRESULT)0x8878000A;
constexpr HRESULT DSERR_CONTROLUNAVAIL = (HRESULT)0x8878001E;
constexpr HRESULT DSERR_INVALIDCALL = (HRESULT)0x88780032;
constexpr HRESULT DSERR_BADFORMAT = (HRESULT)0x88780064;
constexpr HRESULT DSERR_NODRIVER = (HRESULT)0x88780078;
constexpr HRESULT DSERR_ALREADYINITIALIZED = (HRESULT)0x88780082;
constexpr HRESULT DSERR_UNINITIALIZED = (HRESULT)0x887800AA;
constexpr HRESULT DSERR_GENERIC = (HRESULT)0x80004005;
constexpr HRESULT DSERR_INVALIDPARAM = (HRESULT)0x80070057;
constexpr HRESULT DSERR_OUTOFMEMORY = (HRESULT)0x8007000E;

constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;
constexpr uint16_t WAVE_FORMAT_PCM = 1;

constexpr uint32_t kPrimaryRate = 22050;

// Same field order as the 18 bytes of the sound library's format record.
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct DSBUFFERDESC {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwBufferBytes;
    uint32_t dwReserved;
    const WAVEFORMATEX* lpwfxFormat;
};

struct IDirectSound;
struct IDirectSoundBuffer;

// Where the mix goes. Null: nothing is heard and nothing mixes by itself; DSMixOutput mixes.
enum class DSOutput { Sdl, Null };
void DSSetOutput(DSOutput output);
DSOutput DSGetOutput();

HRESULT DirectSoundCreate(IDirectSound** out);
HRESULT DSInitialize(IDirectSound* ds);
HRESULT DSSetCooperativeLevel(IDirectSound* ds, PlatWindow window, uint32_t level);
HRESULT DSCreateSoundBuffer(IDirectSound* ds, const DSBUFFERDESC* desc, IDirectSoundBuffer** out);
HRESULT DSDuplicateSoundBuffer(IDirectSound* ds, IDirectSoundBuffer* source, IDirectSoundBuffer** out);
// Releases the object; its buffers stop and are freed with it.
void DSRelease(IDirectSound* ds);

HRESULT DSBSetFormat(IDirectSoundBuffer* buffer, const WAVEFORMATEX* format);  // primary only
HRESULT DSBLock(IDirectSoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** data,
                uint32_t* length, uint32_t flags);
HRESULT DSBUnlock(IDirectSoundBuffer* buffer, void* data, uint32_t length);
HRESULT DSBSetVolume(IDirectSoundBuffer* buffer, int32_t volume);
HRESULT DSBSetPan(IDirectSoundBuffer* buffer, int32_t pan);
HRESULT DSBSetFrequency(IDirectSoundBuffer* buffer, uint32_t frequency);  // 0 = its own rate
HRESULT DSBGetVolume(IDirectSoundBuffer* buffer, int32_t* volume);
HRESULT DSBGetPan(IDirectSoundBuffer* buffer, int32_t* pan);
HRESULT DSBGetFrequency(IDirectSoundBuffer* buffer, uint32_t* frequency);
HRESULT DSBPlay(IDirectSoundBuffer* buffer, uint32_t flags);
HRESULT DSBStop(IDirectSoundBuffer* buffer);
HRESULT DSBSetCurrentPosition(IDirectSoundBuffer* buffer, uint32_t bytes);
HRESULT DSBGetStatus(IDirectSoundBuffer* buffer, uint32_t* status);
void DSBRelease(IDirectSoundBuffer* buffer);
// Bytes of sample data held by this buffer's copy, and whether two buffers share one copy.
uint32_t DSBDataBytes(IDirectSoundBuffer* buffer);
bool DSBSharesData(IDirectSoundBuffer* a, IDirectSoundBuffer* b);
int DSLiveBuffers(IDirectSound* ds);

// The gain a volume in hundredths of a decibel stands for, and the two channel gains of a pan.
float DSVolumeGain(int32_t volume);
void DSPanGains(int32_t pan, float* left, float* right);

// Another source of the mix (the music): adds frames stereo samples (16-bit scale) into acc.
// Called with the mixer lock held.
using DSStreamFn = void (*)(float* acc, int frames);
void DSSetStream(DSStreamFn fn);
// Runs fn with the mixer lock held (a stream source changing what it plays).
void DSWithMixLock(const std::function<void()>& fn);
// A streaming voice: frames of the primary's format (stereo 16-bit at 22050 Hz) queued by their
// owner and played as they come; what is not queued in time is silence. At most a few voices
// exist; null when none is free. A queue holds at most kStreamVoiceFrames: the rest is dropped.
struct DSStreamVoice;
constexpr int kStreamVoiceFrames = (int)kPrimaryRate * 30;
DSStreamVoice* DSCreateStreamVoice();
// Returns the frames taken.
int DSStreamVoiceQueue(DSStreamVoice* voice, const int16_t* frames, int count);
uint64_t DSStreamVoiceMixed(DSStreamVoice* voice);  // frames played so far
void DSReleaseStreamVoice(DSStreamVoice* voice);
// The wave-out devices (ours: one, with volume control).
uint32_t WaveOutGetNumDevs();
bool WaveOutGetDevCaps(uint32_t device, char* name, uint32_t nameSize, bool* volumeControl);
// The output device is shared by the sound object and the music; each user holds a reference.
void DSOutputAddRef();
void DSOutputRelease();

// Mixes frames of the primary's format (stereo, interleaved) into out. The SDL callback calls it;
// with the null output tests call it to hear what was played.
void DSMixOutput(int16_t* out, int frames);
