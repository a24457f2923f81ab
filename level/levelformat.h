// The level file's format: every record tag with its name and payload size, and the payload
// sizes that a kind word picks. The landscape parser frames records by it; the level compiler writes by it.
#pragma once
#include <cstdint>

constexpr uint32_t kLevelHeaderBytes = 4;  // before the level's name; nothing reads them
constexpr int kMaxRecordBytes = 70;        // the largest payload, the rope's

// The record tags; kLevelRecords gives each its keyword in a level's text source.
enum LevelTag : int16_t {
    kTagHandStart = 1,
    kTagBallStart = 2,
    kTagCameraStart = 3,
    kTagPuzzle = 4,
    kTagAnd = 5,
    kTagOr = 6,
    kTagNumTimes = 7,
    kTagAny = 8,
    kTagMoveSpinLinkX = 88,  // platforms of a tag pushed along the link by this one's spin
    kTagMoveSpinLinkY = 89,  // platforms of a tag spun by this one's path velocity
    kTagMoveSpinLinkZ = 90,  // platforms of a tag spun with this one's spin
    kTagPush = 91,
    kTagSettleCount = 92,
    kTagPlatformNoModel = 93,
    kTagLookAtPoint = 94,
    kTagGoForwards = 95,
    kTagLookAtHand = 96,
    kTagLookAtBall = 97,
    kTagPlatform = 98,
    kTagRestartPoint = 99,
    kTagHidePlatform = 100,
    kTagDestructible = 101,
    kTagPlatformFlag = 102,  // the path reverses at its ends
    kTagCrumble = 103,
    kTagConveyor = 104,
    kTagCatapult = 105,
    kTagSurface = 106,
    kTagPathPoint = 107,
    kTagPathSpeed = 108,
    kTagPathParameter = 109,  // the path's acceleration
    kTagBounce = 110,
    kTagPlatformTag = 111,
    kTagSwingBlur = 112,
    kTagParentTag = 113,
    kTagConfiningBox = 114,
    kTagMoveSpinVector = 115,
    kTagMoveSpinOffset = 116,
    kTagOrbit = 117,
    kTagOrbitPause = 118,
    kTagOrbitFlip = 119,
    kTagSpinWord = 120,  // the spin's notch count
    kTagScale = 121,
    kTagScaleAnimation = 122,
    kTagSpinWithParent = 123,
    kTagSpinPause = 124,
    kTagSpinFlip = 125,
    kTagSpinFloat = 126,  // the spin's limit
    kTagAxisSpin = 127,
    kTagPendulum = 128,
    kTagOscillatingSpin = 129,  // a spin between limits
    kTagSpike = 130,
    kTagEnemy = 131,
    kTagStartScript = 132,
    kTagGemGroup = 133,
    kTagGem = 134,
    kTagPowerup = 135,
    kTagTeleport = 137,
    kTagFan = 138,
    kTagMagnet = 139,
    kTagWind = 140,
    kTagRope = 141,
    kTagDangerous = 142,
    kTagOrbitGroup = 143,
    kTagSwingGroup = 144,
    kTagBackgroundActor = 145,
    kTagLandscapeActor = 146,
    kTagRotation = 147,
    kTagActorScale = 148,
    kTagCondition = 149,
    kTagAction = 150,
    kTagLight = 151,
    kTagAmbient = 152,
    kTagBackdrop = 153,
    kTagNormal = 154,       // the enemy's normal script list
    kTagConditional = 155,  // its conditional list
    kTagAttack = 156,       // its attack list
    kTagPlatformFlag2 = 157,  // the platform falls under gravity
    kTagConveyorPull = 158,
    kTagFreeSpin = 159,  // the platform tilts and rights itself
    kTagWater = 160,
    kTagEnemyBox = 161,
    kTagVent = 162,
    kTagVentTiming = 163,
    kTagFloating = 164,
    kTagFog = 165,
    kTagPosition = 166,
    kTagStartPoint = 167,
    kTagLevelExit = 168,
    kTagGravity = 169,
    kTagCameraSequence = 170,
    kTagCameraStep = 171,
    kTagPrivateUvs = 179,
    kTagCollisionByte = 180,  // the actor's collision-refresh byte
    kTagBuzzer = 181,
    kTagBuzzerTiming = 182,
    kTagPlacement = 183,
    kTagNeverStatic = 184,
    kTagObjectFlag = 185,
    kTagEnemyFlag = 186,
    kTagTip = 187,
    kTagAnimatedActor = 188,
    kTagAmbientSound = 189,
    kTagPositionalSound = 190,
    kTagCameraProbe = 191,
    kTagPlatformAnimation = 192,
    kTagPlatformSound = 193,
    kTagPathPointSound = 194,
    kTagSpinSound = 195,
    kTagOrbitSound = 196,
    kTagSpinSound2 = 197,   // the spin's stop sound
    kTagOrbitSound2 = 198,  // the orbit's stop sound
    kTagCrumbleSound = 199,
    kTagDestructibleSound = 200,
    kTagEnd = 32000,  // nothing after it is read
};

// The word at the start of a payload that sizes the rest, for the records whose tag does not.
enum LevelKindWord : uint8_t {
    kKindNone,
    kKindCondition,    // a code, the condition's kind + kConditionCodeBase
    kKindAction,       // a code, the action's kind + kActionCodeBase
    kKindInstruction,  // an enemy script instruction's kind
    kKindCameoStep,    // a camera-sequence step's kind
};

struct LevelRecordFormat {
    int16_t tag;
    const char* keyword;  // the record's name in a level's text source
    int16_t bytes;        // the payload, when no kind word sizes it
    LevelKindWord kindWord = kKindNone;
};

// Every record the game knows, in tag order, the end record last.
inline constexpr LevelRecordFormat kLevelRecords[] = {
    {kTagHandStart, "HAND_START", 12},
    {kTagBallStart, "BALL_START", 14},
    {kTagCameraStart, "CAMERA_START", 20},
    {kTagPuzzle, "PUZZLE", 0},
    {kTagAnd, "AND", 0},
    {kTagOr, "OR", 0},
    {kTagNumTimes, "NUMTIMES", 2},
    {kTagAny, "ANY", 2},
    {kTagMoveSpinLinkX, "MOVESPIN_LINK_X", 6},
    {kTagMoveSpinLinkY, "MOVESPIN_LINK_Y", 18},
    {kTagMoveSpinLinkZ, "MOVESPIN_LINK_Z", 6},
    {kTagPush, "PUSH", 14},
    {kTagSettleCount, "SETTLE_COUNT", 2},
    {kTagPlatformNoModel, "PLATFORM_NO_MODEL", 0},
    {kTagLookAtPoint, "LOOKATPOINT", 8},
    {kTagGoForwards, "GOFORWARDS", 16},
    {kTagLookAtHand, "LOOKATHAND", 8},
    {kTagLookAtBall, "LOOKATBALL", 8},
    {kTagPlatform, "PLATFORM", 12},
    {kTagRestartPoint, "RESTART_POINT", 6},
    {kTagHidePlatform, "HIDE_PLATFORM", 0},
    {kTagDestructible, "DESTRUCTIBLE", 18},
    {kTagPlatformFlag, "PLATFORM_FLAG", 0},
    {kTagCrumble, "CRUMBLE", 8},
    {kTagConveyor, "CONVEYOR", 12},
    {kTagCatapult, "CATAPULT", 26},
    {kTagSurface, "SURFACE", 2},
    {kTagPathPoint, "PATH_POINT", 14},
    {kTagPathSpeed, "PATH_SPEED", 4},
    {kTagPathParameter, "PATH_PARAMETER", 4},
    {kTagBounce, "BOUNCE", 6},
    {kTagPlatformTag, "PLATFORM_TAG", 2},
    {kTagSwingBlur, "SWING_BLUR", 16},
    {kTagParentTag, "PARENT_TAG", 2},
    {kTagConfiningBox, "CONFINING_BOX", 24},
    {kTagMoveSpinVector, "MOVESPIN_VECTOR", 14},
    {kTagMoveSpinOffset, "MOVESPIN_OFFSET", 12},
    {kTagOrbit, "ORBIT", 18},
    {kTagOrbitPause, "ORBITPAUSE", 4},
    {kTagOrbitFlip, "ORBITFLIP", 6},
    {kTagSpinWord, "SPIN_WORD", 2},
    {kTagScale, "SCALE", 12},
    {kTagScaleAnimation, "SCALE_ANIMATION", 16},
    {kTagSpinWithParent, "SPIN_WITH_PARENT", 0},
    {kTagSpinPause, "SPINPAUSE", 4},
    {kTagSpinFlip, "SPINFLIP", 6},
    {kTagSpinFloat, "SPIN_FLOAT", 4},
    {kTagAxisSpin, "AXIS_SPIN", 10},
    {kTagPendulum, "PENDULUM", 24},
    {kTagOscillatingSpin, "OSCILLATING_SPIN", 28},
    {kTagSpike, "SPIKE", 0},
    {kTagEnemy, "ENEMY", 20},
    {kTagStartScript, "START_SCRIPT", 0},
    {kTagGemGroup, "GEM_GROUP", 4},
    {kTagGem, "GEM", 16},
    {kTagPowerup, "POWERUP", 18},
    {kTagTeleport, "TELEPORT", 20},
    {kTagFan, "FAN", 30},
    {kTagMagnet, "MAGNET", 30},
    {kTagWind, "WIND", 52},
    {kTagRope, "ROPE", 70},
    {kTagDangerous, "DANGEROUS", 2},
    {kTagOrbitGroup, "ORBIT_GROUP", 60},
    {kTagSwingGroup, "SWING_GROUP", 60},
    {kTagBackgroundActor, "BACKGROUND_ACTOR", 24},
    {kTagLandscapeActor, "LANDSCAPE_ACTOR", 24},
    {kTagRotation, "ROTATION", 12},
    {kTagActorScale, "ACTOR_SCALE", 12},
    {kTagCondition, "CONDITION", 0, kKindCondition},
    {kTagAction, "ACTION", 0, kKindAction},
    {kTagLight, "LIGHT", 14},
    {kTagAmbient, "AMBIENT", 6},
    {kTagBackdrop, "BACKDROP", 26},
    {kTagNormal, "NORMAL", 0, kKindInstruction},
    {kTagConditional, "CONDITIONAL", 0, kKindInstruction},
    {kTagAttack, "ATTACK", 0, kKindInstruction},
    {kTagPlatformFlag2, "PLATFORM_FLAG2", 0},
    {kTagConveyorPull, "CONVEYOR_PULL", 16},
    {kTagFreeSpin, "FREE_SPIN", 16},
    {kTagWater, "WATER", 62},
    {kTagEnemyBox, "ENEMY_BOX", 24},
    {kTagVent, "VENT", 30},
    {kTagVentTiming, "VENT_TIMING", 4},
    {kTagFloating, "FLOATING", 0},
    {kTagFog, "FOG", 8},
    {kTagPosition, "POSITION", 12},
    {kTagStartPoint, "START_POINT", 2},
    {kTagLevelExit, "LEVEL_EXIT", 4},
    {kTagGravity, "GRAVITY", 4},
    {kTagCameraSequence, "CAMERA_SEQUENCE", 0},
    {kTagCameraStep, "CAMERA_STEP", 0, kKindCameoStep},
    {kTagPrivateUvs, "PRIVATE_UVS", 0},
    {kTagCollisionByte, "COLLISION_BYTE", 2},
    {kTagBuzzer, "BUZZER", 48},
    {kTagBuzzerTiming, "BUZZER_TIMING", 4},
    {kTagPlacement, "PLACEMENT", 4},
    {kTagNeverStatic, "NEVER_STATIC", 0},
    {kTagObjectFlag, "OBJECT_FLAG", 0},
    {kTagEnemyFlag, "ENEMY_FLAG", 0},
    {kTagTip, "TIP", 14},
    {kTagAnimatedActor, "ANIMATED_ACTOR", 24},
    {kTagAmbientSound, "AMBIENT_SOUND", 6},
    {kTagPositionalSound, "POSITIONAL_SOUND", 32},
    {kTagCameraProbe, "CAMERA_PROBE", 6},
    {kTagPlatformAnimation, "PLATFORM_ANIMATION", 0},
    {kTagPlatformSound, "PLATFORM_SOUND", 6},
    {kTagPathPointSound, "PATH_POINT_SOUND", 6},
    {kTagSpinSound, "SPIN_SOUND", 6},
    {kTagOrbitSound, "ORBIT_SOUND", 6},
    {kTagSpinSound2, "SPIN_SOUND2", 6},
    {kTagOrbitSound2, "ORBIT_SOUND2", 6},
    {kTagCrumbleSound, "CRUMBLE_SOUND", 6},
    {kTagDestructibleSound, "DESTRUCTIBLE_SOUND", 6},
    {kTagEnd, "END", 0},
};

// The kinds behind the kind words. Tags 9-44 and 45-87 never occur as tags: they are the
// condition and action codes inside their records.
constexpr int16_t kConditionCodeBase = 9;
constexpr int16_t kActionCodeBase = 45;
constexpr int kConditionKinds = 36;
constexpr int kActionKinds = 43;
constexpr int kInstructionKinds = 25;
constexpr int kCameoStepKinds = 7;

// A condition's payload after its code, by kind: an index and a value, or the zone it tests.
inline constexpr int8_t kConditionBytes[kConditionKinds] = {
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 0-24
    28,                      // 25: two points and a word
    24, 16, 24, 16, 24, 16,  // 26-31: a box and a sphere by turns
    20,                      // 32: a cylinder
    4, 4, 4,                 // 33-35
};
constexpr int8_t kConditionOtherBytes = 4;  // index, value

// An action's payload after its code, by kind: a vector for a few kinds, then value, target,
// delay and flags; the camera kinds their own words and a delay.
inline constexpr int8_t kActionBytes[kActionKinds] = {
    12, 12, 12, 12, 12, 12, 12, 12, 24, 12,  // 0-9: 8 with a vector
    12, 12, 12, 12, 24, 24, 24, 24, 24, 24,  // 10-19: 14-19 with a vector
    12, 12, 12, 12, 12, 6,  6,  6,  14, 10,  // 20-29: 25-29 camera words
    2,  2,  14, 12, 20, 12, 12, 12, 12, 30,  // 30-39: 30-32 camera, 34 four words, 39 a sound at a point
    6,  12, 12,                              // 40-42: 40 a texture, 41 a fog
};
constexpr int8_t kActionOtherBytes = 12;  // value, target, delay, flags

// An enemy script instruction's operand by kind: a point, two points or a word. After its kind
// word an instruction holds its duration, the operand, then kInstructionTailBytes.
inline constexpr int8_t kOperandBytes[kInstructionKinds] = {
    12, 12, 12, 24, 4, 4, 4,  4,  4,  12,  // 0-9
    12, 12, 4,  12, 4, 4, 4,  4,  4,  4,   // 10-19
    4,  4,  12, 12, 4,                     // 20-24
};
constexpr int kInstructionDurationBytes = 2;
constexpr int kInstructionTailBytes = 4 + 4 + 4 + 4 + 2;  // parameter, condition range, flags, condition kind

// A camera-sequence step's words after its kind, by kind; every kind then ends with
// kCameoStepTimingBytes.
inline constexpr int8_t kCameoStepBytes[kCameoStepKinds] = {10, 14, 18, 6, 6, 2, 4};
constexpr int kCameoStepTimingBytes = 4;  // duration, start

constexpr int kKindWordBytes = 2;

// LevelPayloadBytes answers these when a payload has no size.
constexpr int32_t kPayloadUnlisted = -1;  // a tag the game does not know: only its two bytes are read
constexpr int32_t kPayloadUnsized = -2;   // an instruction kind outside the table

// The record of a tag, or null for an unlisted tag.
const LevelRecordFormat* FindLevelRecordFormat(int16_t tag);
bool LevelTagHasKind(int16_t tag);
// Payload bytes of a record: fixed by its tag, or by kind, the word that starts the payload of
// the records with a kind word (ignored for the rest).
int32_t LevelPayloadBytes(int16_t tag, int16_t kind);
// An instruction's operand width by kind; -1 for a kind outside the table.
int32_t InstructionOperandBytes(int32_t kind);
