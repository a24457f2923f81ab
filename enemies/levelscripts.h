// The level scripts: the level clock and the routine of each level that has one, run every
// in-level tick as the level-logic step of the world update.
#pragma once
#include <cstdint>

#include "core/gamestate.h"
#include "render/bitmaps.h"

extern int16_t gLevelTimeLeft;      // clock seconds left; -1 the level has no clock
extern int16_t gLevelClockMode;     // seconds of start countdown before the level time counts
extern int16_t gLevelClockPeriod;   // ticks a clock second: 20
extern int16_t gLevelClockStart;    // the clock's value when it started
extern float gLevelClockPulse;      // 10 after each clock tick, then down by 1 a tick
extern int16_t gLevelClockStopped;  // 1 while the clock is held this tick
extern int16_t gLevelTimeOut;       // ticks left between "TIME UP" and leaving; 0 none
extern ScreenBitmap gClockBitmap;   // the clock face
extern uint32_t gRobotShield;       // 1 while the cockpit's shield is up: bolts are sent back

constexpr int16_t kTimeOutTicks = 60;
constexpr int16_t kLongestClock = 32766;  // a best time of the times file beyond this is cut
constexpr int32_t kClockTickSample = 180;
constexpr int32_t kCountdownSample = 177;

struct NmeRecord;
// Enemy 0, the boss an arena's script works on; without it the arena waits, logged once a level
// with the arena's name.
NmeRecord* ArenaBoss(const char* arena);

// Once per tick in a level, also while the world is paused (the level's routine then rests,
// the clock's display does not).
void UpdateLevelSpecials();

// Routines of levels whose scripts belong to the floors above (the title's levels and the last
// fly-through), and what the clock asks of the front end: the best time of a level in seconds
// and whether a boss exit runs. Installed by the front end at start-up; null while it is absent.
extern void (*gUpperLevelRoutines[kLevelCount])();
extern uint16_t (*gLevelBestTimeHook)(uint8_t level);
extern bool (*gBossExitRunningHook)();
// A boss's end that celebrates at a platform and then leaves the level by the transition code.
struct Platform;
extern void (*gLevelExitHook)(Platform* exit, int code);

// The clock's texts in the seven languages: the start's "GO!" and the time-out's.
const char* ClockStartText();
const char* ClockTimeUpText();
// The level has no clock in this slot's rules, or the time-trial countdown precedes it.
bool LevelHasTimeTrialStart(uint8_t level);
extern uint32_t gRobotShield;  // 1 while the robot's shield is up
// The walking robot boss is beaten (the pause menu then offers no checkpoint).
extern uint8_t gWalkingRobotBeaten;
