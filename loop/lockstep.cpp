// The lockstep runner of the integration tests: each tick and then its frame, on the calling thread.
#include "loop/lockstep.h"

#include "core/log.h"
#include "core/render_random.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/timers.h"

int RunLockstep(FakeClock* clock, int ticks, void (*tick)()) {
    if (RenderThreadRunning()) {
        DebugPrintf("Lockstep refused: the render thread is running\n");
        return 0;
    }
    if (!clock) {
        DebugPrintf("Lockstep refused: no clock\n");
        return 0;
    }
    PlatUseFakeClock(clock);
    const uint64_t savedFrequency = gTimerFrequency;
    gTimerFrequency = clock->freq;
    RenderSeedRandom(kRenderRandomSeed);
    int run = 0;
    while (run < ticks && !gQuit) {
        uint64_t start = PlatQueryCounter();
        tick();
        gTickDrawn = 0;
        uint64_t end = PlatQueryCounter();
        PaceTick(start, end);
        run++;
        // The render thread's pass, without its sleep: the ticks alone move the clock.
        RenderPass();
    }
    gTimerFrequency = savedFrequency;
    PlatUseFakeClock(nullptr);
    return run;
}
