#pragma once

void InitTextList();
void ExpireTexts();
