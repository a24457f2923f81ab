// The rival of the boss levels: the scenes it plays in each of them (lightning, a frog-spell
// shot, its spring entrance, a fire spray, flights under blades or jets, the cockpit's shaking
// and loop) and the vanishing act that ends with a red flash.
#pragma once
#include <cstdint>

struct Actor;
struct NmeRecord;

constexpr float kRivalModelScale = 0.07f;
constexpr uint32_t kRivalPopTick = 100;  // the spring entrance's pop
constexpr int32_t kRivalShakeTicks = 78;
constexpr int32_t kRivalLoopDelay = 25;

// What the rival keeps beyond its record: one rival a level.
struct RivalState {
    int32_t loopDelay;   // ticks until enemy 0's first loop starts; 0 none
    int32_t sprayTicks;  // ticks of the fire spray since the level loaded
    int32_t fadeArmed;   // the first loop of animation 4 fades
    int32_t scene;       // 1 at load: the cockpit flight held, the spring rising
    Actor* box;          // the spring entrance's box
    int32_t shake;       // the cockpit's shaking of enemy 0
    int32_t vanishSound;
    float history[2][3];
    int32_t historyIndex;
};
extern RivalState gRival;

void NmeType42Think(NmeRecord* rival);

// What the rival asks of the floors above, installed by the front end: the blades on the hand's
// power-up actor taken or given up, and whether a step of the level's first camera sequence is
// active and whether it is done (false for both without such a step).
extern void (*gRivalBladesHook)(Actor* blades, bool on);
extern bool (*gFirstCameoStepHook)(int32_t step, bool* active, bool* done);
