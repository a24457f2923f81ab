#pragma once

bool InitSoundEffects();
void ReleaseDirectSound();
void UpdateAmbientSounds();
void PlayCDaudio(int track);
