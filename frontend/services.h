// The front end's own names for engine services, where the engine names them differently.
// docs/services.md says why each one maps the way it does.
#pragma once
#include <cstdint>

#include "frontend/states.h"
#include "render/screenpass.h"
#include "level/level.h"

// The menus' tick counter.
inline uint32_t& gMenuFrames = gMenuFrameCount;
// The boss exit's countdown is the engine's exit countdown.
inline int16_t& gBossExitCountdown = gExitCountdown;

// Flashes name a speed; the engine steps every fade at its own fixed pace, so it is dropped.
inline void SetFade(uint8_t r, uint8_t g, uint8_t b, int16_t level, int8_t /*speed*/) { SetFade(r, g, b, level); }

// The level time of the player's statistics, in ticks.
inline uint32_t& PlayerLevelTicks() { return gPlayerStats.frames; }
