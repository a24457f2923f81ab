// Puzzles: conditions and actions over the puzzle variables that switch the level's objects.
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr int kPuzzleVars = 100;
extern int32_t gPuzzleVars[kPuzzleVars];

// The zone a camera-kind condition tests: boxes, spheres and the cylinder in nine words.
struct CamCond {
    float w[9];
};

struct Condition {
    Condition* next;
    Condition* prev;
    uint8_t kind;  // 0 to 35; above holds
    uint8_t index;
    int16_t value;
    CamCond* zone;  // kinds 25 to 32 only
};

// A camera-kind action's words: floats, or a texture's name hash for kind 40.
union CamWord {
    float f;
    uint32_t u;
};
struct CamAction {
    CamWord c[6];
};

struct Action {
    Action* next;
    Action* prev;
    int16_t countdown;  // -1 idle, else ticks until it runs
    int16_t delay;
    int16_t kind;  // 0 to 42; above does nothing
    int16_t target;
    float value;
    union {
        Vec3 v;
        int16_t i[6];
        uint16_t u[6];
    } vector;
    uint32_t flags;
    CamAction* camera;  // kinds 25 to 32 and 39 to 41 only
};

struct Puzzle {
    Puzzle* next;
    Puzzle* prev;
    Condition conditions;  // anchor: its links only
    int32_t conditionCount;
    int16_t need;   // 0 every condition; n at least n of them
    int16_t times;  // firings left; negative without limit; 0 never again
    Action actions;  // anchor: its links only
    int32_t actionCount;
    int32_t pending;  // 1 while armed actions count down
};

struct PuzzleList {
    Puzzle head;
    int32_t count;
};
extern PuzzleList gPuzzleList;

// Action flag bits.
constexpr uint32_t kActStopAtFirst = 0x1;
constexpr uint32_t kActStopAtNext = 0x2;
constexpr uint32_t kActForce = 0x4;
constexpr uint32_t kActFanMagnet = 0x8;
constexpr uint32_t kActTeleport = 0x10;
constexpr uint32_t kActCatapult = 0x20;
constexpr uint32_t kActDeadly = 0x40;
constexpr uint32_t kActFromVariable = 0x80;
constexpr uint32_t kActVents = 0x100;
constexpr uint32_t kActRandomDelay = 0x200;
constexpr uint32_t kActBuzzers = 0x400;

void InitPuzzles();
Puzzle* NewPuzzle();
void AddPuzzle(Puzzle* puzzle);
void AddCondition(Condition* condition, Puzzle* puzzle);
// Appends, so that the actions run in the order the level file gives them.
void AddAction(Action* action, Puzzle* puzzle);
void UpdatePuzzles();
int PuzzleConditionsMet(const Puzzle* puzzle);
int ConditionTrue(const Condition* condition);
void ArmActions(Puzzle* puzzle);
void TickActions(Puzzle* puzzle);
void DoAction(Action* action);
bool IsCameraCondition(int16_t kind);
bool IsCameraAction(int16_t kind);
// Every puzzle with its conditions, actions and their camera words back to the pool.
void FreePuzzles();

// The level file's puzzle records (PUZZLE, AND, OR, NUMTIMES, ANY, CONDITION, ACTION); false for
// any other tag. StartPuzzleRecords forgets the current puzzle of the last parse.
void StartPuzzleRecords();
bool ParsePuzzleRecord(int16_t tag, const uint8_t* payload, int32_t bytes);
