#include "core/timers.h"

#include "core/log.h"
#include "platform/plat_clock.h"

uint64_t gTimerFrequency = 0;

void InitTimers() {
    gTimerFrequency = PlatCounterFrequency();
    if (gTimerFrequency == 0) DebugPrintf("No high resolution timer is available");
}

void DebugKeys() {}
void UpdateDevControls() {}

void StartTimer(int, const char*) {}
void DrawTimers() {}
