// FLA2 unpacking throughput over texture-like data of two kinds: smooth gradients that pack
// well, and noise that stays mostly literal.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/fileimage.h"
#include "core/jalloc.h"
#include "tools/lib/fla2pack.h"

namespace {
std::vector<uint8_t> Texels(size_t n, bool noisy) {
    std::vector<uint8_t> d(n);
    std::mt19937 rng(11);
    // The gradient climbs by 3 for each row of 256 and by 1 for each 64 bytes within it, with a
    // bump of 1 at multiples of 97: byte 970 is 3 * 3 + 3 + 1 = 13. The cast wraps sums past 255.
    for (size_t i = 0; i < n; i++)
        d[i] = noisy ? (uint8_t)rng() : (uint8_t)((i / 256) * 3 + (i % 256) / 64 + ((i % 97) == 0));
    return d;
}

void BM_Decompress(benchmark::State& state) {
    std::vector<uint8_t> data = Texels((size_t)state.range(0), state.range(1) != 0);
    std::vector<uint8_t> image = Fla2Pack(data.data(), data.size());
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        // Decompress takes the packed body alone, so the header is stepped over in both the
        // pointer and the length.
        uint32_t n = Decompress(image.data() + kFla2HeaderBytes, image.size() - kFla2HeaderBytes, out.data(),
                                (uint32_t)out.size(), nullptr);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Counts unpacked bytes, so the rates for gradient and noise compare however small each one
    // packed.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_Decompress)->Args({1 << 20, 0})->Args({1 << 20, 1})->Args({64 << 10, 0});

void BM_DMAMemory(benchmark::State& state) {
    // Static, so the memory given to the allocator is still there after this function returns.
    static std::vector<uint8_t> pool(8u << 20);
    JallocInit(pool.data(), (uint32_t)pool.size());
    std::vector<uint8_t> data = Texels(1 << 20, false);
    std::vector<uint8_t> image = Fla2Pack(data.data(), data.size());
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        bool ok = DMAMemory(out.data(), (uint32_t)out.size(), image.data(), image.data() + image.size());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_DMAMemory);
}  // namespace
