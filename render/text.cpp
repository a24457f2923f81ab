#include "render/text.h"

void InitTextList() {}
void ExpireTexts() {}

void DrawTexts() {}
