// The pause menu over a frozen level, and the easing of the music and effects levels toward
// the volume sliders that runs every tick wherever the menu's step is called.
#pragma once
#include <cstdint>

struct Platform;
struct ScreenParticle;

enum PauseItem : uint8_t { PI_CONTINUE = 0, PI_CHECKPOINT = 1, PI_QUIT = 3 };

extern int32_t gPauseStep;  // 0 build; 1-12 opening; up to 100 open; 1000 closing; 1001-1012
extern uint8_t gPauseItems[4];
extern int8_t gPauseItemCount;
extern uint8_t gPauseShowCheckpoint;
extern int8_t gPauseCursor;
extern uint8_t gPauseConfirm;  // 0 no question; 1 YES chosen; 2 NO chosen
extern uint8_t gPauseStickHeld;
extern uint8_t gPauseAlpha;
extern int8_t gPauseTop;
extern ScreenParticle* gPauseYesSign;
extern ScreenParticle* gPauseNoSign;
extern int32_t gCheckpointCount;
extern int32_t gCheckpointIndex;
extern Platform* gCheckpointChoice;
extern int32_t gCheckpointRepeat;

// The music and effects levels one tick toward the sliders, or dying away while paused.
void EaseVolumeLevels();
// The y of an item's line.
int32_t PauseItemLine(int index);
