// Hints: the hint texts a level opens, and their button pictures.
#pragma once
#include <cstdint>

void TipsUpdate();
// Rewrites the button pictures of the hint texts for the key bindings.
void TipsFixGlyphs();

// Declared ahead of its owner.
// Prints the current binding of a button picture beside it.
void DrawWrappedText(const char* text, uint8_t alpha, int32_t x, int32_t y);
