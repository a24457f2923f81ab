// The real clock over the steady clock, the fake clock of the tests, and the switch between them.
#include "platform/plat_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each query or sleep loads the current clock from one atomic pointer and calls through its
// function table, passing self along. The real table counts steady-clock nanoseconds; the fake one
// reads and advances a FakeClock owned by the caller. Counter values mean something only with the
// frequency of the same clock, so don't compare values taken on both sides of a switch.
uint64_t RealCounter(void*) {
    return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
uint64_t RealFrequency(void*) { return 1000000000ull; }
void RealSleep(void*, uint32_t ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const PlatClock kRealClock = {RealCounter, RealFrequency, RealSleep, nullptr};
std::atomic<const PlatClock*> gClock{&kRealClock};

uint64_t FakeCounter(void* self) { return static_cast<FakeClock*>(self)->now; }
uint64_t FakeFrequency(void* self) { return static_cast<FakeClock*>(self)->freq; }
void FakeSleep(void* self, uint32_t ms) {
    auto* f = static_cast<FakeClock*>(self);
    // Only the first 64 sleeps are stored; the count and the total keep growing past that, so
    // sleepCount may exceed the array.
    if (f->sleepCount < 64) f->sleeps[f->sleepCount] = ms;
    f->sleepCount++;
    f->sleptTotalMs += ms;
    f->Advance(ms);
}
PlatClock gFakeClock;

}  // namespace

uint64_t PlatQueryCounter() {
    const PlatClock* c = gClock.load();
    return c->counter(c->self);
}
uint64_t PlatCounterFrequency() {
    const PlatClock* c = gClock.load();
    return c->frequency(c->self);
}
void PlatSleep(uint32_t ms) {
    const PlatClock* c = gClock.load();
    c->sleep(c->self, ms);
}
void PlatSetClock(const PlatClock* clock) { gClock.store(clock ? clock : &kRealClock); }

void PlatUseFakeClock(FakeClock* fake) {
    if (!fake) {
        PlatSetClock(nullptr);
        return;
    }
    // The table is static because gClock keeps its address. The caller's fake must stay alive
    // until another clock is installed.
    gFakeClock = {FakeCounter, FakeFrequency, FakeSleep, fake};
    PlatSetClock(&gFakeClock);
}
