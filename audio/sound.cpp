#include "audio/sound.h"

bool InitSoundEffects() { return false; }
void ReleaseDirectSound() {}
void UpdateAmbientSounds() {}
void PlayCDaudio(int) {}
void SetMusicTrack(int32_t) {}
void PlaySfxAt(int32_t, const Vec3*, int32_t, int32_t) {}
void PlayLevelCues() {}
