// The landscape parser's framing: one forward pass over a large level's records, with every
// record framed and handed on (the records here build nothing that needs a bank).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/log.h"
#include "tools/lib/levwrite.h"
#include "level/levelfile.h"

namespace {

std::vector<uint8_t> ManyRecords(int count) {
    LevelWriter w("BENCH");
    for (int i = 0; i < count; i++) {
        switch (i % 4) {
            case 0: WriteZeroRecord(&w, 169, 0); break;
            case 1: WriteZeroRecord(&w, 154, (int16_t)(i % 25)); break;
            case 2: WriteZeroRecord(&w, 150, (int16_t)(45 + i % 43)); break;
            default: w.Tag(55); break;
        }
    }
    w.End();
    return w.bytes;
}

void BM_ParseLevelRecords(benchmark::State& state) {
    std::vector<uint8_t> image = ManyRecords((int)state.range(0));
    uint8_t logWas = gLogEnabled;
    gLogEnabled = 0;
    for (auto _ : state) {
        ParseLandscapeImage(image.data(), (uint32_t)image.size(), 9);
        benchmark::DoNotOptimize(gLevelRecordsRead);
    }
    gLogEnabled = logWas;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)image.size());
}
BENCHMARK(BM_ParseLevelRecords)->Arg(1000)->Arg(20000);

}  // namespace
