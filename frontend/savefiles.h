#pragma once

void LoadSaveGame();
void LoadHiscores();
void LoadTimes();
void LoadCrcs();
void CheckSaveData();
