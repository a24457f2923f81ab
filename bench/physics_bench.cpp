// One tick of movement and collision on the assault course of the demo install: the hand, the
// ball (dropped from its start, rolling down the ramp and settling, then dropped again) and the
// camera eye, against the course's scenery.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "core/gamestate.h"
#include "core/install.h"
#include "core/levels.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/namehash.h"
#include "core/view.h"
#include "level/level.h"
#include "level/levelfile.h"
#include "level/standardmodels.h"
#include "platform/plat_path.h"
#include "player/forcezones.h"
#include "player/movement.h"
#include "world/actors.h"
#include "world/banks.h"

namespace {

void BM_PhysicsTick(benchmark::State& state) {
    std::vector<uint8_t> pool(16u << 20);
    JallocInit(pool.data(), (uint32_t)pool.size());
    snprintf(gInstallDir, sizeof gInstallDir, "%s/", BRISKO_DEMO_DIR);
    PlatFlushPathCache();
    uint8_t logWas = gLogEnabled;
    gLogEnabled = 0;
    InitNameHash();
    ResetWorld();
    gLevel = 9;
    LoadObjectBank(0);
    LoadObjectBank(1);
    LoadObjectBank(gWorldTable[LevelWorld(9)].objectBank);
    LoadObjectBank(gLevelTable[9].objectBank);
    LoadStandardModels();
    InitLevel(9);
    if (gGameState == GS_ERROR) state.SkipWithError("the assault course did not load");
    const Vec3 start = gBall.position;
    int tick = 0;
    int64_t touching = 0;
    for (auto _ : state) {
        if (tick++ % 150 == 0) {
            gBall.position = gBall.prevPosition = start;
            gBall.velocity = {0.0f, 0.0f, 0.0f};
        }
        UpdateForceZones();
        UpdateActor(&gHand);
        UpdateActor(&gBall);
        UpdateActor(&gCameraEye);
        touching += gBall.col->contactTriangle[0] != nullptr;
        benchmark::DoNotOptimize(gBall.position);
    }
    // The share of ticks on which the ball touched the course.
    state.counters["touching"] = (double)touching / (double)(tick ? tick : 1);
    FreeObjectBanks();
    ResetWorld();
    gLogEnabled = logWas;
    gInstallDir[0] = 0;
    PlatFlushPathCache();
}
BENCHMARK(BM_PhysicsTick);

}  // namespace
