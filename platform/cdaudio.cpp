// Playing a track: the music file decoded whole with FFmpeg to 22050 Hz stereo and fed to the
// mixer, and the MCI and mixer calls over it.
#include "platform/cdaudio.h"
#include "platform/plat_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/dsound.h"
#include "platform/plat_path.h"

namespace {

// Plays "CD" tracks by decoding music files and mixing them into the game's sound output. Opening
// the device fills gCd with the files found. MciPlay decodes one whole file on the calling thread
// and hands the samples to gStream through SetStream, and the mixer then pulls them through MixCd.
// The Mci calls other than opening and the error text need an open device. The Mixer calls work
// without one and share only gLineVolume with the playing side.
constexpr uint32_t kCdDeviceId = 1;
constexpr uint32_t kCdLineId = 0x10000;
constexpr uint32_t kCdControlId = 1;
constexpr uint32_t kVolumeMax = 65535;
// A longer file is cut: a bad music file must not take all memory.
constexpr size_t kMaxTrackFrames = (size_t)kPrimaryRate * 60 * 15;
constexpr int kMinTrackRate = 4000, kMaxTrackRate = 384000;
// Tried in this order, so track03.ogg hides a track03.flac beside it.
const char* const kExtensions[] = {"ogg", "flac", "mp3", "wav"};

// No lock covers this, unlike gStream, so the Mci calls that use it must not overlap.
struct CdState {
    bool open;
    char folder[260];
    uint32_t trackCount;
    // Indexed by track number, so slot 0 stays unused; an empty string marks a number with no
    // file.
    char trackFile[kCdMaxTracks + 1][300];
};
CdState gCd;

// What the mixer plays, under the mixer's lock.
struct CdStream {
    std::vector<int16_t> pcm;  // stereo at the primary rate
    // The next frame to mix, counted in stereo pairs: frame 10 is samples 20 and 21 of pcm.
    size_t frame;
    uint32_t track;
    PlatWindow notify;
    bool active;
};
CdStream gStream;
// Guards gLineVolume alone. MixCd takes it while the mixer lock is held, so nothing may ask for
// the mixer lock while holding this one.
std::mutex gVolumeLock;
uint32_t gLineVolume = kVolumeMax;

// Adds to acc instead of overwriting it, which keeps whatever is already mixed there. The volume
// is read once a call, so a change is heard from the next buffer on.
void MixCd(float* acc, int frames) {
    if (!gStream.active) return;
    float gain;
    {
        std::lock_guard<std::mutex> lock(gVolumeLock);
        gain = (float)gLineVolume / (float)kVolumeMax;
    }
    size_t total = gStream.pcm.size() / 2;
    int i = 0;
    // The track may run out inside the buffer: with 1000 frames in all, 900 played and 256 asked
    // for, 100 are added and the rest of acc is left as it was.
    for (; i < frames && gStream.frame < total; i++, gStream.frame++) {
        acc[2 * i] += gStream.pcm[2 * gStream.frame] * gain;
        acc[2 * i + 1] += gStream.pcm[2 * gStream.frame + 1] * gain;
    }
    if (gStream.frame >= total) {
        // Ended by itself: the only case that tells the window.
        gStream.active = false;
        gStream.track = 0;
        // active is already false, so the next call returns at once and each play gives at most
        // one notice.
        if (gStream.notify) PlatPostMessage(gStream.notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
    }
}

// Takes over the samples and replaces the current play in one step; an empty vector with track 0
// means stop.
void SetStream(std::vector<int16_t>&& pcm, uint32_t track, PlatWindow notify) {
    // Declared outside the locked part so that the old samples, up to about 79 MB, are freed after
    // the mixer lock is released and do not hold up the sound.
    std::vector<int16_t> old;
    {
        // DSSetStream takes the mixer lock; the swap happens under it too.
        DSSetStream(MixCd);
        DSWithMixLock([&] {
            old.swap(gStream.pcm);
            gStream.pcm = std::move(pcm);
            gStream.frame = 0;
            gStream.track = track;
            gStream.notify = notify;
            gStream.active = track != 0;
        });
    }
}

// Appends to out, which the caller passes in empty. True when at least one frame came out, so a
// damaged file still plays as far as it could be decoded.
bool DecodeFile(const char* path, std::vector<int16_t>* out) {
    // All of these stand before the first goto, because C++ forbids jumping past an initialised
    // variable into its scope.
    AVFormatContext* fmt = nullptr;
    AVCodecContext* cc = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = false;
    int stream = -1;
    const AVCodec* codec = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Resamples one decoded frame onto the end of out; a null frame fetches what the resampler
    // still holds back.
    auto convert = [&](AVFrame* f) {
        int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
        size_t left = kMaxTrackFrames - out->size() / 2;  // never more than the track limit at once
        if ((size_t)room > left) room = (int)left;
        if (room <= 0) return;
        size_t at = out->size();
        out->resize(at + (size_t)room * 2);
        // Taken after the resize, which may have moved the buffer.
        uint8_t* dst = reinterpret_cast<uint8_t*>(out->data() + at);
        int got = swr_convert(swr, &dst, room, f ? (const uint8_t**)f->extended_data : nullptr, f ? f->nb_samples : 0);
        // The room was an upper estimate, so the end is trimmed to what was really written, or to
        // nothing on an error.
        out->resize(at + (size_t)(got > 0 ? got : 0) * 2);
    };
    auto drain = [&]() {
        // One packet can hold several frames. The loop ends when the decoder wants more input or
        // is finished.
        while (avcodec_receive_frame(cc, frame) == 0) {
            if (out->size() / 2 < kMaxTrackFrames) convert(frame);
            av_frame_unref(frame);
        }
    };
    if (!packet || !frame) goto done;
    if (avformat_open_input(&fmt, path, nullptr, nullptr) < 0) goto done;
    if (avformat_find_stream_info(fmt, nullptr) < 0) goto done;
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) goto done;
    cc = avcodec_alloc_context3(codec);
    if (!cc || avcodec_parameters_to_context(cc, fmt->streams[stream]->codecpar) < 0) goto done;
    if (avcodec_open2(cc, codec, nullptr) < 0) goto done;
    // Some files give only a channel count. The resampler needs a real layout, so the usual one
    // for that count is filled in.
    if (cc->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&cc->ch_layout, cc->ch_layout.nb_channels);
    // Rates far outside what music is recorded at would take seconds and gigabytes to convert.
    if (cc->sample_rate < kMinTrackRate || cc->sample_rate > kMaxTrackRate || cc->ch_layout.nb_channels <= 0) {
        PlatLog("music file %s: %d Hz, %d channels, refused", path, cc->sample_rate, cc->ch_layout.nb_channels);
        goto done;
    }
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kPrimaryRate, &cc->ch_layout, cc->sample_fmt,
                            cc->sample_rate, 0, nullptr) < 0 || swr_init(swr) < 0)
        goto done;
    // At the track limit the loop can end with a packet just read; av_packet_free below releases
    // it.
    while (av_read_frame(fmt, packet) >= 0 && out->size() / 2 < kMaxTrackFrames) {
        // Packets of other streams, such as cover art, are passed over, and so are those the
        // decoder rejects.
        if (packet->stream_index == stream && avcodec_send_packet(cc, packet) == 0) drain();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, so it gives up the frames it held
    // back. They must go through the resampler before that is flushed in turn.
    avcodec_send_packet(cc, nullptr);
    drain();
    if (out->size() / 2 < kMaxTrackFrames) convert(nullptr);
    if (out->size() / 2 > kMaxTrackFrames) out->resize(kMaxTrackFrames * 2);
    ok = !out->empty();
done:
    // These calls accept null pointers, so a goto from any step above can land here.
    swr_free(&swr);
    avcodec_free_context(&cc);
    avformat_close_input(&fmt);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return ok;
}

// Runs only when the device is opened, so files added later are not seen until it is closed and
// opened again.
void ScanTracks() {
    gCd.trackCount = 0;
    for (int t = 1; t <= kCdMaxTracks; t++) {
        gCd.trackFile[t][0] = 0;
        for (const char* ext : kExtensions) {
            char gamePath[300], host[300];
            // The name is joined straight onto the folder, which must therefore end in its
            // separator; track 7 becomes track07.
            snprintf(gamePath, sizeof gamePath, "%strack%02d.%s", gCd.folder, t, ext);
            if (!PlatResolvePath(gamePath, host, sizeof host)) continue;
            if (FILE* f = fopen(host, "rb")) {
                fclose(f);
                snprintf(gCd.trackFile[t], sizeof gCd.trackFile[t], "%s", host);
                // t only rises, so the last hit is the highest number. Files for 2 and 5 alone
                // give 5, and playing 3 then returns MCIERR_FILE_NOT_FOUND.
                gCd.trackCount = t;
                break;
            }
        }
    }
}

}  // namespace

uint32_t MciOpenCdAudio(const char* musicFolder, uint32_t* device) {
    if (!device || !musicFolder) return MMSYSERR_INVALPARAM;
    if (gCd.open) return MCIERR_DEVICE_OPEN;
    // A folder that does not fit is refused, since a shortened path would name another place.
    if (strlen(musicFolder) >= sizeof gCd.folder) return MCIERR_CANNOT_LOAD_DRIVER;
    av_log_set_level(AV_LOG_ERROR);
    snprintf(gCd.folder, sizeof gCd.folder, "%s", musicFolder);
    gCd.open = true;
    // Paired with DSOutputRelease in MciClose.
    DSOutputAddRef();
    ScanTracks();
    *device = kCdDeviceId;
    return 0;
}

// Only checks the device: plays here are addressed by whole tracks, so there is no format to
// store.
uint32_t MciSetTimeFormatTmsf(uint32_t device) {
    return gCd.open && device == kCdDeviceId ? 0 : MCIERR_INVALID_DEVICE_ID;
}

uint32_t MciStatusTrackCount(uint32_t device, uint32_t* count) {
    if (!gCd.open || device != kCdDeviceId) return MCIERR_INVALID_DEVICE_ID;
    if (!count) return MMSYSERR_INVALPARAM;
    if (gCd.trackCount == 0) return MCIERR_HARDWARE;  // no disc
    *count = gCd.trackCount;
    return 0;
}

uint32_t MciPlay(uint32_t device, uint32_t fromTrack, uint32_t toTrack, PlatWindow notify) {
    if (!gCd.open || device != kCdDeviceId) return MCIERR_INVALID_DEVICE_ID;
    if (fromTrack < 1 || fromTrack > gCd.trackCount) return MCIERR_OUTOFRANGE;
    // toTrack is checked but not used further. With 5 tracks, from 3 to 4 is accepted, while 3 to
    // 3 and 3 to 6 are refused.
    if (toTrack != 0 && (toTrack <= fromTrack || toTrack > gCd.trackCount)) return MCIERR_OUTOFRANGE;
    // A new play replaces the old one silently, as the device supersedes it.
    SetStream({}, 0, 0);
    if (!gCd.trackFile[fromTrack][0]) return MCIERR_FILE_NOT_FOUND;
    std::vector<int16_t> pcm;
    // The old music is already stopped here, so a file that fails to decode leaves silence.
    if (!DecodeFile(gCd.trackFile[fromTrack], &pcm)) return MCIERR_MEDIA_INVALID;
    SetStream(std::move(pcm), fromTrack, notify);
    return 0;
}

uint32_t MciStop(uint32_t device) {
    if (!gCd.open || device != kCdDeviceId) return MCIERR_INVALID_DEVICE_ID;
    SetStream({}, 0, 0);
    return 0;
}

uint32_t MciClose(uint32_t device) {
    if (!gCd.open || device != kCdDeviceId) return MCIERR_INVALID_DEVICE_ID;
    SetStream({}, 0, 0);
    gCd.open = false;
    gCd.trackCount = 0;
    DSOutputRelease();
    return 0;
}

// An unknown code still gets a text and true; false means only that there was no buffer to write
// to. A text longer than size is cut.
bool MciGetErrorString(uint32_t code, char* text, uint32_t size) {
    if (!text || size == 0) return false;
    const char* s;
    switch (code) {
        case 0: s = "The specified command was carried out."; break;
        case MCIERR_INVALID_DEVICE_ID: s = "Invalid MCI device ID. Use the ID returned when opening the MCI device."; break;
        case MCIERR_HARDWARE: s = "There is a problem with your media device. Make sure it is working correctly or contact the device manufacturer."; break;
        case MCIERR_DEVICE_OPEN: s = "The device name is already being used as an alias by this application. Use a unique alias."; break;
        case MCIERR_CANNOT_LOAD_DRIVER: s = "The specified device cannot be loaded."; break;
        case MCIERR_FILE_NOT_FOUND: s = "Cannot find the specified file. Make sure the path and filename are correct."; break;
        case MCIERR_MEDIA_INVALID: s = "The media type is invalid."; break;
        case MCIERR_OUTOFRANGE: s = "The specified parameter is out of range for the specified command."; break;
        case MMSYSERR_INVALPARAM: s = "An invalid parameter was passed to a system function."; break;
        default: s = "Unknown error."; break;
    }
    snprintf(text, size, "%s", s);
    return true;
}

uint32_t MciPlayingTrack() {
    uint32_t track = 0;
    // Under the mixer lock, because MixCd clears these fields when a track ends.
    DSWithMixLock([&] { track = gStream.active ? gStream.track : 0; });
    return track;
}

uint32_t MixerGetNumDevs() { return 1; }

uint32_t MixerGetDevCaps(uint32_t device, MixerCaps* caps) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (!caps) return MMSYSERR_INVALPARAM;
    snprintf(caps->name, sizeof caps->name, "Brisko Mixer");
    caps->destinations = 1;
    return 0;
}

uint32_t MixerGetLineInfo(uint32_t device, uint32_t componentType, MixerLine* line) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (!line) return MMSYSERR_INVALPARAM;
    if (componentType != MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC) return MIXERR_INVALLINE;
    line->channels = 2;
    line->lineId = kCdLineId;
    snprintf(line->shortName, sizeof line->shortName, "CD");
    snprintf(line->name, sizeof line->name, "CD Audio");
    snprintf(line->productName, sizeof line->productName, "Brisko Mixer");
    return 0;
}

uint32_t MixerGetVolumeControl(uint32_t device, uint32_t lineId, MixerControl* control) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (!control) return MMSYSERR_INVALPARAM;
    if (lineId != kCdLineId) return MIXERR_INVALLINE;
    control->controlId = kCdControlId;
    snprintf(control->shortName, sizeof control->shortName, "CD Volume");
    snprintf(control->name, sizeof control->name, "CD Audio Volume");
    control->minimum = 0;
    control->maximum = kVolumeMax;
    return 0;
}

uint32_t MixerGetControlValue(uint32_t device, uint32_t controlId, uint32_t* value) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (controlId != kCdControlId) return MIXERR_INVALCONTROL;
    if (!value) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(gVolumeLock);
    *value = gLineVolume;
    return 0;
}

uint32_t MixerSetControlValue(uint32_t device, uint32_t controlId, uint32_t value) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (controlId != kCdControlId) return MIXERR_INVALCONTROL;
    if (value > kVolumeMax) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(gVolumeLock);
    // Kept across plays and across closing the device; only CdResetForTests puts it back.
    gLineVolume = value;
    return 0;
}

void CdResetForTests() {
    // Closed before gVolumeLock is taken: MciClose needs the mixer lock, and MixCd takes the two
    // in the order mixer, then volume. The reverse order here could deadlock.
    if (gCd.open) MciClose(kCdDeviceId);
    std::lock_guard<std::mutex> lock(gVolumeLock);
    gLineVolume = kVolumeMax;
}
