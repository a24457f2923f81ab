#pragma once

void ScrollBackdrops();
void DrawBackdrops();
