// The catapult: a platform's cup that takes the hand, or the ball the hand holds, settles it,
// waits, swings its arm and flings it along the hand's facing.
#pragma once
#include <cstdint>

#include "core/types.h"

struct Platform;

struct Plat_Cat {
    Vec3 cupOffset;  // from the platform, turned by its spin's yaw
    float launchSpeed;
    float launchLift;
    int16_t armed;  // takes something only while set
    int16_t caught;  // cleared at each catch
    int16_t settle;  // ticks of settling into the cup
    int16_t fire;    // ticks until the throw; negative while the arm swings back
    float armSpin;
    int32_t fireDelay;  // ticks from the settled cup to the throw, 2..988
};

constexpr int32_t kCatapultDelayMin = 2, kCatapultDelayMax = 988;
constexpr int32_t kCatapultRecordBytes = 26;

// The level file's catapult record: the 16-bit fire delay, the cup offset, the launch speed and
// lift and the arm spin (little-endian as the level compiler writes them). A delay outside
// 2..988 is logged and held to that range. Null when the pool is full.
Plat_Cat* ReadCatapult(const uint8_t* payload, int32_t platformNumber);
// Once a tick from the hand's tick, before its state's behaviour.
void UpdateHandCatapult();
