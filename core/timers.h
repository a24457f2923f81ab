// Profiling timers, the counter frequency and the developer keys.
#pragma once
#include <cstdint>

extern uint64_t gTimerFrequency;  // counter units a second; 0 without a high-resolution timer

void InitTimers();
void DebugKeys();
void UpdateDevControls();
void StartTimer(int timer, const char* label);
void DrawTimers();
