// One drawn frame of the demo install's assault course on one thread: the level loaded through
// the real level start and ticked in lockstep, then its last published tick drawn again and again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/install.h"
#include "core/jalloc.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/snapshot.h"
#include "frontend/savefiles.h"
#include "level/level.h"
#include "loop/gameloop.h"
#include "loop/lockstep.h"
#include "loop/render_thread.h"
#include "platform/d3d.h"
#include "platform/plat_path.h"
#include "render/display.h"
#include "render/texbank.h"
#include "render/tuvo.h"
#include "world/banks.h"

namespace {

constexpr double kBudgetMs = 3.0;

// Arguments: the ticks run before the frame is timed (2: the fade-in covers the course; 25: it
// has cleared), 1 to draw with the device's plain spans, for comparison, and the band threads.
void BM_DemoLevelFrame(benchmark::State& state) {
    static std::vector<uint8_t> pool(16u << 20);
    JallocInit(pool.data(), (uint32_t)pool.size());
    snprintf(gInstallDir, sizeof gInstallDir, "%s/", BRISKO_DEMO_DIR);
    PlatFlushPathCache();
    TUVO_Init();
    InitBankServices();
    if (const char* error = InitDisplay(2)) {
        state.SkipWithError(error);
        return;
    }
    uint8_t logWas = gLogEnabled;
    gLogEnabled = 0;
    ResetSaveTables();
    gCurrentSlot = 0;
    gFirstTick = 0;
    gFieldsPerFrame = 3;
    gDrawingEnabled = 1;
    gFlipEnabled = 1;
    stnewlevel(9);
    FakeClock clock;
    if (gGameState != GS_PLAY || RunLockstep(&clock, (int)state.range(0)) != state.range(0)) {
        state.SkipWithError("the assault course did not start");
    } else {
        gD3DReferenceSpans = state.range(1) != 0;
        const int threadsWere = gD3DBandThreads;
        gD3DBandThreads = (int)state.range(2);
        gD3DPixelsDrawn = 0;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // The same tick published again, so each pass draws the whole frame, and the frame's
            // own fade step forgotten, so each pass draws the same fade.
            DropRenderHandover();
            {
                std::lock_guard<std::mutex> lock(gSnapshotMutex);
                gStageSnapshot.serial++;
            }
            gTickDrawn = 0;
            RenderPass();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                    (double)state.iterations();
        gD3DReferenceSpans = false;
        gD3DBandThreads = threadsWere;
        state.counters["pixels/frame"] = double(gD3DPixelsDrawn) / (double)state.iterations();
        state.SetLabel(ms < kBudgetMs ? "under 3 ms" : "over 3 ms");
    }
    FreeLevel();
    FreeObjectBanks();
    FreeTextureBanks();
    ReleaseDisplay();
    ResetWorld();
    gLogEnabled = logWas;
    gInstallDir[0] = 0;
    PlatFlushPathCache();
}
BENCHMARK(BM_DemoLevelFrame)
    ->Args({2, 0, 1})->Args({2, 0, 4})->Args({2, 1, 1})
    ->Args({25, 0, 1})->Args({25, 0, 4})->Args({25, 0, 8})->Args({25, 1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
