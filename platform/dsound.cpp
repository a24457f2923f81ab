// The sound objects and their buffers, and the mixer that adds every playing buffer and the music
// into SDL's audio callback (SDL's audio thread) or into the null output when asked.
#include "platform/dsound.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/plat_log.h"

// Plays sound by summing everything active into one stereo 16-bit block whenever the audio device
// asks for more. A sound object owns a linked list of buffers, whose samples sit apart in DSData
// so that duplicates can share them. SdlCallback passes the block to DSMixOutput, which adds the
// playing buffers, then the stream function, then the stream voices, and clamps the sum. Objects
// and voices hold references on the output, so the device opens with the first and closes with the
// last. An object must be initialized before it creates buffers, and releasing it deletes those
// still on its list.
struct DSData {
    std::vector<uint8_t> bytes;
    WAVEFORMATEX format;
};

struct IDirectSoundBuffer {
    IDirectSound* owner;
    IDirectSoundBuffer* next;  // the owner's list of buffers
    std::shared_ptr<DSData> data;
    bool primary;
    int32_t volume;
    int32_t pan;
    uint32_t frequency;  // 0 = the data's own rate
    bool playing;
    bool looping;
    // The upper 32 bits are the frame and the lower 32 the fraction towards the next one: frame 10
    // and a half is 0x0000000A80000000.
    uint64_t position;  // in frames of the data, 32.32 fixed point
};

struct IDirectSound {
    bool initialized;
    uint32_t level;
    IDirectSoundBuffer* buffers;
};

// A queue of interleaved stereo frames, mixed without resampling or gain, so they must already be
// at the output rate.
struct DSStreamVoice {
    bool used;
    std::vector<int16_t> pcm;  // queued frames from read on
    // Counts samples, not frames, and stays even because both channels are consumed together.
    size_t read;
    // Frames really taken from the queue; silence during a shortage does not count.
    uint64_t mixed;
};

namespace {

constexpr int kMaxChannels = 2;
constexpr int kStreamVoices = 4;
DSStreamVoice gStreamVoices[kStreamVoices];

// One lock for every buffer and the stream: the mixer runs on SDL's audio thread.
std::recursive_mutex gMixLock;
IDirectSound* gSoundObjects[4];
DSStreamFn gStream;
DSOutput gOutput = DSOutput::Sdl;
// Counts users even when no device could be opened, so that releases stay balanced.
int gOutputRefs;
SDL_AudioDeviceID gDevice;

void SdlCallback(void*, Uint8* stream, int len) {
    // A frame is two 16-bit samples, 4 bytes, so a block of 4096 bytes asks for 1024 frames.
    DSMixOutput(reinterpret_cast<int16_t*>(stream), len / 4);
}

bool ValidFormat(const WAVEFORMATEX* f) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > kMaxChannels) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return false;
    // MixBuffer and SampleAt step by nBlockAlign, so it has to match the real frame size: stereo
    // at 16 bits gives 2 * 16 / 8 = 4.
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

// One channel of one frame as a 16-bit value.
inline float SampleAt(const DSData* d, uint32_t frame, int channel) {
    const WAVEFORMATEX& f = d->format;
    uint32_t at = frame * f.nBlockAlign + (uint32_t)channel * (f.wBitsPerSample / 8);
    // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if (f.wBitsPerSample == 8) return ((int)d->bytes[at] - 128) * 256.0f;
    return (float)(int16_t)(d->bytes[at] | d->bytes[at + 1] << 8);
}

// Resamples by linear interpolation and adds to acc, so the caller must zero acc first and hold
// gMixLock.
void MixBuffer(IDirectSoundBuffer* b, float* acc, int frames) {
    const DSData* d = b->data.get();
    uint32_t count = d->format.nBlockAlign ? (uint32_t)(d->bytes.size() / d->format.nBlockAlign) : 0;
    if (count == 0) {
        b->playing = false;
        return;
    }
    uint32_t rate = b->frequency ? b->frequency : d->format.nSamplesPerSec;
    // Data frames to advance per output frame, in 32.32. Data at half the output rate gives
    // 0x80000000, so each data frame spans two output frames.
    uint64_t step = ((uint64_t)rate << 32) / kPrimaryRate;
    float gain = DSVolumeGain(b->volume), gl, gr;
    DSPanGains(b->pan, &gl, &gr);
    gl *= gain;
    gr *= gain;
    bool stereo = d->format.nChannels == 2;
    uint64_t end = (uint64_t)count << 32;
    for (int i = 0; i < frames; i++) {
        // Tested before reading, since a position set to the very end of the data is allowed and
        // would index past the samples.
        if (b->position >= end) {
            if (!b->looping) {
                b->playing = false;
                // A finished sound is rewound, so the next DSBPlay starts from the beginning.
                b->position = 0;
                return;
            }
            // The remainder keeps the overshoot, so the loop stays in step: with 100 frames,
            // position 100.5 goes on at 0.5.
            b->position %= end;
        }
        uint32_t at = (uint32_t)(b->position >> 32);
        float t = (float)(uint32_t)b->position * (1.0f / 4294967296.0f);
        // The last frame blends into the first when looping, which avoids a click at the seam;
        // otherwise it blends with itself.
        uint32_t nx = at + 1 < count ? at + 1 : (b->looping ? 0 : at);
        float l0 = SampleAt(d, at, 0), l1 = SampleAt(d, nx, 0);
        // Mono data goes to both sides, and pan still applies through gl and gr.
        float l = l0 + (l1 - l0) * t, r = l;
        if (stereo) {
            float r0 = SampleAt(d, at, 1), r1 = SampleAt(d, nx, 1);
            r = r0 + (r1 - r0) * t;
        }
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
        b->position += step;
    }
}

void MixVoice(DSStreamVoice* v, float* acc, int frames) {
    size_t queued = (v->pcm.size() - v->read) / 2;
    // A short queue leaves the rest of the block as it was instead of waiting.
    size_t n = queued < (size_t)frames ? queued : (size_t)frames;
    const int16_t* p = v->pcm.data() + v->read;
    for (size_t i = 0; i < 2 * n; i++) acc[i] += p[i];
    v->read += 2 * n;
    v->mixed += n;
    // Played frames are let go once they are half the queue.
    if (v->read > v->pcm.size() / 2) {
        // Erasing only past the halfway mark means fewer samples are moved than were played, so
        // the cost per frame stays small. A fully played queue is emptied here too.
        v->pcm.erase(v->pcm.begin(), v->pcm.begin() + (ptrdiff_t)v->read);
        v->read = 0;
    }
}

}  // namespace

// Returns null when all slots are taken. Each voice also takes an output reference, which
// DSReleaseStreamVoice gives back.
DSStreamVoice* DSCreateStreamVoice() {
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    for (DSStreamVoice& v : gStreamVoices) {
        if (v.used) continue;
        v.used = true;
        v.pcm.clear();
        v.read = 0;
        v.mixed = 0;
        DSOutputAddRef();
        return &v;
    }
    return nullptr;
}

// Takes only as many frames as fit and returns that number; with room for 100 of 300 frames it
// queues the first 100, and the caller must offer the rest again.
int DSStreamVoiceQueue(DSStreamVoice* v, const int16_t* frames, int count) {
    if (!v || !frames || count <= 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    size_t queued = (v->pcm.size() - v->read) / 2;
    size_t room = queued < (size_t)kStreamVoiceFrames ? (size_t)kStreamVoiceFrames - queued : 0;
    size_t n = room < (size_t)count ? room : (size_t)count;
    v->pcm.insert(v->pcm.end(), frames, frames + 2 * n);
    return (int)n;
}

uint64_t DSStreamVoiceMixed(DSStreamVoice* v) {
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    return v ? v->mixed : 0;
}

void DSReleaseStreamVoice(DSStreamVoice* v) {
    if (!v) return;
    {
        std::lock_guard<std::recursive_mutex> lock(gMixLock);
        // A second release of the same voice stops here, so the output reference is not dropped
        // twice.
        if (!v->used) return;
        v->used = false;
        // Swapping with an empty vector frees the memory, which clear() would keep.
        std::vector<int16_t>().swap(v->pcm);
        v->read = 0;
    }
    DSOutputRelease();
}

// Read only when the reference count leaves zero, so a change while the output is in use waits for
// the next opening.
void DSSetOutput(DSOutput output) { gOutput = output; }
DSOutput DSGetOutput() { return gOutput; }

void DSOutputAddRef() {
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    // The count rises before any attempt to open, so a failed device is not retried until all
    // users have gone and a new one comes.
    if (gOutputRefs++ > 0 || gOutput == DSOutput::Null) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PlatLog("Sound output unavailable (%s), mixing to nowhere\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kPrimaryRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    // Allowing no changes makes SDL convert to the hardware's format, so the callback can rely on
    // the format in want.
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gDevice == 0) {
        PlatLog("Sound output unavailable (%s), mixing to nowhere\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; the callback runs only after this.
    SDL_PauseAudioDevice(gDevice, 0);
}

void DSOutputRelease() {
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gMixLock);
        if (gOutputRefs == 0 || --gOutputRefs > 0) return;
        device = gDevice;
        // Cleared under the lock, so only one caller gets to close the device.
        gDevice = 0;
    }
    // Closed outside the lock: closing waits for a running callback, which takes it.
    if (device) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

float DSVolumeGain(int32_t volume) {
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    if (volume >= 0) return 1.0f;
    // Volume is in hundredths of a decibel: -2000 gives 10^-1 = 0.1, and -600 about 0.5.
    return powf(10.0f, (float)volume / 2000.0f);
}

// Pan only weakens the opposite side: pan 2000 gives left 0.1 and right 1.0.
void DSPanGains(int32_t pan, float* left, float* right) {
    *left = pan > 0 ? DSVolumeGain(-pan) : 1.0f;
    *right = pan < 0 ? DSVolumeGain(pan) : 1.0f;
}

void DSSetStream(DSStreamFn fn) {
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    gStream = fn;
}

// The lock is recursive, so fn may call other functions here that take it. It must not drop the
// last output reference, because closing the device waits for a callback that needs this lock.
void DSWithMixLock(const std::function<void()>& fn) {
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    fn();
}

uint32_t WaveOutGetNumDevs() { return 1; }

bool WaveOutGetDevCaps(uint32_t device, char* name, uint32_t nameSize, bool* volumeControl) {
    if (device != 0 || !name || nameSize == 0 || !volumeControl) return false;
    snprintf(name, nameSize, "Brisko Wave Out");
    *volumeControl = true;
    return true;
}

void DSMixOutput(int16_t* out, int frames) {
    // Kept per thread: the audio callback should not allocate every time it runs.
    thread_local std::vector<float> acc;
    acc.assign((size_t)frames * 2, 0.0f);
    {
        std::lock_guard<std::recursive_mutex> lock(gMixLock);
        for (IDirectSound* ds : gSoundObjects) {
            if (!ds) continue;
            for (IDirectSoundBuffer* b = ds->buffers; b; b = b->next)
                if (b->playing && !b->primary) MixBuffer(b, acc.data(), frames);
        }
        if (gStream) gStream(acc.data(), frames);
        for (DSStreamVoice& v : gStreamVoices)
            if (v.used) MixVoice(&v, acc.data(), frames);
    }
    // Summing in float and clamping once at the end lets loud sounds saturate instead of wrapping:
    // 30000 + 10000 becomes 32767.
    for (size_t i = 0; i < acc.size(); i++) {
        float v = acc[i];
        out[i] = (int16_t)(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : (int)lrintf(v));
    }
}

HRESULT DirectSoundCreate(IDirectSound** out) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    for (IDirectSound*& slot : gSoundObjects) {
        if (slot) continue;
        slot = new (std::nothrow) IDirectSound{};
        if (!slot) return DSERR_OUTOFMEMORY;
        *out = slot;
        // Paired with the DSOutputRelease in DSRelease.
        DSOutputAddRef();
        return DS_OK;
    }
    return DSERR_ALLOCATED;
}

HRESULT DSInitialize(IDirectSound* ds) {
    if (!ds) return DSERR_INVALIDPARAM;
    if (ds->initialized) return DSERR_ALREADYINITIALIZED;
    ds->initialized = true;
    return DS_OK;
}

HRESULT DSSetCooperativeLevel(IDirectSound* ds, PlatWindow, uint32_t level) {
    if (!ds) return DSERR_INVALIDPARAM;
    if (!ds->initialized) return DSERR_UNINITIALIZED;
    ds->level = level;
    return DS_OK;
}

HRESULT DSCreateSoundBuffer(IDirectSound* ds, const DSBUFFERDESC* desc, IDirectSoundBuffer** out) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // The description is the 20 bytes the game fills in, whatever our pointer size.
    if (!ds || !desc || desc->dwSize != 20) return DSERR_INVALIDPARAM;
    if (!ds->initialized) return DSERR_UNINITIALIZED;
    bool primary = desc->dwFlags & DSBCAPS_PRIMARYBUFFER;
    auto data = std::make_shared<DSData>();
    if (primary) {
        // The primary holds a format but no sample bytes, and the mixer skips it.
        data->format = {WAVE_FORMAT_PCM, 2, kPrimaryRate, kPrimaryRate * 4, 4, 16, 0};
    } else {
        if (!ValidFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        data->format = *desc->lpwfxFormat;
        // Whole frames only, and a size the mixer's 32-bit frame counter covers.
        uint32_t align = data->format.nBlockAlign;
        // With 4-byte frames, 4000 bytes make 1000 frames, while 4002 are refused.
        if (desc->dwBufferBytes < align || desc->dwBufferBytes % align || desc->dwBufferBytes > 0x10000000u)
            return DSERR_INVALIDPARAM;
        data->bytes.assign(desc->dwBufferBytes, data->format.wBitsPerSample == 8 ? 128 : 0);
    }
    // Zeroed fields mean full volume, centred pan, the data's own rate and stopped at the start.
    auto* b = new (std::nothrow) IDirectSoundBuffer{};
    if (!b) return DSERR_OUTOFMEMORY;
    b->owner = ds;
    b->data = std::move(data);
    b->primary = primary;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    b->next = ds->buffers;
    ds->buffers = b;
    *out = b;
    return DS_OK;
}

HRESULT DSDuplicateSoundBuffer(IDirectSound* ds, IDirectSoundBuffer* source, IDirectSoundBuffer** out) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!ds || !source || source->primary || source->owner != ds) return DSERR_INVALIDPARAM;
    auto* b = new (std::nothrow) IDirectSoundBuffer{};
    if (!b) return DSERR_OUTOFMEMORY;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    b->owner = ds;
    // Only the samples are shared, so a write through one buffer is heard in both. The copy starts
    // stopped at position 0 and keeps its own settings from then on.
    b->data = source->data;
    b->volume = source->volume;
    b->pan = source->pan;
    b->frequency = source->frequency;
    b->next = ds->buffers;
    ds->buffers = b;
    *out = b;
    return DS_OK;
}

// Buffers still on the list are deleted too, so their pointers must not be used or released
// afterwards.
void DSRelease(IDirectSound* ds) {
    if (!ds) return;
    {
        std::lock_guard<std::recursive_mutex> lock(gMixLock);
        while (IDirectSoundBuffer* b = ds->buffers) {
            ds->buffers = b->next;
            delete b;
        }
        for (IDirectSound*& slot : gSoundObjects)
            if (slot == ds) slot = nullptr;
        delete ds;
    }
    // Outside the lock, since this may close the device and wait for a running callback.
    DSOutputRelease();
}

HRESULT DSBSetFormat(IDirectSoundBuffer* b, const WAVEFORMATEX* format) {
    if (!b || !format) return DSERR_INVALIDPARAM;
    if (!b->primary) return DSERR_INVALIDCALL;
    // The primary mixes at one format only.
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != 2 || format->nSamplesPerSec != kPrimaryRate ||
        format->wBitsPerSample != 16 || format->nBlockAlign != 4 || format->nAvgBytesPerSec != kPrimaryRate * 4)
        return DSERR_BADFORMAT;
    return DS_OK;
}

// Hands out a pointer straight into the samples, which duplicates share. A range past the end is
// refused rather than wrapped into a second part.
HRESULT DSBLock(IDirectSoundBuffer* b, uint32_t offset, uint32_t bytes, void** data, uint32_t* length,
                uint32_t flags) {
    if (!b || !data || !length) return DSERR_INVALIDPARAM;
    *data = nullptr;
    *length = 0;
    if (b->primary) return DSERR_INVALIDCALL;
    uint32_t size = (uint32_t)b->data->bytes.size();
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    // Comparing with size - offset avoids overflow in offset + bytes: for size 1000 and offset
    // 900, up to 100 bytes pass.
    if (offset > size || bytes > size - offset) return DSERR_INVALIDPARAM;
    *data = b->data->bytes.data() + offset;
    *length = bytes;
    return DS_OK;
}

// Writes went directly into the samples, so there is nothing to copy back.
HRESULT DSBUnlock(IDirectSoundBuffer* b, void*, uint32_t) { return b ? DS_OK : DSERR_INVALIDPARAM; }

HRESULT DSBSetVolume(IDirectSoundBuffer* b, int32_t volume) {
    if (!b || volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    b->volume = volume;
    return DS_OK;
}

HRESULT DSBSetPan(IDirectSoundBuffer* b, int32_t pan) {
    if (!b || pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    b->pan = pan;
    return DS_OK;
}

HRESULT DSBSetFrequency(IDirectSoundBuffer* b, uint32_t frequency) {
    if (!b || b->primary) return DSERR_INVALIDPARAM;
    // Zero is accepted and returns the buffer to the data's own rate.
    if (frequency != 0 && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    b->frequency = frequency;
    return DS_OK;
}

HRESULT DSBGetVolume(IDirectSoundBuffer* b, int32_t* volume) {
    if (!b || !volume) return DSERR_INVALIDPARAM;
    *volume = b->volume;
    return DS_OK;
}

HRESULT DSBGetPan(IDirectSoundBuffer* b, int32_t* pan) {
    if (!b || !pan) return DSERR_INVALIDPARAM;
    *pan = b->pan;
    return DS_OK;
}

HRESULT DSBGetFrequency(IDirectSoundBuffer* b, uint32_t* frequency) {
    if (!b || !frequency) return DSERR_INVALIDPARAM;
    *frequency = b->frequency ? b->frequency : b->data->format.nSamplesPerSec;
    return DS_OK;
}

HRESULT DSBPlay(IDirectSoundBuffer* b, uint32_t flags) {
    if (!b || b->primary) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    // The position is left alone, so playing after DSBStop resumes where it stopped.
    b->playing = true;
    b->looping = flags & DSBPLAY_LOOPING;
    return DS_OK;
}

HRESULT DSBStop(IDirectSoundBuffer* b) {
    if (!b) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    b->playing = false;
    return DS_OK;
}

HRESULT DSBSetCurrentPosition(IDirectSoundBuffer* b, uint32_t bytes) {
    if (!b || b->primary || bytes > b->data->bytes.size()) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    // Rounds down to a whole frame: byte 10 with 4-byte frames gives frame 2.
    b->position = (uint64_t)(bytes / b->data->format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT DSBGetStatus(IDirectSoundBuffer* b, uint32_t* status) {
    if (!b || !status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    *status = b->playing ? (DSBSTATUS_PLAYING | (b->looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

void DSBRelease(IDirectSoundBuffer* b) {
    if (!b) return;
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    // Walking the links rather than the nodes lets the head be removed like any other entry. The
    // owner must still exist.
    for (IDirectSoundBuffer** at = &b->owner->buffers; *at; at = &(*at)->next) {
        if (*at == b) {
            *at = b->next;
            break;
        }
    }
    // The samples are freed only when the last buffer sharing them goes.
    delete b;
}

uint32_t DSBDataBytes(IDirectSoundBuffer* b) { return b ? (uint32_t)b->data->bytes.size() : 0; }
bool DSBSharesData(IDirectSoundBuffer* a, IDirectSoundBuffer* b) { return a && b && a->data == b->data; }

// Counts buffers that are not primary, playing or not; a null object gives 0.
int DSLiveBuffers(IDirectSound* ds) {
    std::lock_guard<std::recursive_mutex> lock(gMixLock);
    int n = 0;
    for (IDirectSoundBuffer* b = ds ? ds->buffers : nullptr; b; b = b->next) n += !b->primary;
    return n;
}
