// The giant walking robot of the first space boss level: it carries its two feet (platforms the
// hand can ride), walks its circle, stops to fire and back away, and is beaten at its socket.
#pragma once
#include <cstdint>

struct NmeRecord;

constexpr float kRobotModelScale = 0.5f;  // its type's scale; every size goes with scale / this
constexpr int16_t kRobotFootTags[2] = {1, 2};
constexpr int16_t kRobotSocketTag = 3;
constexpr int32_t kRobotFireStopPeriod = 800;  // ticks between stops to fire
constexpr int32_t kRobotFireStopPhase = 550;   // the tick of the period at which it stops
constexpr int32_t kRobotBackAwayTicks = 75;
constexpr int32_t kRobotHaltTicks = 180;

// One tick of the robot's own ways after its script.
void NmeType38Think(NmeRecord* robot);
// The level's first tick: the feet and the socket the robot needs are looked for, and those
// missing are logged once; the acts that use them are skipped.
void WalkingRobotLevel();
// The robot halts when charge-stopping is set (after backing away) until its halt runs out.
extern uint8_t gRobotChargeStopping;
