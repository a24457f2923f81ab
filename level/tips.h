// Hint figures: small floating figures whose hint texts open on a press of B nearby, pause the
// world and show page by page, with the bound keys and buttons printed over their pictures.
#pragma once
#include <cstdint>

#include "render/sprites.h"

struct CollisionTriangle;

constexpr int kHints = 33;
constexpr int kTipLineChars = 22;
constexpr float kTipReach = 20.0f;
constexpr int16_t kTipClosing = 1000;  // open ticks of the close; the pane is gone at 1012

enum TipLineKind : uint32_t { kTipLineMore = 0, kTipPageEnd = 1, kTipHintEnd = 2 };

struct TipLine {
    char text[kTipLineChars + 2];  // the button codes are rewritten in place for the bindings
    uint32_t kind;
};

struct Tip {
    Tip* next;
    Tip* prev;
    float position[3];
    uint8_t open;  // 0 closed, 1 open, 2 just closed
    uint8_t seen;
    int16_t openTicks;
    int16_t number;  // the hint of the language's table, 0 .. 32
    float floorDrop;
    CollisionTriangle* floor;
    uint8_t shadowAlpha;
    Sprite sprite;
    uint16_t ticks;  // a random phase at creation, then +1 every update
};

struct TipList {
    Tip head;
    uint32_t count;
};

extern TipList gTipList;
extern TipLine* gTipTexts;  // the table of the current language
extern TipLine* const gTipTables[7];
extern const int32_t gTipTableLines[7];
extern const char* const gTipCaptions[7];

// The front end clears its cheat entry when a hint opens.
extern void (*gTipClearsCheatEntry)();

void TipsReset();
void TipAdd(Tip* tip);
void TipsUpdate();
void TipShow(Tip* tip);
// The button codes of every hint turned to the key-name or button-number form the bindings want.
void TipsFixGlyphs();
// The labels of a line's button codes, for the line printed centred at (centreX, y).
void DrawWrappedText(const char* text, uint8_t alpha, int32_t centreX, int32_t y);
// The first line of a hint, or -1 past the table's hints.
int32_t TipFirstLine(const TipLine* table, int32_t lines, int32_t number);

// The level record: place and hint number.
void ReadTipRecord(const uint8_t* payload);
// After the records: every figure's floor for its shadow.
void FinishTips();
// As the level goes: figures, portrait and pane off the screen (the records go with the pool).
void FreeTips();
