// The text queue: lines printed by the game thread, each for one tick or until freed, and
// drawn by the render thread from the snapshot's copies. Texts are Windows-1252 bytes.
#pragma once
#include <cstdint>

#include "core/snapshot.h"  // kTextChars, and the queue's copy in the stage

struct Font;

// A queued line of text, printed by the game thread and drawn from the snapshot.
struct TextItem {
    TextItem* next;  // null once unlinked
    TextItem* prev;
    char text[kTextChars];  // upper-cased
    int32_t x, y;           // top-left in 320 x 240 units
    float scaleX, scaleY;
    uint8_t r, g, b, a;  // alpha 0 is invisible
    int32_t life;        // 1 this tick only; 2 hidden and freed at the next expiry; else until freed
    const Font* font;
};

struct TextList {
    TextItem head;
    uint32_t count;
    uint8_t busy;  // an item is being linked: the expiry waits
};

extern TextList gTextList;
extern TextItem* gLastText;

void InitTextList();
TextItem* PrintText(int16_t x, int16_t y, int8_t r, int8_t g, int8_t b, int8_t a, float scaleX, float scaleY,
                    int8_t life, const char* text, bool centre, bool small);
// Links an item directly after the list's first item, so the first stays first.
void LinkText(TextItem* item, bool centre);
void FreeText(TextItem* item);
void ClearTexts();
// Copies at most destSize - 1 bytes, upper-cased by the Windows-1252 rules.
void UpperCaseCopy(char* dest, const char* src, int destSize);
uint8_t UpperCase1252(uint8_t c);
// Start of every tick: texts of one tick are freed after the snapshot that carried them.
void ExpireTexts();

// Game thread: the queue, in its order, into the stage.
void PublishTexts(RenderSnapshot* stage);
// Render thread: the snapshot's texts.
void DrawTexts();
