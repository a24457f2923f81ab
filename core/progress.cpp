// The save slots and the player's stats, as the game holds them between the save files.
#include "core/progress.h"

#include "core/log.h"

const SaveSlot kEmptySlot = {{(char)kEmptySlotMark, 0, 0}, 0, 0, 0, 0, 0, kNormal, 0, 0, 0, 0, 0};
SaveSlot gSaveSlots[kSaveSlots];
int16_t gCurrentSlot = 0;
PlayerStats gPlayerStats;
uint32_t gGemTotal = 0;
int32_t gBallLeftLevel = -1;
Vec3 gBallLeftPos;
int32_t gBallAway = 0;

SaveSlot* CurrentSlot() {
    if (gCurrentSlot >= 0 && gCurrentSlot < kSaveSlots) return &gSaveSlots[gCurrentSlot];
    DebugPrintf("Save slot %d out of range: scratch slot used\n", gCurrentSlot);
    gCurrentSlot = kScratchSlot;
    return &gSaveSlots[kScratchSlot];
}
