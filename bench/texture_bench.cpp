// Texel conversion of a 256 x 256 texture by pixel kind, and a 640 x 480 picture read through
// the image library in the display's format.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/texbank.h"
#include "render/tuvo.h"
#include "tools/lib/texwrite.h"

namespace {

void BM_ConvertTexels(benchmark::State& state) {
    const uint32_t kind = uint32_t(state.range(0)), w = 256, h = 256;
    // Sized for two bytes a texel, so one buffer length serves every kind in the list below.
    std::vector<uint8_t> texels(size_t(w) * h * 2);
    // The i / 7 term shifts the sequence as it goes, so the bytes do not simply repeat every 256.
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(i * 31 + i / 7);
    std::vector<uint8_t> palette(512);
    for (size_t i = 0; i < palette.size(); i++) palette[i] = uint8_t(i * 5);
    std::vector<uint16_t> out(size_t(w) * h);
    for (auto _ : state) {
        ConvertTexels(texels.data(), palette.data(), kind, w, h, out.data());
        benchmark::ClobberMemory();
    }
    // Reported as texels per second, 65536 to a pass, which lets the kinds be compared directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_ConvertTexels)->Arg(4)->Arg(8)->Arg(16)->Arg(17);

void BM_LoadScreenPicture(benchmark::State& state) {
    const int bits = int(state.range(0));
    std::vector<uint8_t> pixels, palette;
    for (int i = 0; i < 640 * 480; i++) {
        // The indexed depths hold one index per byte here, even at 4 bits. Runs of 40 pixels give
        // 16 to a row, so at 4 bits each row repeats indices 0 to 15 as upright bars.
        if (bits == 24) pixels.insert(pixels.end(), {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 3)});
        else pixels.push_back(uint8_t((i / 40) & (bits == 4 ? 15 : 255)));
    }
    // Three bytes an entry, wrapping at 256: entry 100 is 100, 44, 188. At 24 bits the palette
    // stays empty.
    if (bits != 24)
        for (int i = 0; i < (bits == 4 ? 16 : 256); i++) palette.insert(palette.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)});
    std::string path = "/tmp/brisko_bench_picture_" + std::to_string(bits) + ".bmp";
    WriteFile(path, WriteBmp(640, 480, bits, pixels, palette));
    TUVO_Init();
    for (auto _ : state) {
        // Set afresh each pass, because the loader is given its address and could change it. The
        // timing takes in the file reading and the free as well as the conversion.
        void* none = kTuvoNoPalette;
        void* p = TUVO_LoadBMP(path.c_str(), nullptr, &none, nullptr, nullptr, nullptr, TUVO_RGB565, 0);
        benchmark::DoNotOptimize(p);
        TUVO_Free(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
    remove(path.c_str());
}
BENCHMARK(BM_LoadScreenPicture)->Arg(4)->Arg(8)->Arg(24);

}  // namespace
