// Our CD audio device and the mixer's CD line. "Track N" of the disc is the music file
// trackNN.ogg (or .flac, .mp3, .wav) of the music folder; the disc has as many tracks as the
// highest number found. A play is decoded with FFmpeg into the sound mixer; when it ends by
// itself the notify window gets MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL, and a stopped or
// replaced play sends nothing. The CD line's volume scales the music in our mixer only.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t MMSYSERR_NODRIVER = 6;
constexpr uint32_t MMSYSERR_INVALFLAG = 10;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;
constexpr uint32_t MIXERR_INVALLINE = 1024;
constexpr uint32_t MIXERR_INVALCONTROL = 1025;

constexpr uint32_t MCIERR_INVALID_DEVICE_ID = 257;
constexpr uint32_t MCIERR_HARDWARE = 262;
constexpr uint32_t MCIERR_DEVICE_OPEN = 265;
constexpr uint32_t MCIERR_FILE_NOT_FOUND = 275;
constexpr uint32_t MCIERR_OUTOFRANGE = 282;
constexpr uint32_t MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr uint32_t MCIERR_MEDIA_INVALID = 278;

constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009;

constexpr int kCdMaxTracks = 99;

// MCI "cdaudio", time format tracks/minutes/seconds/frames.
uint32_t MciOpenCdAudio(const char* musicFolder, uint32_t* device);
uint32_t MciSetTimeFormatTmsf(uint32_t device);
uint32_t MciStatusTrackCount(uint32_t device, uint32_t* count);
// Plays from the start of fromTrack; toTrack 0 plays to the end of the disc. Our tracks are
// one file each, so a play always ends with fromTrack.
uint32_t MciPlay(uint32_t device, uint32_t fromTrack, uint32_t toTrack, PlatWindow notify);
uint32_t MciStop(uint32_t device);
uint32_t MciClose(uint32_t device);
bool MciGetErrorString(uint32_t code, char* text, uint32_t size);
// The track heard now (0 = none); for tests and the log.
uint32_t MciPlayingTrack();

struct MixerCaps {
    char name[32];
    uint32_t destinations;
};
struct MixerLine {
    uint32_t channels;
    uint32_t lineId;
    char shortName[16];
    char name[64];
    char productName[32];
};
struct MixerControl {
    uint32_t controlId;
    char shortName[16];
    char name[64];
    uint32_t minimum;
    uint32_t maximum;
};

uint32_t MixerGetNumDevs();
uint32_t MixerGetDevCaps(uint32_t device, MixerCaps* caps);
uint32_t MixerGetLineInfo(uint32_t device, uint32_t componentType, MixerLine* line);
uint32_t MixerGetVolumeControl(uint32_t device, uint32_t lineId, MixerControl* control);
uint32_t MixerGetControlValue(uint32_t device, uint32_t controlId, uint32_t* value);
uint32_t MixerSetControlValue(uint32_t device, uint32_t controlId, uint32_t value);
// Back to the state of a fresh process: no device open, the CD line at its start-up value.
void CdResetForTests();
