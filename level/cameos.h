// Cameos: the camera sequences a level plays, short scenes of timed steps that a puzzle starts
// and during which the player's controls stay locked.
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr int kCameoSteps = 20;
constexpr int kCameoStepKindCount = 7;

// One timed step: an animation, a camera follow, a glide, a turn, a carry, a flag or thunder.
struct CameoInst {
    int16_t kind;
    int16_t age;       // 0 idle; 1 in its first tick
    int16_t duration;  // 0 one tick; -1 its own end; above 0 ticks; -2 or less until step -duration finishes
    int16_t start;     // -1 with the sequence; -2 or less at tick -start; 0 or more when that step finishes
    int16_t finished;  // 1 in the tick it finished
    int16_t subject;   // 0 the hand, n enemy n - 1, negative special points
    int16_t a, b;      // animation and loop; carrier and sphere; thunder base and range
    Vec3 point;        // follow point or glide target (x is an enemy's snap flag)
    float speed;       // animation or glide speed, turn amount
    uint8_t startedThisPass;
};

struct Cameo {
    Cameo* next;
    Cameo* prev;
    int32_t tick;  // 0 not running
    int32_t stepCount;
    CameoInst* steps[kCameoSteps];
};

struct CameoList {
    Cameo head;
    int32_t count;
};
extern CameoList gCameoList;
extern Vec3 gCameoPoint;  // the free point that steps glide and the camera follows

void ResetCameos();
void AddCameo(Cameo* cameo);
void TriggerCameo(int32_t n);
bool AnyCameos();
void UpdateCameos();
void RunCameo(Cameo* cameo);
void CameoStep(Cameo* cameo, CameoInst* step);
// True when the first sequence of the list runs.
bool CameoListRunningFirst();
// Every sequence with its steps back to the pool.
void FreeCameos();

// The level file's CAMERA_SEQUENCE and CAMERA_STEP records; false for any other tag.
void StartCameoRecords();
bool ParseCameoRecord(int16_t tag, const uint8_t* payload, int32_t bytes);

// Installed by the game flow above: the level left last, and the level exit a step asks for.
extern int32_t (*gCameoPrevLevelHook)();
extern void (*gCameoExitHook)();
