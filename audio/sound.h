#pragma once
#include <cstdint>

#include "core/types.h"

bool InitSoundEffects();
void ReleaseDirectSound();
void UpdateAmbientSounds();
void PlayCDaudio(int track);
// Chooses the music by song number; the same song again does nothing.
void SetMusicTrack(int32_t song);
void PlaySfxAt(int32_t sample, const Vec3* position, int32_t volume, int32_t pitch);
// The intro's and outro's timed sound cues, once a tick.
void PlayLevelCues();
