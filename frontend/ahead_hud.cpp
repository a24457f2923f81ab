// Stand-ins for what the HUD, the pause menu and the cheats need of floors not built yet:
// each does the least its owner's design allows.
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "level/restart.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/gems.h"
#include "world/hints.h"
#include "core/progress.h"

uint16_t NmeHitCounter(int32_t) { return 0; }
uint8_t gWalkingRobotBeaten = 0;
void FocusHand() {}
int16_t gLevelTimeLeft = -1;
int16_t gLevelTimeOut = 0;
void ApplyHitEffect(int16_t) {}
void ApplyPowerUp(int32_t, int32_t) {}
void RestartGemAnimations(bool) {}
float BallKindRadius() { return 9.0f; }
void RestoreBallKindFlags() {}
void WearEnemyModel(int8_t) {}
int16_t gBallRegrabTicks = 0;
int16_t gHandTransformTicks = 0;
bool RestartPointArmed(const Platform*) { return false; }
void StartRestartAt(Platform*) {}
void DrawWrappedText(const char*, uint8_t, int32_t, int32_t) {}
void AddScore(int32_t points) { gPlayerStats.score += points; }
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "frontend/menu.h"
#include "level/level.h"

// The least of the second fly-through: its level starts in the scratch slot.
void setflythr2() {
    StopDrawing("setflythr2");
    gTransitionFlags = 0;
    gTotalFrames = gFrameCount = 0;
    gCurrentSlot = kScratchSlot;
    stnewlevel(kLevelFlyThrough2);
}
#include "level/cameos.h"

void TriggerCameo(int32_t) {}
