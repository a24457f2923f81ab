// The flying robot of the cockpit level: it hovers before the turret, fires from its two guns,
// sends bolts and spider bombs, loses its arms to the player's shots and then its face.
#pragma once
#include <cstdint>

struct NmeRecord;
struct Actor;

constexpr int16_t kRobotShoulderTags[2] = {1, 2};  // left, right
constexpr int16_t kRobotGunTags[2] = {4, 5};
constexpr int32_t kRobotLiftTicks = 360;
constexpr int8_t kRobotPartCoolDown = 20;

// What the robot keeps beyond its record: one robot a level.
struct FlyingRobotState {
    int32_t tick;        // the bob's phase; 0 when the fight starts and while it descends
    int32_t ramp;        // ticks since the fight started
    int32_t lastShot;    // the tick of the last shot; the next needs six ticks more
    int8_t health[3];    // left arm, right arm, face
    int8_t coolDown[3];  // after a hit on the part
    float exhaustAngle;
};
extern FlyingRobotState gFlyingRobot;

void NmeType39Think(NmeRecord* robot);
// The level's first tick: the robot's arm platforms are looked for, those missing logged once.
void FlyingRobotLevel();
// The cockpit's panel the robot brings in when the fight starts, added by the front end.
extern Actor* (*gAddForegroundHook)(const char* model, float x, float y, float z, float pitch, float yaw, float roll,
                                     float sx, float sy, float sz, int32_t alpha);
