// The lockstep runner of the integration tests: no render thread; each tick is run, paced by
// a fake clock, and the tick it published is drawn once on the calling thread right after it.
#pragma once

#include "loop/gameloop.h"
#include "platform/plat_clock.h"

// Runs up to ticks ticks (fewer when gQuit is set) and returns how many ran. Refused, 0, while
// the render thread runs. The real clock is back in place on return. Tests of the runner itself
// pass a tick of their own.
int RunLockstep(FakeClock* clock, int ticks, void (*tick)() = GameFrame);
