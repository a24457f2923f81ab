#include "render/text.h"

void InitTextList() {}
void ExpireTexts() {}

void DrawTexts() {}
TextItem* PrintText(int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint8_t, float, float, int8_t, const char*, bool, bool) {
    return nullptr;
}
