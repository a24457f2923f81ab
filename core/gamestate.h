// The state words every floor reads: the game state, the level and world, the tick counters,
// pause, the render mode, demo playback and the cheats; with the names of the states and levels.
#pragma once
#include <atomic>
#include <cstdint>

enum GameState : int8_t {
    GS_MENU = 1,
    GS_LEVEL_SELECT = 2,
    GS_TITLE = 3,  // no screen of its own: counted as out of the game
    GS_PLAY = 4,
    GS_PLAY_SKIPPABLE = 5,  // the intro and outro levels
    GS_END_OF_LEVEL = 7,
    GS_NEXT_LEVEL = 8,
    GS_END_OF_WORLD = 9,
    GS_ENTER_WORLD = 10,
    GS_RESULTS = 11,  // no screen of its own: counted as out of the game
    GS_ERROR = 13,
    GS_LANGUAGE = 14,
    GS_TIME_TRIAL = 15,
};

// The 48 levels, in the order of the level table.
enum LevelId : uint8_t {
    kLevelHub1 = 0, kLevelHub2, kLevelHub3, kLevelHub4, kLevelHub5, kLevelHub6, kLevelHub7, kLevelHub8,
    kLevelCave = 8,
    kLevelAssaultCourse = 9,
    kLevelAtlantis1 = 10, kLevelAtlantis2, kLevelAtlantis3, kLevelAtlantisBoss, kLevelAtlantisBonus,
    kLevelCarnival1 = 15, kLevelCarnival2, kLevelCarnival3, kLevelCarnivalBoss, kLevelCarnivalBonus,
    kLevelPirates1 = 20, kLevelPirates2, kLevelPirates3, kLevelPiratesBoss, kLevelPiratesBonus,
    kLevelPrehist1 = 25, kLevelPrehist2, kLevelPrehist3, kLevelPrehistBoss, kLevelPrehistBonus,
    kLevelFear1 = 30, kLevelFear2, kLevelFear3, kLevelFearBoss, kLevelFearBonus,
    kLevelSpace1 = 35, kLevelSpace2, kLevelSpace3, kLevelSpaceBoss1,
    kLevelSpaceBetween = 39,  // the ride between the two space bosses
    kLevelSpaceBoss2 = 40,
    kLevelSpaceBonus = 41,
    kLevelWayroom = 42,  // the room between the hub and a world
    kLevelPresent = 43,
    kLevelFlyThrough = 44, kLevelFlyThrough2 = 45,
    kLevelIntro = 46, kLevelOutro = 47,
};
constexpr int kLevelCount = 48;
constexpr int kWorldCount = 7;
constexpr uint8_t kWorldIntroOutro = 7;  // the world of the intro and outro levels

// gTransitionFlags bits.
constexpr uint8_t kTransitionPending = 1;
constexpr uint8_t kTransitionCompleted = 2;

extern int8_t gGameState;
extern std::atomic<uint8_t> gTransitionFlags;  // kTransitionPending, kTransitionCompleted
extern uint8_t gLevel;
extern uint8_t gWorld;
extern int8_t gFieldsPerFrame;  // 60 Hz fields a tick: 2 in menus, 3 in levels
extern uint32_t gFrameCount;    // ticks since the level or screen started
extern uint32_t gTotalFrames;
extern float gGravity;  // the fall added per tick, set by the level
extern uint8_t gPaused;
extern std::atomic<uint8_t> gPauseMenuOpen;
extern uint32_t gRenderMode;  // 0 the 3D device; 1..3 the software modes (low byte counts)
extern int32_t gDemoMode;     // 0 off, 2 playing back
extern uint32_t gCheatMask;
extern char gErrorText[128];  // the error screen's message
extern uint8_t gTipOpen;       // a hint text is open
extern uint8_t gCameoRunning;  // a camera sequence runs
extern float gGravity;         // the fall gained per tick, 1.2 unless the level sets it

// The screen fade (0 clear, 255 and above covered, 300 where a fade-out aims) and the second
// fade (0..600). The game thread starts fades and the render thread steps them; each word is
// written whole, without a lock.
extern std::atomic<int16_t> gFadeLevel;
extern std::atomic<int16_t> gFadeTarget;
extern std::atomic<int16_t> gFade2Level;
extern std::atomic<int16_t> gFade2Target;

// False in the menu, level-select, title, end-of-level, results and error states.
bool IsInGame();
