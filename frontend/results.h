// Around the end of a level: the recorded result, the end-of-level and end-of-world screens,
// the game over, the cave sequence, the error screen and the exit slides.
#pragma once
#include <cstdint>

struct TextItem;

// The end-of-level and end-of-world screens' own state (their tick counter is gEndScreenFrame,
// which a transition's request zeroes, so each visit builds afresh).
struct EndScreen {
    uint16_t oldBest;  // the left level's best time before this visit
    uint8_t completed, allGems, leaving;
    int32_t gemsLeft;       // counted into the score two ticks at a time
    int32_t exitCountdown;  // 0xFFFF not started
    int32_t scoreScale, scoreAlpha;
};
struct GameOver {
    TextItem* top;  // "GAME"
    TextItem* bottom;  // "OVER"
    float topY, bottomY, speed;
    uint8_t leaving;
};

extern uint32_t gLastGemTotal;  // the Gems placed in the level just left
extern EndScreen gEndScreen;
extern GameOver gGameOver;
extern uint32_t gErrorFrames;
extern uint8_t gErrorLeaving;

// Records the result of the level just left; true when every gem of it was collected.
bool RecordLevelResult();
void CaveSequence();
// The level free: the game over's texts went with it.
void ForgetResultTexts();
