// The music switch: songs to CD tracks or jingles, and the CD layer with its mixer line.
#include <cstdio>

#include "audio/sound.h"
#include "core/log.h"
#include "core/mainwindow.h"
#include "core/install.h"
#include "platform/cdaudio.h"

// Turns a song number into a CD track or a jingle from the sample library, and drives the disc and
// the mixer line that sets its loudness. InitCDaudio comes first: it finds the volume control,
// opens the device and sets gCDTrackCount, which the play, stop and close calls test before they
// touch the disc. SetMusicTrack then picks what sounds, and SetVolumeLevel feeds SetCDVolume. The
// two meet in gCDLastTrack, since muting stops the disc and unmuting starts that track again.
int8_t gCurrentSong = -1;
uint32_t gCDDevice;
int32_t gCDTrackCount;
int32_t gCDLastTrack = -1;
uint32_t gCDMixerOK;
uint32_t gCDMixerDevice;
uint32_t gCDMixerControl;
uint32_t gCDMixerMin;
uint32_t gCDMixerMax;
uint32_t gCDSavedVolume;
uint32_t gCDVolume;

namespace {

char gMciErrorText[128];

// Positive: a CD track; negative: a jingle sample; 0: nothing.
int32_t SongSource(int32_t song) {
    if (song >= 1 && song <= 25) return song + 1;
    if (song == 26 || song == 27) return 8;
    if (song >= 28 && song <= 33) return song - 1;
    // Two songs share each jingle: 34 and 35 both give index 0 and sample 344, 56 and 57 give
    // index 11 and sample 353.
    if (song >= 34 && song <= 57) {
        static const int16_t kJingles[12] = {344, 343, 348, 347, 346, 345, 350, 349, 352, 351, 354, 353};
        return -kJingles[(song - 34) / 2];
    }
    if (song == 58) return 33;
    if (song == 59) return 34;
    if (song == 60) return 26;
    return 0;
}

void LogMixerError(uint32_t code) {
    switch (code) {
        case MMSYSERR_INVALHANDLE: DebugPrintf("MMSYSERR_INVALHANDLE\n"); break;
        case MMSYSERR_BADDEVICEID: DebugPrintf("MMSYSERR_BADDEVICEID\n"); break;
        case MMSYSERR_INVALPARAM: DebugPrintf("MMSYSERR_INVALPARAM\n"); break;
        case MIXERR_INVALCONTROL: DebugPrintf("MIXERR_INVALCONTROL\n"); break;
        case MMSYSERR_INVALFLAG: DebugPrintf("MMSYSERR_INVALFLAG\n"); break;
        case MMSYSERR_NODRIVER: DebugPrintf("MMSYSERR_NODRIVER\n"); break;
        default: DebugPrintf("UNKNOWN\n"); break;
    }
}

}  // namespace

// The text lives in one shared buffer that the next call overwrites; a code with no message gives
// an empty string.
char* MciErrorText(uint32_t code) {
    if (!MciGetErrorString(code, gMciErrorText, sizeof gMciErrorText)) gMciErrorText[0] = 0;
    return gMciErrorText;
}

// The song is recorded before it is looked up, so an unknown number still stops the CD and, asked
// for again, returns at once.
void SetMusicTrack(int32_t song) {
    if (song == gCurrentSong) return;
    gCurrentSong = (int8_t)song;
    // This also forgets the track, so raising the volume from 0 during a jingle has no old track
    // to restart.
    StopCDaudio();
    if (song == 0) return;
    int32_t source = SongSource(song);
    if (source == 0) {
        DebugPrintf("Error, so song specified\n");
        return;
    }
    if (source > 0) PlayCDaudio(source);
    else PlaySfx(-source, 120, 128, 128);
}

void SetVolumeLevel(uint8_t mask, int32_t level) {
    if (!(mask & 1)) return;
    // The music level runs 0..32767; the line's control has a range of its own.
    if (level < 0) level = 0;
    if (level > 32767) level = 32767;
    // The product is taken in 64 bits so that a wide control range can't overflow. With a range of
    // 0 to 65535, level 16384 gives 32768. Level 0 sends a plain 0, not the minimum, because
    // SetCDVolume reads 0 as mute.
    uint32_t value = level == 0 ? 0 : gCDMixerMin + (uint32_t)((uint64_t)(gCDMixerMax - gCDMixerMin) * level / 32767);
    SetCDVolume(value);
}

uint32_t InitCDaudio() {
    uint32_t devices = MixerGetNumDevs();
    DebugPrintf("\n");
    DebugPrintf("Found %d mixer devices\n", (int)devices);
    DebugPrintf("\n");
    gCDMixerOK = 0;
    gCDMixerControl = 0;
    static const struct {
        uint32_t type;
        const char* header;
        const char* missing;
    } kLines[3] = {
        {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, "    _COMPACTDISC\n", "No _COMPACTDISC line found\n"},
        {MIXERLINE_COMPONENTTYPE_SRC_DIGITAL, "    _DIGITAL\n", "No _DIGITAL line found\n"},
        {MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY, "    _AUXILIARY\n", "No _AUXILIARY line found\n"},
    };
    bool found = false;
    uint32_t lineType = 0, lineId = 0;
    // The first hit ends the search, so an auxiliary line on device 0 wins over a CD line on
    // device 1. Finding none isn't fatal: the disc is still opened below.
    for (uint32_t d = 0; d < devices && !found; d++) {
        MixerCaps caps{};
        if (MixerGetDevCaps(d, &caps) != 0) continue;
        DebugPrintf("  Mixer name : '%s'\n", caps.name);
        DebugPrintf("  #Destinations : %d\n", (int)caps.destinations);
        for (const auto& l : kLines) {
            MixerLine line{};
            if (MixerGetLineInfo(d, l.type, &line) != 0) {
                DebugPrintf("%s", l.missing);
                continue;
            }
            DebugPrintf("%s", l.header);
            DebugPrintf("    #Channels : %d\n", (int)line.channels);
            DebugPrintf("    Line ID : %d\n", (int)line.lineId);
            DebugPrintf("    Short name : %s\n", line.shortName);
            DebugPrintf("    Name : %s\n", line.name);
            DebugPrintf("    Product name : %s\n", line.productName);
            lineType = l.type;
            lineId = line.lineId;
            gCDMixerDevice = d;
            found = true;
            break;
        }
    }
    if (found) {
        MixerLine line{};
        MixerControl control{};
        if (MixerGetLineInfo(gCDMixerDevice, lineType, &line) == 0 &&
            MixerGetVolumeControl(gCDMixerDevice, lineId, &control) == 0) {
            DebugPrintf("      Control name : '%s' / '%s'\n", control.shortName, control.name);
            DebugPrintf("      Control range : %u -> %u\n", control.minimum, control.maximum);
            DebugPrintf("      Control ID : %u\n", control.controlId);
            // Set before the log line below, because GetCDVolume answers 0 while this is 0.
            gCDMixerOK = 1;
            gCDMixerControl = control.controlId;
            gCDMixerMin = control.minimum;
            gCDMixerMax = control.maximum;
            DebugPrintf("        Current CD volume = %d\n", (int)GetCDVolume());
        } else {
            DebugPrintf("mixerGetLineControls failed\n");
        }
    }
    gCDSavedVolume = gCDVolume = GetCDVolume();

    char music[260];
    if (!InstallPath(music, sizeof music, "music\\")) music[0] = 0;
    uint32_t code = MciOpenCdAudio(music, &gCDDevice);
    if (code != 0) {
        DebugPrintf("InitCDaudio: MCI_OPEN '%s'\n", MciErrorText(code));
        return code;
    }
    code = MciSetTimeFormatTmsf(gCDDevice);
    if (code != 0) {
        DebugPrintf("InitCDaudio: MCI_SET '%s'\n", MciErrorText(code));
        MciClose(gCDDevice);
        return code;
    }
    uint32_t tracks = 0;
    code = MciStatusTrackCount(gCDDevice, &tracks);
    if (code != 0) {
        DebugPrintf("InitCDaudio: MCI_STATUS '%s'\n", MciErrorText(code));
        MciClose(gCDDevice);
        return code;
    }
    gCDTrackCount = (int32_t)tracks;
    DebugPrintf("%d track audio CD located\n", gCDTrackCount);
    return 0;
}

uint32_t PlayCDaudio(int32_t track) {
    // -1 asks for the remembered track; with none remembered it fails the range check. That
    // returns 0 too, so 0 doesn't prove that a track started.
    if (track == -1 && gCDLastTrack != -1) track = gCDLastTrack;
    if (track < 1 || track > gCDTrackCount) return 0;
    // On a 10-track disc, track 9 runs up to track 10, while track 10 has no successor and passes
    // 0.
    uint32_t code = MciPlay(gCDDevice, (uint32_t)track, track < gCDTrackCount ? (uint32_t)track + 1 : 0, gMainWindow);
    if (code == 0) {
        gCDLastTrack = track;
        DebugPrintf(">> Started CD track %d\n", track);
    } else {
        DebugPrintf("PlayCDaudio: MCI_PLAY '%s'\n", MciErrorText(code));
    }
    return code;
}

uint32_t StopCDaudio() {
    gCDLastTrack = -1;
    return gCDTrackCount >= 1 ? MciStop(gCDDevice) : 0;
}

// Unlike StopCDaudio this keeps gCDLastTrack, which lets SetCDVolume start the track again.
uint32_t PauseCDaudio() { return gCDTrackCount >= 1 ? MciStop(gCDDevice) : 0; }

// The volume goes back while the device is still open, since SetCDVolume may stop or start the
// disc. Zeroing the count makes a second call skip the close.
uint32_t CloseCDaudio() {
    SetCDVolume(gCDSavedVolume);
    if (gCDTrackCount < 1) return 0;
    uint32_t code = MciClose(gCDDevice);
    gCDTrackCount = 0;
    return code;
}

void ReleaseCDaudio() {
    // Stopping first clears gCDLastTrack; after a mute, restoring a non-zero volume would
    // otherwise start the track again during shutdown.
    StopCDaudio();
    CloseCDaudio();
}

uint32_t GetCDVolume() {
    if (gCDMixerOK == 0) return 0;
    uint32_t value = 0;
    uint32_t code = MixerGetControlValue(gCDMixerDevice, gCDMixerControl, &value);
    if (code != 0) {
        DebugPrintf("mixerGetControlDetails failed\n");
        LogMixerError(code);
        return 0;
    }
    return value;
}

void SetCDVolume(uint32_t value) {
    if (gCDMixerOK != 1) return;
    // Just a change to or from 0 touches the disc, so gCDVolume must still hold the old value
    // here.
    if (value == 0 && gCDVolume != 0) PauseCDaudio();
    else if (value != 0 && gCDVolume == 0) PlayCDaudio(gCDLastTrack);
    gCDVolume = value;
    uint32_t code = MixerSetControlValue(gCDMixerDevice, gCDMixerControl, value);
    if (code != 0) {
        DebugPrintf("** mixerSetControlDetails failed\n");
        LogMixerError(code);
    }
}
