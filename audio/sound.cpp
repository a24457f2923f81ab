// Putting the sound effects and the CD music back to their start-up state between tests.
#include "audio/sound.h"

#include <cstring>

#include "platform/cdaudio.h"

void ResetSoundForTests() {
    ReleaseCDaudio();
    CdResetForTests();
    ReleaseDirectSound();
    memset(gSampleTable, 0, sizeof gSampleTable);
    gSfxEntryCount = 0;
    gSfxTotalBytes = 0;
    gWaveDevice = -1;
    gCacheUsed = 0;
    gCacheBytes = gCachePeak = 0;
    gSfxLevel = gMusicLevel = 32767;
    gHearingDistance = 0;
    gLevelCues = nullptr;
    for (LevelCue* c = gIntroCues; c->startA >= 0; c++) c->buffer = nullptr;
    for (LevelCue* c = gOutroCues; c->startA >= 0; c++) c->buffer = nullptr;
    ClearLoopSfxOwners();
    gCurrentSong = -1;
    gCDTrackCount = 0;
    gCDLastTrack = -1;
    gCDMixerOK = 0;
    gCDSavedVolume = gCDVolume = 0;
}
