#include "render/backdrops.h"

void ScrollBackdrops() {}
void DrawBackdrops() {}
