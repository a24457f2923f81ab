#pragma once

void InitTextList();
void ExpireTexts();

void DrawTexts();
