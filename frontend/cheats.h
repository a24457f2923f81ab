// Cheats: the 26 codes entered in the pause menu as eight C-button directions, their table,
// entry, matching, immediate effects, per-level refusals and the sliding message.
#pragma once
#include <cstdint>

struct TextItem;

constexpr int kCheats = 26;
constexpr int kCheatCodeLength = 8;

struct Cheat {
    char name[32];                  // also the message
    uint8_t code[kCheatCodeLength];  // 0 C-down, 1 C-up, 2 C-left, 3 C-right
    uint32_t oneShot;               // 1 one-shot, 0 toggle
};

extern const Cheat gCheatTable[kCheats];
extern uint8_t gCheatEntry[kCheatCodeLength];  // 0xFF an empty place
extern int8_t gCheatEntryCount;
extern TextItem* gCheatText;  // the message on screen, or null
extern int32_t gCheatTextRest;
extern int8_t gEnemyBallType;

void ClearCheatEntry();
// One tick of code entry; true when a cheat was matched (and applied).
bool ReadCheatInput();
int8_t ReadCheatDirection();
int8_t MatchCheat();
void ApplyCheat(int32_t index, bool show);
bool CheatAllowed(int32_t index);
// The level start: cheats the new level refuses go off quietly; the message is dropped.
void ApplyLevelCheats();
void CheckLevel16Standing();
// The ball wears the model of an enemy type, sized to its radius (-1: its own model again).
void WearEnemyModel(int8_t type);
// The message, as the game's text for it (the caption the cheat's effect shows).
void CheatMessage(char* out, int size, int32_t index, bool on);
