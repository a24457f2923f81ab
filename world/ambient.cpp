// Ambient emitters placed by the level file, and the landscape records that place them.
#include <cmath>
#include <cstring>

#include "world/ambient.h"

#include "core/bytes.h"
#include "core/maths.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/actor.h"
#include "core/vecops.h"
#include "world/platforms.h"

// Keeps the ambient emitters in a circular, doubly linked list whose sentinel starts out linked to
// itself, so the list can be walked before anything is set up. Landscape records are checked and
// turned into emitters by the two add functions, and UpdateAmbientSounds then steps them: it moves
// those that follow a platform, refreshes running loops and counts down waits and playing times. A
// loop whose position pointer is gSoundZero is one without a place in the world, and the update
// tells the two kinds apart by that address alone. Emitters leave the list through
// UnlinkAmbientSound, which leaves freeing to its caller.
AmbSnd gAmbientSounds = {&gAmbientSounds, &gAmbientSounds, {}, {}, {}, nullptr, 0, 0, 0, 0, 0, 0};
int32_t gAmbientSoundCount;
Vec3 gSoundZero;

namespace {

constexpr int kWobblingWind = 223;
constexpr int kSlowFader = 28;

// Reached through the gForgetEmitterBuffer pointer, with a buffer that emitters must stop using.
// Clearing the pointer is enough, since the update tests it before touching an unplaced sound.
void ForgetEmitterBuffer(IDirectSoundBuffer* buffer) {
    for (AmbSnd* s = gAmbientSounds.next; s && s != &gAmbientSounds; s = s->next)
        if (s->loop.buffer == buffer) s->loop.buffer = nullptr;
}

// Every emitter comes in here, so the sound code learns of the emitters before it can meet one.
void LinkFirst(AmbSnd* s) {
    gForgetEmitterBuffer = ForgetEmitterBuffer;
    s->prev = &gAmbientSounds;
    s->next = gAmbientSounds.next;
    // The old first entry is reached through the sentinel's next, so its back link has to be set
    // before that next is overwritten. In an empty list this is the sentinel itself.
    gAmbientSounds.next->prev = s;
    gAmbientSounds.next = s;
    gAmbientSoundCount++;
}

// The sum is clamped before it is narrowed, because countdown is unsigned 16-bit: a period of -10
// with a draw of 4 gives -6, which would otherwise wrap to a wait of 65530 ticks.
uint16_t NextWait(const AmbSnd* s) {
    int32_t wait = s->period + (int32_t)Random(s->randomPeriod > 0 ? (uint32_t)s->randomPeriod : 0);
    return (uint16_t)(wait < 0 ? 0 : wait > 65535 ? 65535 : wait);
}

// Quaternion turn of v: v + 2w(q x v) + 2 q x (q x v).
Vec3 Turn(const Vec3& v, const Quat& q) {
    // t is 2(q x v), used twice below; q must have unit length. For a half turn about y, q = (0,
    // 1, 0, 0), and v = (1, 0, 0), t is (0, 0, -2) and the result (-1, 0, 0).
    Vec3 t{2.0f * (q.y * v.z - q.z * v.y), 2.0f * (q.z * v.x - q.x * v.z), 2.0f * (q.x * v.y - q.y * v.x)};
    return {v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
            v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
}

// The offset is turned with the platform before its position is added, so the sound keeps its
// place on a rotating platform. Without a platform or its actor the last position stands.
void FollowPlatform(AmbSnd* s) {
    Actor* a = s->platform ? PlatformActor(s->platform) : nullptr;
    if (!a) return;
    Vec3 turned = Turn(s->offset, a->rotation);
    s->position = VecAdd(turned, a->position);
}



}  // namespace

// Resets only the sentinel and the count: emitters still linked are neither stopped nor freed
// here.
void InitAmbientSounds() {
    gAmbientSounds.next = gAmbientSounds.prev = &gAmbientSounds;
    gAmbientSoundCount = 0;
}

void UnlinkAmbientSound(AmbSnd* s) {
    // A null next marks an entry already taken out, so unlinking twice does not lower the count
    // twice.
    if (!s || !s->next) return;
    s->prev->next = s->next;
    s->next->prev = s->prev;
    s->next = s->prev = nullptr;
    gAmbientSoundCount--;
}

// Makes an emitter without a place in the world. The sample number comes back even when the
// allocation fails, so the result does not tell whether an emitter was made.
int32_t AddAmbientSound(int32_t sample, int32_t volume, int32_t pan) {
    auto* s = static_cast<AmbSnd*>(Jalloc(sizeof(AmbSnd), 1, "AmbSnd"));
    if (!s) return sample;
    LinkFirst(s);
    // A volume of 120 becomes 216, is held to 200 and reaches the sound call as 78 of 100. Pan 0
    // maps to -10000, full left, and pan 255 to 10000, full right.
    int32_t v = (int32_t)(volume * 1.8f);
    if (v > 200) v = 200;
    // The global level is replaced for this one call and put back at once, so the current setting
    // plays no part in starting the buffer.
    int16_t saved = gSfxLevel;
    gSfxLevel = 32000;
    s->loop.buffer = PlaySoundEffect(sample, v * 100 / 255, pan * 20000 / 255 - 10000, 0);
    gSfxLevel = saved;
    // Heard only once the update gives it its level.
    if (s->loop.buffer) SetSoundVolume(s->loop.buffer, 0);
    s->loop.position = &gSoundZero;
    s->loop.currentVolume = s->loop.referenceVolume = v;
    s->loop.sample = (uint16_t)sample;
    return sample;
}

void AddAmbientSoundAt(int16_t sample, int32_t volume, const Vec3* position, uint16_t pitch, int16_t period,
                       int16_t randomPeriod, uint16_t playTicks, int16_t platformTag, uint16_t extra, float range) {
    auto* s = static_cast<AmbSnd*>(Jalloc(sizeof(AmbSnd), 1, "AmbSnd"));
    if (!s) return;
    LinkFirst(s);
    Vec3 at = position ? *position : Vec3{};
    // With a tag, the given position is an offset from the platform; without one, it is a world
    // position.
    if (platformTag != 0) {
        s->offset = at;
        s->platform = FindPlatform(platformTag);
        if (!s->platform) DebugPrintf("AddAmbientSoundAt: no platform with tag %d, sound %d stays put\n", platformTag, sample);
        // Set before following, because FollowPlatform changes nothing when the platform or its
        // actor is missing.
        s->position = at;
        FollowPlatform(s);
    } else {
        s->position = at;
    }
    int32_t base = (int32_t)(volume * 1.8f);
    s->loop.baseVolume = base < 200 ? base : 200;
    s->loop.sample = (uint16_t)sample;
    s->loop.pitch = pitch;
    // The unscaled volume is kept beside the scaled one because a restart passes it to
    // StartLoopSfx again.
    s->volume = (uint16_t)volume;
    s->period = period;
    s->randomPeriod = randomPeriod;
    s->playTicks = playTicks;
    s->extra = extra;
    // No playing time but a period means a single sound repeated, so it begins with a wait.
    // Anything else starts as a loop now: for playTicks ticks, or without end when playTicks is 0.
    if (playTicks == 0 && (period != 0 || randomPeriod != 0)) {
        s->countdown = NextWait(s);
        s->loop.position = &s->position;
    } else {
        StartLoopSfx(&s->loop, sample, (int16_t)volume, &s->position, (int16_t)pitch);
        s->countdown = playTicks;
    }
    s->loop.range = range;
}

// The emitters stay linked. Pointing them at gSoundZero makes the update treat them as unplaced,
// so it no longer follows platforms or refreshes loops for them.
void StopAmbientSounds() {
    for (AmbSnd* s = gAmbientSounds.next; s != &gAmbientSounds; s = s->next) {
        if (s->loop.buffer) StopLoopSfx(&s->loop);
        s->loop.position = &gSoundZero;
    }
}

void UpdateAmbientSounds() {
    // While paused or in that transition the countdowns stand still, but levels are still applied
    // so a change of gSfxLevel is heard: volume 200 at level 16384 gives 100.
    if (gPaused || (gTransitionFlags & 1)) {
        for (AmbSnd* s = gAmbientSounds.next; s != &gAmbientSounds; s = s->next)
            if (s->loop.buffer) SetSoundVolume(s->loop.buffer, s->loop.currentVolume * gSfxLevel / 32768);
        return;
    }
    for (AmbSnd *s = gAmbientSounds.next, *next; s != &gAmbientSounds; s = next) {
        // Read first, because the body may free s.
        next = s->next;
        LoopSfx* loop = &s->loop;
        if (loop->position == &gSoundZero) {
            if (loop->buffer) {
                if (loop->sample == kWobblingWind) {
                    SetSoundPitch(loop->buffer, loop->sample, (int32_t)(128 + 30 * SinWave(50, (float)gFrameCount, 0)));
                    // For a wave between -1 and 1 the factor runs from 0.5 to 1, so a reference
                    // volume of 180 sways between 90 and 180.
                    int32_t level = (int32_t)(loop->referenceVolume * ((SinWave(60, (float)gFrameCount, 0) + 1) / 4 + 0.5f));
                    SetSoundVolume(loop->buffer, level);
                    loop->currentVolume = level;
                } else {
                    SetSoundVolume(loop->buffer, loop->currentVolume * gSfxLevel / 32768);
                }
            }
        } else {
            FollowPlatform(s);
            // The sample number comes from level data, so it is checked against the table size
            // before it is used as an index.
            if (loop->baseVolume != 0 && loop->sample < kSampleCount && SampleNameTable[loop->sample].loop)
                UpdateLoopSfx(loop);
        }
        if (s->playTicks != 0) {
            // The test keeps the unsigned count from wrapping from 0 to 65535. It stays at 0
            // during a fade, so the block below runs each tick until the fade is over.
            if (s->countdown) s->countdown--;
            if (s->countdown == 0) {
                // A started loop counts as playing while it is out of hearing too.
                if (loop->baseVolume > 0) {
                    // Playing time is up, so the loop fades: a base volume of 180 is gone after 9
                    // ticks at 20 a tick.
                    loop->baseVolume -= loop->sample == kSlowFader ? 2 : 20;
                    if (loop->baseVolume <= 0) {
                        StopLoopSfx(loop);
                        // With no period to wait for, the emitter has played its one time and is
                        // removed; continue is needed because s is gone.
                        if (s->period == 0 && s->randomPeriod == 0) {
                            UnlinkAmbientSound(s);
                            Jfree(&s);
                            continue;
                        }
                        s->countdown = NextWait(s);
                    }
                } else {
                    // baseVolume was run down by the fade, so the restart uses the volume kept in
                    // s->volume.
                    StartLoopSfx(loop, (int16_t)loop->sample, (int16_t)s->volume, &s->position, (int16_t)loop->pitch);
                    s->countdown = s->playTicks;
                }
            }
        } else if (s->period != 0 || s->randomPeriod != 0) {
            if (s->countdown) s->countdown--;
            if (s->countdown == 0) {
                if (loop->range != 0.0f)
                    PlaySfxAtRange((int16_t)loop->sample, &s->position, (int16_t)loop->baseVolume, (int16_t)loop->pitch, loop->range);
                else
                    PlaySfxAt((int16_t)loop->sample, &s->position, (int16_t)loop->baseVolume, (int16_t)loop->pitch);
                s->countdown = NextWait(s);
            }
        }
    }
}

void ReadAmbientSoundRecord(const uint8_t* p, uint32_t size) {
    // No emitters are made in a time trial.
    if (gGameState == GS_TIME_TRIAL) return;
    if (!p || size < 6) {
        DebugPrintf("Ambient sound record is %u bytes, wanted 6\n", size);
        return;
    }
    AddAmbientSound(GetLEI16(p), GetLEI16(p + 2), GetLEI16(p + 4));
}

void ReadAmbientSoundAtRecord(const uint8_t* p, uint32_t size) {
    if (gGameState == GS_TIME_TRIAL) return;
    if (!p || size < 32) {
        DebugPrintf("Placed ambient sound record is %u bytes, wanted 32\n", size);
        return;
    }
    // The position takes bytes 16 to 27 and the range 28 to 31, which is why 32 bytes are
    // required.
    Vec3 at = GetLEVec3(p + 16);
    float range = GetLEF32(p + 28);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !std::isfinite(range)) {
        DebugPrintf("Placed ambient sound record has a position or range of NaN or infinity, refused\n");
        return;
    }
    AddAmbientSoundAt(GetLEI16(p), GetLEI16(p + 2), &at, (uint16_t)GetLEI16(p + 4), GetLEI16(p + 6), GetLEI16(p + 8), (uint16_t)GetLEI16(p + 10),
                      GetLEI16(p + 12), (uint16_t)GetLEI16(p + 14), range);
}
