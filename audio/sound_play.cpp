// Playing effects: one-shots, sounds placed in the world, looping handles and per-buffer settings.
#include <cmath>

#include "audio/sound.h"
#include "core/vecops.h"
#include "core/view.h"
#include "core/maths.h"
#include "core/gamestate.h"
#include "core/log.h"

// Works out how loud, how far left or right and at what frequency a sound plays, from its distance
// and bearing to the camera, and hands the result to PlaySoundEffect. One-shots are set once; a
// looping handle is begun by StartLoopSfx and then needs repeated UpdateLoopSfx calls to follow
// its position. Registered walks reach handles kept elsewhere, so that ForgetSoundBuffer can clear
// an evicted buffer and ApplySfxLevelToLoops can adjust running loops.
int32_t gHearingDistance;
void (*gForgetEmitterBuffer)(IDirectSoundBuffer* buffer) = nullptr;

namespace {

constexpr int kMaxOwnerWalks = 16;
LoopSfxOwnerWalk gOwnerWalks[kMaxOwnerWalks];

// 0 with the source on the listener's left, 255 on the right.
float BearingPan(const Vec3* position) {
    const Vec3& eye = gCameraEye.position;
    float b = HeadingTo(eye, *position);
    float l = WrapAngle(gCameraYaw + (float)kPi / 2.0f);
    // Half a turn spans the scale, so a source straight ahead or straight behind gives 127.5, the
    // middle.
    return (float)AngleDiffAbs(l, b) * 255.0f / (float)kPi;
}

float EyeDistanceSq(const Vec3* position) {
    const Vec3& eye = gCameraEye.position;
    float dx = position->x - eye.x, dy = position->y - eye.y, dz = position->z - eye.z;
    return dx * dx + dy * dy + dz * dz;
}

// Squared in 64 bits, since a distance above 46340 would overflow 32.
float HearingSq() { return (float)((int64_t)gHearingDistance * gHearingDistance); }

// The distance factor; a zero hearing distance hears nothing rather than dividing by it.
float DistanceFactor(float d) {
    if (gHearingDistance <= 0) return 0.0f;
    // Falls linearly from 1 at the camera to 0 at the hearing distance: 5000 away out of 20000
    // gives 0.75.
    return ((float)gHearingDistance - d) / (float)gHearingDistance;
}

uint32_t PitchFrequency(int32_t sample, int32_t pitch) {
    if (sample < 0 || sample >= kSampleCount) return 0;
    // Pitch 128 is the recorded rate and each step shifts it by 0.4 percent: 22050 Hz at pitch 253
    // gives 22050 * 1.5 = 33075.
    double f = gSampleTable[sample].format.nSamplesPerSec * ((pitch - 128) * 0.004 + 1.0);
    if (f < DSBFREQUENCY_MIN) f = DSBFREQUENCY_MIN;
    if (f > DSBFREQUENCY_MAX) f = DSBFREQUENCY_MAX;
    return (uint32_t)f;
}

int32_t ClampVolume(int32_t v) { return v < DSBVOLUME_MIN ? DSBVOLUME_MIN : v > 0 ? 0 : v; }

// Out of hearing: with a range the distance itself is compared, otherwise its square.
bool OutOfHearing(const Vec3* position, float range, float* d) {
    float dsq = EyeDistanceSq(position);
    if (range != 0.0f) {
        *d = sqrtf(dsq) - range;
        if (*d < 0.0f) *d = 0.0f;
        return !(*d <= (float)gHearingDistance);  // a NaN distance is heard nowhere
    }
    // Here a true result leaves d unset, so callers must test the result before they use it.
    if (!(dsq <= HearingSq())) return true;
    *d = sqrtf(dsq);
    return false;
}

IDirectSoundBuffer* PlayPlaced(int16_t sample, float d, const Vec3* position, int16_t volume, int16_t pitch) {
    float v = volume * DistanceFactor(d);
    float p = BearingPan(position);
    if (sample == 0) return nullptr;
    // Volume 100 at half the hearing distance goes from 50 to 90, then to 35 percent. The cap of
    // 200 gives 78, already past the 70 where PlaySoundEffect reaches full loudness.
    v *= 1.8f;
    if (v > 200.0f) v = 200.0f;
    return PlaySoundEffect(sample, (int32_t)(v * 100.0f / 255.0f), (int32_t)(p * 20000.0f / 255.0f - 10000.0f),
                           PitchFrequency(sample, pitch));
}

}  // namespace

IDirectSoundBuffer* PlaySfx(int32_t sample, uint8_t volume, uint8_t pan, uint8_t pitch) {
    return PlaySoundEffect(sample, volume * 100 / 255, pan * 20000 / 255 - 10000, PitchFrequency(sample, pitch));
}

IDirectSoundBuffer* PlaySfxAt(int16_t sample, const Vec3* position, int16_t volume, int16_t pitch) {
    float d;
    if (!position || OutOfHearing(position, 0.0f, &d)) return nullptr;
    return PlayPlaced(sample, d, position, volume, pitch);
}

IDirectSoundBuffer* PlaySfxAtRange(int16_t sample, const Vec3* position, int16_t volume, int16_t pitch, float range) {
    if (!position) return nullptr;
    float d = sqrtf(EyeDistanceSq(position)) - range;
    // Inside the range the sound counts as being at the camera, with no loss of volume.
    if (d < 0.0f) d = 0.0f;
    if (!(d <= (float)gHearingDistance)) return nullptr;
    return PlayPlaced(sample, d, position, volume, pitch);
}

// The handle's range must be set beforehand. Out of hearing the buffer stays null, yet baseVolume
// is set, so a later UpdateLoopSfx can start the loop. The position is held by pointer and must
// outlive the loop.
void StartLoopSfx(LoopSfx* handle, int16_t sample, int16_t volume, Vec3* position, int16_t pitch) {
    if (sample == 0) return;
    if (handle->buffer) StopLoopSfx(handle);
    handle->buffer = PlaySfxAtRange(sample, position, volume, pitch, handle->range);
    int32_t base = (int32_t)(volume * 1.8f);
    handle->baseVolume = base < 200 ? base : 200;
    handle->position = position;
    handle->sample = (uint16_t)sample;
    handle->pitch = (uint16_t)pitch;
}

void StopLoopSfx(LoopSfx* handle) {
    if (handle->buffer) StopSound(&handle->buffer);
    handle->currentVolume = handle->baseVolume;
    handle->baseVolume = 0;
}

void UpdateLoopSfx(LoopSfx* handle) {
    if (handle->sample == 0 || (!handle->buffer && handle->baseVolume == 0) || !handle->position) return;
    float d;
    if (OutOfHearing(handle->position, handle->range, &d)) {
        // baseVolume is left alone, so the loop starts again once its source is back within
        // hearing.
        if (handle->buffer) StopSound(&handle->buffer);
        return;
    }
    // A baseVolume of 200 at a factor of 0.75 gives 150, then 210, and is capped at 200.
    int32_t current = (int32_t)((float)(int32_t)(handle->baseVolume * DistanceFactor(d)) * 1.4f);
    if (current > 200) current = 200;
    handle->currentVolume = current;
    float p = BearingPan(handle->position);
    if (!handle->buffer) {
        if (current > 0)
            handle->buffer = PlaySoundEffect(handle->sample, current * 100 / 255,
                                             (int32_t)(p * 20000.0f / 255.0f - 10000.0f),
                                             PitchFrequency(handle->sample, handle->pitch));
        return;
    }
    SetSoundVolume(handle->buffer, current);
    SetSoundPan(handle->buffer, (int32_t)p);
    SetSoundPitch(handle->buffer, handle->sample, handle->pitch);
}

void SetSoundVolume(IDirectSoundBuffer* buffer, int32_t volume) {
    if (!buffer) return;
    int32_t level;
    // The formula below would reach just -3500 for 0, not silence, so 0 is handled apart.
    if (volume == 0) {
        level = DSBVOLUME_MIN;
    } else if (gPaused) {
        int32_t p = volume * 100 / 255;
        if (p > 70) p = 70;
        // The cut is two and a half times deeper while paused: volume 100 gives 39 percent and
        // -3875, against -1550 when running at full level.
        level = (int32_t)(-(70 - p) * 50 * 2.5);
    } else {
        // 8355840 is 32768 * 255, which takes out the level's scale and the volume's in one
        // division.
        int64_t p = (int64_t)gSfxLevel * volume * 100 / 8355840;
        if (p > 70) p = 70;
        level = (int32_t)(-(70 - p) * 50);
    }
    DSBSetVolume(buffer, ClampVolume(level));
}

void SetSoundPitch(IDirectSoundBuffer* buffer, int32_t sample, int32_t pitch) {
    if (buffer) DSBSetFrequency(buffer, PitchFrequency(sample, pitch));
}

// Maps 0..255 to -2500..2500, a narrower spread than the -10000..10000 that PlaySfx uses.
void SetSoundPan(IDirectSoundBuffer* buffer, int32_t pan) {
    if (buffer) DSBSetPan(buffer, pan * 5000 / 255 - 2500);
}

// The cache still owns the buffer; the caller's pointer is cleared but nothing is released.
void StopSound(IDirectSoundBuffer** buffer) {
    if (*buffer) DSBStop(*buffer);
    *buffer = nullptr;
}

bool RegisterLoopSfxOwners(LoopSfxOwnerWalk walk) {
    // Places fill in order and are emptied all at once, so a walk registered before is met ahead
    // of the first empty place.
    for (LoopSfxOwnerWalk& w : gOwnerWalks) {
        if (w == walk) return true;
        if (!w) {
            w = walk;
            return true;
        }
    }
    DebugPrintf("RegisterLoopSfxOwners: no room for another owner of looping sounds\n");
    return false;
}

void ClearLoopSfxOwners() {
    for (LoopSfxOwnerWalk& w : gOwnerWalks) w = nullptr;
}

// Must run before the buffer is released. A loop's baseVolume isn't touched, so UpdateLoopSfx can
// later give the handle a new buffer.
void ForgetSoundBuffer(IDirectSoundBuffer* buffer) {
    if (!buffer) return;
    auto forget = [](LoopSfx* handle, void* context) {
        if (handle->buffer == context) handle->buffer = nullptr;
    };
    for (LoopSfxOwnerWalk w : gOwnerWalks)
        if (w) w(forget, buffer);
    // The emitters hold buffers too: none may keep playing a released one.
    if (gForgetEmitterBuffer) gForgetEmitterBuffer(buffer);
    for (LevelCue* c = gLevelCues; c && c->startA >= 0; c++)
        if (c->buffer == buffer) c->buffer = nullptr;
}

void ApplySfxLevelToLoops() {
    auto apply = [](LoopSfx* handle, void*) {
        if (handle->buffer && handle->currentVolume > 0)
            SetSoundVolume(handle->buffer, handle->currentVolume * gSfxLevel / 32768);
    };
    for (LoopSfxOwnerWalk w : gOwnerWalks)
        if (w) w(apply, nullptr);
}
