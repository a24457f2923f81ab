// The level file ("data\Levels\<name>.lev"): 4 bytes, the level's name and its NUL, then
// little-endian records, each a signed 16-bit tag and a payload its tag (or its first field)
// sizes, ended by the end tag. The landscape parser turns the records into the level's world.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "level/levelformat.h"

struct Actor;
struct ColSphere;
struct Platform;

constexpr int kObjectNameBytes = 8;

// Read position in a level-file image; it never passes end.
struct LevelCursor {
    const uint8_t* at;
    const uint8_t* end;
};

// Copies n bytes and advances; when fewer remain, copies what is left, zeroes the rest,
// leaves the cursor at the end and returns false.
bool ReadLandscapeBytes(void* destination, LevelCursor* cursor, uint32_t n);

// Frames the record whose tag was just read, the cursor at its payload (which stays unread):
// peeks its kind word where it has one (into *kind, else 0) and gives its payload bytes, or
// kPayloadUnlisted, kPayloadUnsized, or kPayloadCut when the image ends inside the kind word.
constexpr int32_t kPayloadCut = -3;
int32_t FrameLevelRecord(int16_t tag, const LevelCursor* cursor, int16_t* kind);

// The file name of a level id, or null above 47.
const char* LevelFileName(uint32_t level);

// Reads the level's file whole into a pool block ("LEV_File"); size in *size.
uint8_t* LoadLevelFile(uint8_t level, uint32_t* size);
// Sets up the parse, loads the level's file, parses it and runs the pass after the records.
void ParseLandscape(uint8_t level);
// The record loop and post-pass over an image already in memory (the file or a test's).
void ParseLandscapeImage(const uint8_t* image, uint32_t size, uint8_t level);

// Whether the pool keeps the room play needs after one more of the level's records (or a
// generated group's platform, or scenery's triangles) is built; when it does not, says once a
// parse what is left out. A file that asks for more than the pool holds cannot end the game.
bool LevelPoolHasRoom(const char* what);

// Parser state, reset at every parse.
extern Platform* gCurrentPlatform;
extern Actor* gCurrentScenery;
extern int16_t gLastObjectKind;
extern uint16_t gNextShapedTag;
extern int16_t gRopeCount;
extern int16_t gRestartPointCount;
extern uint32_t gPlacementOption;
extern char gObjectName[kObjectNameBytes + 1];  // always terminated
extern uint32_t gLevelRecordsRead;     // records taken in by the latest parse
extern uint32_t gLevelRecordsSkipped;  // of them, records whose effect is not built yet
extern uint32_t gLevelUnlistedTags;    // tags read alone


// The level's camera-collision spheres, made by its first camera probe of kind 0.
constexpr int kCamColSpheres = 10;
extern ColSphere* gCamColSpheres;
extern int32_t gCamColSphereCount;

// Start positions and the ball placement (the remembered ball is gBallLeftLevel/gBallLeftPos).
extern Vec3 gHandStart;
extern Vec3 gBallStart;
extern int16_t gBallMode;  // 0 in play, 2 a level without a ball
extern uint8_t gBallReturnsToHand;
extern float gGravity;

// The level's fog as the file set it (the live fog is the lights' gFog*), and the copy the camera returns to above water.
struct LevelFog {
    uint8_t r, g, b;
    uint8_t enable;
    int16_t start;
    int16_t divisor;
};
extern LevelFog gFog;
extern LevelFog gLevelFog;
