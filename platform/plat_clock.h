// Monotonic counter, its frequency and sleep: the program's only view of time.
// Tests install a fake clock whose sleep advances the counter.
#pragma once
#include <cstdint>

struct PlatClock {
    uint64_t (*counter)(void* self);
    uint64_t (*frequency)(void* self);
    void (*sleep)(void* self, uint32_t ms);
    void* self;
};

uint64_t PlatQueryCounter();
uint64_t PlatCounterFrequency();
void PlatSleep(uint32_t ms);

// Null restores the real clock.
void PlatSetClock(const PlatClock* clock);

// A fake clock for tests: the counter runs in microseconds, sleeps advance it and are recorded.
struct FakeClock {
    uint64_t now = 0;
    uint64_t freq = 1000000;
    uint32_t sleeps[64] = {};
    int sleepCount = 0;
    uint64_t sleptTotalMs = 0;
    void Advance(uint64_t ms) { now += ms * freq / 1000; }
};
void PlatUseFakeClock(FakeClock* fake);
