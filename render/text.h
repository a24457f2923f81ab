#pragma once

#include <cstdint>

struct TextItem;

void InitTextList();
// Queues one line of text (320 x 240 units); life 1 shows it for one tick, 0 keeps it.
TextItem* PrintText(int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float scaleX, float scaleY,
                    int8_t life, const char* text, bool centre, bool small);
void ExpireTexts();

void DrawTexts();
