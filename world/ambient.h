// The level's ambient sound emitters: loops and repeated sounds, placed in the world or
// following a platform, read from the level file and stepped every tick.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/types.h"

struct Platform;

struct AmbSnd {
    AmbSnd* next;
    AmbSnd* prev;
    LoopSfx loop;
    Vec3 offset;  // from the followed platform
    Vec3 position;
    Platform* platform;
    int16_t period;
    int16_t randomPeriod;
    uint16_t countdown;
    uint16_t playTicks;
    uint16_t volume;
    uint16_t extra;
};

extern AmbSnd gAmbientSounds;  // sentinel head
extern int32_t gAmbientSoundCount;

int32_t AddAmbientSound(int32_t sample, int32_t volume, int32_t pan);
void AddAmbientSoundAt(int16_t sample, int32_t volume, const Vec3* position, uint16_t pitch, int16_t period,
                       int16_t randomPeriod, uint16_t playTicks, int16_t platformTag, uint16_t extra, float range);
void InitAmbientSounds();
void UnlinkAmbientSound(AmbSnd* sound);
void StopAmbientSounds();
void UpdateAmbientSounds();
// The landscape records 189 and 190 (six and 32 bytes of payload).
void ReadAmbientSoundRecord(const uint8_t* payload, uint32_t size);
void ReadAmbientSoundAtRecord(const uint8_t* payload, uint32_t size);
