// The fear boss's arena: eight elevators in four pairs that a slam raises and lowers, the arc that
// joins a pair and strikes the boss, the electrified elevator, the boss's charge and shocks, and
// its death when the arena's lid reaches its first point.
#pragma once
#include <cstdint>

#include "core/actor.h"

struct NmeRecord;
struct Platform;

// The glowing cover the boss lays over the elevator it electrifies.
extern Actor gElecPlatProp;

// Sends the platform with the tag toward a point of its path, one point at a time, stopping there.
void SendPlatformToPoint(int16_t tag, uint8_t point);
void PlatformToPoint(Platform* platform, uint8_t point);
// Keeps sending the elevators on toward the points they were sent to; 1 while one still travels.
int32_t FearElevatorsTravelling();
// The level's script: enemy 0 is the boss; without it the arena waits.
void FearBossScript();
void FearBossTick(NmeRecord* boss);
// The elevator's partner across the arena: 1-5, 2-6, 3-7, 4-8.
int16_t ElevatorPartner(int16_t tag);
// Ticks left of the boss's death sequence (0 before it starts).
int32_t FearBossDeathCounter();
