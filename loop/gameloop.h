// The game's own initialisation, the fixed-rate tick loop, one tick and the world update.
#pragma once
#include <cstdint>

#include "core/gamestate.h"
#include "core/mainwindow.h"  // PumpMessages
#include "world/ambient.h"

extern uint8_t gFirstTick;
extern uint8_t gQuit;

constexpr uint32_t kPoolBytes = 33554432;  // 32 MiB

void InitGame();
[[noreturn]] void GameMain();
void GameFrame();
void UpdateWorld();
// Runs ticks until gQuit, pacing each to 60 / gFieldsPerFrame a second. Tests that drive the
// loop itself pass a tick of their own.
void TickLoop(void (*tick)() = GameFrame);
// Sleeps what is left of the tick's period; returns the milliseconds slept, or -1 when the
// remainder was above a second and nothing was slept.
int64_t PaceTick(uint64_t tickStart, uint64_t tickEnd);
