// Hints: the hint texts a level opens, and their button pictures.
#pragma once
#include <cstdint>

void TipsUpdate();
// Rewrites the button pictures of the hint texts for the key bindings.
void TipsFixGlyphs();
