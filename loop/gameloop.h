// The game's own initialisation, the fixed-rate tick loop, one tick and the world update.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "core/gamestate.h"
#include "world/ambient.h"

struct Actor;

extern uint8_t gFirstTick;
extern uint8_t gQuit;

constexpr uint32_t kPoolBytes = 33554432;  // 32 MiB

// Every step the tick and the world update hand to another module goes through this table,
// so that tests can put recorders in its place. It starts out with the real functions.
#define BRISKO_VOID_CALLS(X)                                                                   \
    X(LoadSaveGame) X(LoadHiscores) X(LoadTimes) X(LoadCrcs) X(CheckSaveData) X(PollJoystick)  \
    X(ExpireTexts) X(UpdateAnimatedSprites) X(StepScreenBitmapFrames) X(levelselect) X(domenu) \
    X(timetrial) X(ReadControls) X(DebugKeys) X(AnimateWaterObjects) X(AgeBolts) X(eolscn)     \
    X(StartNextLevel) X(eowscn) X(StartWorldLevel) X(errorscn) X(sellang) X(UpdateWorld)       \
    X(UpdateDevControls) X(UpdateLevel) X(RunGameOver) X(PublishSnapshot)                      \
    X(UpdateAmbientSounds) X(ScrollCheatText) X(UpdateScreenDebris) X(CyclePalettes)           \
    X(UpdateRestart) X(UpdateGems) X(UpdateWater) X(UpdateDamagePoints) X(UpdatePuzzles)       \
    X(UpdateForceZones) X(UpdatePlatforms) X(EffectsUpdate) X(BuzzersUpdate) X(TipsUpdate)     \
    X(NmeUpdateAll) X(UpdateDecals) X(ClearHandJetFlag) X(UpdateProjectiles)                   \
    X(PlayerCameraControl) X(UpdatePlayerLinks) X(UpdateBallEffects) X(UpdateHand)             \
    X(EndHandTick) X(UpdateCamera) X(UpdateCameraSteer) X(UpdateShadowHeights) X(UpdateLights) \
    X(VentsUpdate) X(CameraShakeUpdate) X(UpdateLevelSpecials) X(UpdateCameos) X(GameFrame) \
    X(ApplyRenderHandover)

struct LoopCalls {
#define BRISKO_DECLARE_CALL(name) void (*name)();
    BRISKO_VOID_CALLS(BRISKO_DECLARE_CALL)
#undef BRISKO_DECLARE_CALL
    uint8_t (*InitJoystick)();
    int8_t (*InitPads)();
    bool (*AnyButtonHeld)(int8_t pad);
    void (*RequestState)(int code, int freeze, int completed);
    void (*StartDrawing)(const char* label);
    void (*StepAnim)(Actor* actor);
    bool (*NmeAnimationHeld)(const Actor* actor);
    bool (*ActorInDrawRange)(const Actor* actor);
    void (*SortActorForDraw)(Actor* actor);
    bool (*CheatTextExists)();
    void (*AnimateBlurTexture)(int which);
    bool (*IsInGame)();
    void (*SetCameraInLevel)(uint32_t inLevel);
    void (*BeginHandBallMove)(Vec3* kept);
    void (*EndHandBallMove)(const Vec3* kept);
    void (*UpdateActor)(Actor* actor);
    bool (*AnyCameos)();
};

extern LoopCalls gLoopCalls;
extern const LoopCalls kRealLoopCalls;

void InitGame();
[[noreturn]] void GameMain();
// Runs ticks until gQuit, pacing each to 60 / gFieldsPerFrame a second.
void TickLoop();
// Sleeps what is left of the tick's period; returns the milliseconds slept, or -1 when the
// remainder was above a second and nothing was slept.
int64_t PaceTick(uint64_t tickStart, uint64_t tickEnd);
void GameFrame();
void UpdateWorld();
// The message pump of one tick; returns false when WM_QUIT was taken.
bool PumpMessages();
