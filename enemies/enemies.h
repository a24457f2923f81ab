// Enemies: the level's enemy records, their types, their instruction scripts and the interpreter
// that runs them, their steering, hits, death and private model copies.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/actor.h"
#include "core/types.h"

struct ModelNode;

constexpr int kNmeTypes = 59;
constexpr int kNmeMax = 48;
constexpr int kNmeFirstType = 7;  // below it the rows are the ball kinds
constexpr int kNmeFrogType = 58;
constexpr int kNmeNormalMax = 30;
constexpr int kNmeConditionalMax = 10;
constexpr int kNmeAttackMax = 30;
constexpr int kNmeChainMax = 5;  // instructions one enemy may run in one tick

// Enemy flags.
constexpr uint32_t kNmeVulnerable = 0x1;
constexpr uint32_t kNmeNoEdgeCheck = 0x4;
constexpr uint32_t kNmeTouched = 0x8;
constexpr uint32_t kNmeFrog = 0x10;
constexpr uint32_t kNmeNoBallContact = 0x20;
constexpr uint32_t kNmeGem = 0x40;
constexpr uint32_t kNmeGemDropped = 0x80;
constexpr uint32_t kNmeFrozen = 0x100;
constexpr uint32_t kNmeBowled = 0x200;
constexpr uint32_t kNmeHandSafe = 0x400;

// Instruction kinds.
enum NmeInstructionKind : int16_t {
    kNmeMoveTo, kNmeTurnMoveTo, kNmeFacePoint, kNmeWander, kNmeStand, kNmeFireWait, kNmeFire, kNmePlayAnim,
    kNmeFacePlayer, kNmeFollowPlayer, kNmeGrab, kNmeThrow, kNmeFleePlayer, kNmeOrbit, kNmeSetCooldown, kNmeAttack,
    kNmeReturn, kNmeCharge, kNmeGoto, kNmeNop, kNmeLoop, kNmeSetLoop, kNmeStep, kNmeJump, kNmeDie,
};
constexpr int kNmeInstructionKinds = 25;

// Condition kinds.
enum NmeConditionKind : uint16_t {
    kCondBallNear, kCondBallNearFlat, kCondHandNear, kCondHandNearFlat, kCondNearestNear, kCondNearestNearFlat,
    kCondFacingBall, kCondFacingHand, kCondNotFacingNearest, kCondEveryNFrames, kCondPitchInRange, kCondHandHasBall,
    kCondHandNoBall, kCondHoldsBall, kCondNotHoldsBall, kCondHoldsHand, kCondNotHoldsHand, kCondBallAt, kCondHandAt,
    kCondOutsideBox, kCondAlways, kCondNever, kCondChance,
};

// Instruction flags the interpreter and the steering read.
constexpr uint32_t kInsAccelerate = 0x1;
constexpr uint32_t kInsPush = 0x2;
constexpr uint32_t kInsNoSlowDown = 0x4;
constexpr uint32_t kInsTargetHand = 0x40;
constexpr uint32_t kInsTargetBall = 0x80;
constexpr uint32_t kInsTargetNearest = 0x100;
constexpr uint32_t kInsReverse = 0x400;
constexpr uint32_t kInsInstant = 0x800;
constexpr uint32_t kInsKeepHeading = 0x1000;
constexpr uint32_t kInsBank = 0x2000;
constexpr uint32_t kInsNoAnim = 0x4000;
constexpr uint32_t kInsRepeat = 0x8000;
constexpr uint32_t kInsAnimJustBegun = 0x10000;
constexpr uint32_t kInsHoldAtSphere = 0x20000;
constexpr uint32_t kInsWalkAnim9 = 0x40000;
constexpr uint32_t kInsWaitAnim13 = 0x80000;
constexpr uint32_t kInsFaceHand = 0x100000;
constexpr uint32_t kInsFaceBall = 0x200000;
constexpr uint32_t kInsFaceNearest = 0x400000;
constexpr uint32_t kInsDropOnTarget = 0x800000;

// One script instruction as the level file gives it; the operand is a point, two points or a word.
struct NMEInstruction {
    int16_t kind;
    uint16_t duration;  // 0 and 32768 up: no time limit
    union {
        Vec3 point[2];
        int32_t word;
    } operand;
    union {
        uint32_t u;
        float f;
    } value;
    uint32_t flags;
    uint16_t condKind;
    float condMin;
    float condMax;
};

// An enemy: its body, then the state of its script and its settings.
struct NmeRecord {
    Actor actor;  // first, so the actor's address is the record's
    NMEInstruction current;
    uint32_t inConditional;
    NMEInstruction* normal[kNmeNormalMax];
    NMEInstruction* conditional[kNmeConditionalMax];
    NMEInstruction* attack[kNmeAttackMax];
    int16_t coolDown;
    int16_t normalCount;
    int16_t conditionalCount;
    int16_t attackCount;
    NMEInstruction** list;
    int8_t index;
    int8_t savedIndex;
    int8_t loopCount;
    uint32_t attackFrames;
    uint32_t framesInInstruction;
    Vec3 target;
    int32_t state;
    float angleA;
    float angleB;
    int16_t wait;
    int16_t timeLeft;
    uint32_t flags;
    uint16_t param;
    int16_t bobPeriod;
    float bobAmplitude;
    uint8_t fireMode;
    uint8_t shotIndex;
    float bankFactor;
    Box box;
    float maxDrop;
    float minDrop;
    float yawParam;
    int16_t effectTicks[3];  // stunned, dying, frog spell
    Vec3 spawn;
    LoopSfx loopA;
    LoopSfx loopB;
    // Our own bookkeeping beside the design's fields.
    uint8_t ownModel;        // 1 while the model is a private copy
    uint8_t badJumpLogged;   // a jump out of the script was logged once
    uint8_t partsLogged;     // the components a behaviour missed, each logged once
    int8_t flying;           // the stats component's flying byte
    int16_t statsCounter;    // counts down while the enemy sleeps; bosses use it
    int16_t animationHold;   // while not 0 the tick does not step the enemy's animation
    uint8_t wasOnGround;     // the collision component's ground byte of the last tick
    float lastVelocityY;
};

// One row of the type table: initial flags, model scale, points for a kill.
struct NmeTypeInfo {
    uint32_t flags;
    float scale;
    uint32_t points;
};
extern const NmeTypeInfo gNmeTypeTable[kNmeTypes];
extern const char* gNmeModelNames[kNmeTypes];
// The hub creature's model name takes the level's world digit ("hubchicken1.ndo" in world 0).
void SetHubChickenWorld(int32_t world);
// False for the types whose set-up is only the common part; they behave as plain script enemies.
bool NmeHasLoadCode(int32_t type);

extern NmeRecord gNmeArray[kNmeMax];
extern int32_t gNmeCount;
extern int32_t gNmeTypeCounts[kNmeTypes];  // instances of each enemy type in the level
extern int32_t gNmeChainCount;
extern ObjectModel* gFrogModel;

// The record of an actor that is an enemy, or null.
NmeRecord* NmeOfActor(const Actor* actor);
// The level's enemies by index: each one's actor (null past the count), and the kill.
Actor* NmeActor(int32_t index);
void NmeKill(int32_t index);
void NmeKill(NmeRecord* enemy);
// True when the actor is an enemy whose record holds its animation.
bool NmeAnimationHeld(const Actor* actor);
// The cheat that keeps the camera on the ball.
void FocusBall();

// The player floor's calls back into the enemies, installed as a level starts.
void NmeInstallHooks();
// Creation from the level file and re-initialisation.
void NmeResetTypeCounts();
void NmeCreate(int32_t type, float x, float y, float z, int16_t param, float yawParam);
void NmeInit(NmeRecord* enemy, float x, float y, float z, uint16_t param, float yawParam, int32_t type);
void NmeLoadCode(NmeRecord* enemy, int32_t type);
// The level file's enemy records; each reads its whole payload.
void NmeRecordEnemy(const uint8_t* payload);
void NmeRecordBox(const uint8_t* payload);
void NmeRecordNoEdgeCheck();
void NmeRecordStartScript();
// The instruction records: payload and its byte count, which sizes the operand.
void NMEADDNORMAL(const uint8_t* payload, int32_t bytes);
void NMEADDCONDITIONAL(const uint8_t* payload, int32_t bytes);
void NMEADDATTACK(const uint8_t* payload, int32_t bytes);
void NMEInitInstruction(const uint8_t* payload, int32_t bytes, NMEInstruction** slot);
// Every enemy brought back to its spawn, as a restart does.
void NmeRestartAll();
// The level teardown: instruction blocks, loops, private models and actors.
void NmeFreeAll();

// Private model copies.
// Counts one more instance of the type; from the second on the actor gets a private model.
void NmeMakeUnique(Actor* actor, int32_t type);
void NmeFreeUnique(NmeRecord* enemy, int32_t type);
// A deep copy of a node tree for one actor; meshes and key tracks stay shared with the bank, and
// the copy's sprite attachments start without sprites, so the copy makes its own.
ModelNode* UniqActCopy(const ModelNode* node);

// The level's enemies by index as puzzles, camera sequences and shots meet them: the u16 parameter
// that puzzles match, the active byte (0 asleep), waking one at a point (its load code, its
// type's scale, listed), jumping to an instruction of its normal list without the condition
// test, and setting and clearing bits of its flags word.
uint16_t NmeParameter(int32_t index);
uint8_t NmeActive(int32_t index);
void NmeWake(int32_t index, const Vec3* at);
void NmeJumpToInstruction(int32_t index, int32_t instruction);
void NmeSetFlags(int32_t index, uint32_t set, uint32_t clear);
// An enemy's type and its hit-effect counter of a kind (0 stunned, 1 dying, 2 frog spell);
// both 0 past the count.
int32_t NmeType(int32_t index);
int16_t NmeEffectTicks(int32_t index, int32_t kind);
// How an enemy fires a burst (1 the shots in turn, 2 all at once) and the shot it fires next.
int32_t NmeFireMode(int32_t index);
// The 16-bit hit counter of an enemy's stats (the boss bar's pop counts it down from 20).
uint16_t NmeHitCounter(int32_t index);
int16_t NmeShotIndex(int32_t index);
void NmeSetShotIndex(int32_t index, int16_t shot);
void UniqActFree(ModelNode* node);
void NmeChangeType(NmeRecord* enemy, int32_t type);

// The script.
void NMEThink(NmeRecord* enemy);
int32_t NMECheckConditionals(NmeRecord* enemy);
void NMERunInstructions(NmeRecord* enemy);
void NMESetInstruction(NmeRecord* enemy, int32_t index, uint32_t untested);
void NMEResumeNormal(NmeRecord* enemy);
void NmeStartAttack(NmeRecord* enemy);
int32_t NMECONDITIONSMET(NmeRecord* enemy, const NMEInstruction* instr);

// Steering and attacks.
int32_t NmeProbeGround(NmeRecord* e);
int32_t NmeMoveTowards(NmeRecord* e, const Vec3* point, float radius, uint32_t flags);
int32_t NmeTurnTowards(NmeRecord* e, const Vec3* point, float radius, uint32_t flags);
int32_t NmeFacePoint(NmeRecord* e, const Vec3* point);
void NmeStand(NmeRecord* e);
void NmeNewWanderTarget(NmeRecord* e);
void NmeWander(NmeRecord* e);
int32_t NME_FACEPLAYER(NmeRecord* e, uint32_t flags);
int32_t NME_FOLLOWPLAYER(NmeRecord* e);
int32_t NME_FLEEPLAYER(NmeRecord* e);
int32_t NME_CHARGE(NmeRecord* e);
void NmeJump(NmeRecord* e);
int32_t NmeOrbit(NmeRecord* e);
void NmeFire(NmeRecord* e);
void NmeGrab(NmeRecord* e, const Vec3* offset, int32_t sphere, uint32_t flags);
constexpr int kNmeWanderTries = 64;  // a box too small for the minimum distance keeps its last target

// Update, hits and death.
void NmeUpdateAll();
void NmeUpdate(int32_t index);
void NmeMoveSprites(ModelNode* node, const Vec3* p);
void NmeBallContact(NmeRecord* enemy);
// The ball touched the enemy in the actor collision: a vulnerable or frog-spelled one dies.
void NmeBallTouch(Actor* actor);
// The hand's slam dive touched the enemy (or only marks the enemy carrying the ball): true when it died.
bool NmeSlamDive(Actor* actor, bool carrier);
void NmeReleaseBall();
void NmeReleaseHand();
float NmeTopHeight(NmeRecord* enemy);
void NmeFrogSpell(NmeRecord* enemy);
void NmeFrogHop(NmeRecord* enemy);
void NmeDyingTick(NmeRecord* enemy);
void NmeStunStars(const Vec3* p);
void ApplyEnemyHitEffect(Actor* enemy, int16_t kind, int16_t amount);
void EndEnemyHitEffect(Actor* enemy, int16_t kind);
// The level installs the gem drop: a Gem at the point, below it a floor drop away.
extern void (*gNmeDropGemHook)(const Vec3* position);
extern int32_t gNmeGemsDropped;  // gems enemies dropped in this level

// Per-type behaviour and the shared helpers of the behaviours.
using NmeThinkFn = void (*)(NmeRecord* enemy);
NmeThinkFn NmeThinkOf(int32_t type);
bool AnimAtFrame(float frame, const Actor* actor);
void NmeSpinAboutY(NmeRecord* enemy, float rate);
struct Decal;
int32_t SpawnFootprint(const Vec3* position, int32_t size, float lift, float growth);
void ShockwaveRing(Decal* ring);
void SpawnDebris(const Vec3* position, const Vec3* velocity, int32_t type, float scaleA, float scaleB);
void EmitSideJets(NmeRecord* enemy, const Vec3* velocity);
void WakeSideEnemies();
int32_t WorldOfLevel();
// The camera and the enemies' attention go back to the hand.
void FocusHand();
