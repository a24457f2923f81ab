// The video library over libavformat and libavcodec: the file's first video stream decoded
// frame by frame, its first sound stream resampled by libswresample into a streaming voice.
#include "platform/smack.h"

#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/dsound.h"
#include "platform/plat_clock.h"
#include "platform/plat_path.h"

// Owns everything it points to except buffer, which belongs to the caller and must stay valid
// while frames are decoded. audio, swr and voice are null when the file plays silently.
struct SmackDecoder {
    AVFormatContext* format;
    AVCodecContext* video;
    AVCodecContext* audio;
    SwrContext* swr;
    int videoStream, audioStream;
    AVPacket* packet;
    AVFrame* frame;
    bool flushed;
    uint64_t frameMicros;
    bool started;
    uint64_t start;  // counter at the first frame
    DSStreamVoice* voice;
    uint8_t* buffer;
    uint32_t left, top, pitch, destHeight, bufferFlags;
};

namespace {

// Shared by all files and read once in SmackOpen, so files already open are not affected by a
// change.
bool gSoundWanted = false;

AVCodecContext* OpenCodec(AVFormatContext* format, int stream) {
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* cc = avcodec_alloc_context3(codec);
    if (!cc || avcodec_parameters_to_context(cc, format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(cc, codec, nullptr) < 0) {
        avcodec_free_context(&cc);
        return nullptr;
    }
    return cc;
}

// The FFmpeg calls accept fields that are still null, so SmackOpen can use this after a failure at
// any step.
void FreeDecoder(SmackDecoder* d) {
    swr_free(&d->swr);
    avcodec_free_context(&d->video);
    avcodec_free_context(&d->audio);
    avformat_close_input(&d->format);
    av_frame_free(&d->frame);
    av_packet_free(&d->packet);
    DSReleaseStreamVoice(d->voice);
    delete d;
}

bool OpenSound(SmackDecoder* d) {
    AVCodecContext* cc = d->audio;
    // Some files give only a channel count; the resampler needs an actual layout, so the usual one
    // for that count is taken.
    if (cc->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&cc->ch_layout, cc->ch_layout.nb_channels);
    if (cc->sample_rate <= 0 || cc->ch_layout.nb_channels <= 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Whatever the file holds is turned into interleaved 16-bit stereo at kPrimaryRate. On failure
    // the caller frees swr and the audio codec.
    if (swr_alloc_set_opts2(&d->swr, &stereo, AV_SAMPLE_FMT_S16, kPrimaryRate, &cc->ch_layout, cc->sample_fmt,
                            cc->sample_rate, 0, nullptr) < 0 ||
        swr_init(d->swr) < 0)
        return false;
    d->voice = DSCreateStreamVoice();
    return d->voice != nullptr;
}

void QueueSound(SmackDecoder* d, AVFrame* f) {
    // An upper bound per channel, including samples the resampler still holds; times two for
    // stereo, so 1000 means 2000 values. Only the count actually converted is queued.
    int room = swr_get_out_samples(d->swr, f->nb_samples);
    if (room <= 0) return;
    std::vector<int16_t> pcm((size_t)room * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data());
    int got = swr_convert(d->swr, &out, room, (const uint8_t**)f->extended_data, f->nb_samples);
    if (got > 0) DSStreamVoiceQueue(d->voice, pcm.data(), got);
}

// Borrows d->frame, which is free at this point because NextPicture reads packets only after the
// video decoder had no picture to give. One packet may hold several sound frames, hence the loop.
void TakeSound(SmackDecoder* d, AVPacket* p) {
    if (!d->audio || !d->swr || avcodec_send_packet(d->audio, p) != 0) return;
    while (avcodec_receive_frame(d->audio, d->frame) == 0) {
        QueueSound(d, d->frame);
        av_frame_unref(d->frame);
    }
}

// The next picture of the video stream into d->frame; the sound met on the way is queued.
bool NextPicture(SmackDecoder* d) {
    for (;;) {
        if (avcodec_receive_frame(d->video, d->frame) == 0) return true;
        // Once flushed, the decoder has handed out the pictures it was holding back and nothing is
        // left to read.
        if (d->flushed) return false;
        // Any read error counts as the end of the file. The null packet tells the decoder to give
        // up its delayed pictures, which the next rounds of the loop collect.
        if (av_read_frame(d->format, d->packet) < 0) {
            avcodec_send_packet(d->video, nullptr);
            d->flushed = true;
            continue;
        }
        if (d->packet->stream_index == d->videoStream)
            avcodec_send_packet(d->video, d->packet);
        else if (d->packet->stream_index == d->audioStream)
            TakeSound(d, d->packet);
        // Each packet read holds a reference that must be dropped before the next read; packets of
        // other streams are simply discarded here.
        av_packet_unref(d->packet);
    }
}

void ToBuffer(SmackDecoder* d, const AVFrame* f) {
    if (!d->buffer || f->format != AV_PIX_FMT_PAL8 || !f->data[1]) return;
    // The 5-5-5 flag is the top bit of the 5-6-5 flag, so both bits have to be compared; a plain
    // non-zero test would take 5-5-5 for 5-6-5.
    const bool is565 = (d->bufferFlags & SMACKBUFFER565) == SMACKBUFFER565;
    uint16_t lut[256];
    const uint32_t* pal = reinterpret_cast<const uint32_t*>(f->data[1]);
    // Converting the palette once saves the work per pixel. Red 255, green 128, blue 0 becomes
    // 0xFC00 in 5-6-5 and 0x7E00 in 5-5-5.
    for (int i = 0; i < 256; i++) {
        uint32_t r = (pal[i] >> 16) & 0xFF, g = (pal[i] >> 8) & 0xFF, b = pal[i] & 0xFF;
        lut[i] = is565 ? (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                       : (uint16_t)((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    }
    uint32_t columns = d->pitch / 2;
    // Must precede the subtractions below, which are unsigned and would wrap. With a pitch of 1280
    // there are 640 columns, so at left 600 a frame 320 wide is cut to 40.
    if (d->left >= columns || d->top >= d->destHeight) return;
    uint32_t w = (uint32_t)f->width, h = (uint32_t)f->height;
    if (w > columns - d->left) w = columns - d->left;
    if (h > d->destHeight - d->top) h = d->destHeight - d->top;
    for (uint32_t y = 0; y < h; y++) {
        const uint8_t* src = f->data[0] + (size_t)y * (size_t)f->linesize[0];
        uint8_t* row = d->buffer + (size_t)(d->top + y) * d->pitch + (size_t)d->left * 2;
        for (uint32_t x = 0; x < w; x++) {
            uint16_t p = lut[src[x]];
            // Written byte by byte, low byte first, so the buffer needs no alignment and the
            // layout does not depend on the host.
            row[2 * x] = (uint8_t)p;
            row[2 * x + 1] = (uint8_t)(p >> 8);
        }
    }
}

// Prefers the average rate, then the stream's base rate, then one tick of its time base. Fifteen
// frames a second gives 66667.
uint64_t FrameMicros(const AVStream* st) {
    AVRational r = st->avg_frame_rate;
    if (r.num <= 0 || r.den <= 0) r = st->r_frame_rate;
    if (r.num > 0 && r.den > 0) return (uint64_t)(1000000.0 * r.den / r.num + 0.5);
    if (st->time_base.num > 0 && st->time_base.den > 0)
        return (uint64_t)(1000000.0 * st->time_base.num / st->time_base.den + 0.5);
    return 100000;  // ten a second
}

}  // namespace

int SmackSoundUseDirectSound(void*) {
    gSoundWanted = true;
    return 1;
}

Smack* SmackOpen(const char* path, uint32_t, int32_t) {
    if (!path) return nullptr;
    char host[300];
    if (!PlatResolvePath(path, host, sizeof host)) return nullptr;
    av_log_set_level(AV_LOG_ERROR);
    SmackDecoder* d = new (std::nothrow) SmackDecoder{};
    if (!d) return nullptr;
    // Zero is a valid stream index, so absent streams need -1, which no packet carries.
    d->videoStream = d->audioStream = -1;
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    bool ok = d->packet && d->frame && avformat_open_input(&d->format, host, nullptr, nullptr) == 0 &&
              avformat_find_stream_info(d->format, nullptr) >= 0;
    if (ok) {
        d->videoStream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        ok = d->videoStream >= 0 && (d->video = OpenCodec(d->format, d->videoStream)) != nullptr;
    }
    // Only paletted pictures: those are what the buffer formats are made from.
    ok = ok && d->video->pix_fmt == AV_PIX_FMT_PAL8 && d->video->width > 0 && d->video->height > 0;
    if (!ok) {
        FreeDecoder(d);
        return nullptr;
    }
    if (gSoundWanted) {
        d->audioStream = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (d->audioStream >= 0) d->audio = OpenCodec(d->format, d->audioStream);
        // Sound is optional: if it cannot be set up the video still opens, and TakeSound ignores
        // the packets because audio is null.
        if (d->audio && !OpenSound(d)) {
            swr_free(&d->swr);
            avcodec_free_context(&d->audio);
        }
    }
    const AVStream* st = d->format->streams[d->videoStream];
    d->frameMicros = FrameMicros(st);
    int64_t frames = st->nb_frames;
    // Estimates the count from the duration when the file does not state it: 5000 ticks of 1/1000
    // s at 100000 microseconds a frame make 50.
    if (frames <= 0 && st->duration > 0 && st->time_base.den > 0)
        frames = (int64_t)((double)st->duration * st->time_base.num / st->time_base.den * 1000000.0 /
                           (double)d->frameMicros);
    Smack* s = new (std::nothrow) Smack{};
    if (!s) {
        FreeDecoder(d);
        return nullptr;
    }
    s->Width = (uint32_t)d->video->width;
    s->Height = (uint32_t)d->video->height;
    // An unknown or implausibly large count becomes 0, and then SmackDoFrame and SmackNextFrame do
    // nothing.
    s->Frames = frames > 0 && frames < 0x1000000 ? (uint32_t)frames : 0;
    s->decoder = d;
    return s;
}

// Only remembers the target; pixels are written by later SmackDoFrame calls.
void SmackToBuffer(Smack* s, uint32_t left, uint32_t top, uint32_t pitch, uint32_t destHeight, void* buffer,
                   uint32_t flags) {
    if (!s) return;
    SmackDecoder* d = s->decoder;
    d->buffer = static_cast<uint8_t*>(buffer);
    d->left = left, d->top = top, d->pitch = pitch, d->destHeight = destHeight;
    d->bufferFlags = flags;
}

// Each call decodes the next picture in the file, whatever FrameNum says, so it is meant to
// alternate with SmackNextFrame.
uint32_t SmackDoFrame(Smack* s) {
    if (!s || s->FrameNum >= s->Frames) return 0;
    SmackDecoder* d = s->decoder;
    if (!d->started) {
        // The clock starts before the first decode, so the time that takes counts towards the
        // first frame.
        d->started = true;
        d->start = PlatQueryCounter();
    }
    if (NextPicture(d)) {
        ToBuffer(d, d->frame);
        av_frame_unref(d->frame);
    }
    return 0;
}

void SmackNextFrame(Smack* s) {
    if (s && s->FrameNum < s->Frames) s->FrameNum++;
}

uint32_t SmackWait(Smack* s) {
    if (!s || !s->decoder->started) return 0;
    const SmackDecoder* d = s->decoder;
    // Measured from the start and not from the previous frame, so delays do not add up: frame 3 at
    // 100000 microseconds is due 0.3 seconds after the start.
    uint64_t due = d->start + (uint64_t)((double)s->FrameNum * (double)d->frameMicros *
                                         (double)PlatCounterFrequency() / 1000000.0);
    return PlatQueryCounter() < due ? 1 : 0;
}

void SmackClose(Smack* s) {
    if (!s) return;
    FreeDecoder(s->decoder);
    delete s;
}
