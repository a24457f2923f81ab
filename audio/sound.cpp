#include "audio/sound.h"

bool InitSoundEffects() { return false; }
void ReleaseDirectSound() {}
void UpdateAmbientSounds() {}
void PlayCDaudio(int) {}
