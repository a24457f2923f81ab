// Mixing 32 voices (mixed rates, pans and volumes, looping) for one second of output.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/dsound.h"

namespace {

void BM_Mix32VoicesOneSecond(benchmark::State& state) {
    DSSetOutput(DSOutput::Null);
    IDirectSound* ds = nullptr;
    DirectSoundCreate(&ds);
    DSInitialize(ds);
    const uint32_t rates[4] = {11025, 22050, 16000, 44100};
    for (int v = 0; v < 32; v++) {
        // Every third voice, starting with voice 0, is stereo, which makes 11 stereo and 21 mono.
        WAVEFORMATEX f{WAVE_FORMAT_PCM, (uint16_t)(v % 3 == 0 ? 2 : 1), rates[v % 4], 0, 0, 16, 0};
        f.nBlockAlign = (uint16_t)(f.nChannels * 2);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        // The buffer holds half a second. Halving the rate before multiplying keeps whole frames:
        // voice 0 has 11025 / 2 = 5512 frames of 4 bytes, 22048 bytes in all.
        DSBUFFERDESC desc{20, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                          f.nSamplesPerSec / 2 * f.nBlockAlign, 0, &f};
        IDirectSoundBuffer* b = nullptr;
        DSCreateSoundBuffer(ds, &desc, &b);
        void* p;
        uint32_t len;
        DSBLock(b, 0, 0, &p, &len, DSBLOCK_ENTIREBUFFER);
        auto* s = static_cast<int16_t*>(p);
        // The product wraps at 32 bits and the shift keeps its top 12, so the samples scatter over
        // 0 to 4095.
        for (uint32_t i = 0; i < len / 2; i++) s[i] = (int16_t)((i * 2654435761u) >> 20);
        DSBUnlock(b, p, len);
        DSBSetVolume(b, -100 * v);
        DSBSetPan(b, (v - 16) * 500);
        // Every fifth voice plays at three quarters of its rate, voice 5 at 16537 instead of
        // 22050; 0 keeps the buffer's own rate.
        DSBSetFrequency(b, v % 5 ? 0 : f.nSamplesPerSec * 3 / 4);
        DSBPlay(b, DSBPLAY_LOOPING);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kPrimaryRate; done += 1024) {
            DSMixOutput(out.data(), 1024);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPrimaryRate * 32);
    DSRelease(ds);
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
