#pragma once

void LoadPauseScreen();
void ShowScreenPicture(const char* file, const char* caption);

void DrawPauseScreen();
