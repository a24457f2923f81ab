#include "render/pictures.h"

void LoadPauseScreen() {}
void ShowScreenPicture(const char*, const char*) {}

void DrawPauseScreen() {}
