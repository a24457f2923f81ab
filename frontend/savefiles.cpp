#include "frontend/savefiles.h"

void LoadSaveGame() {}
void LoadHiscores() {}
void LoadTimes() {}
void LoadCrcs() {}
void CheckSaveData() {}
