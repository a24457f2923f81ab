#include "enemies/enemies.h"

void NmeUpdateAll() {}
bool NmeAnimationHeld(const Actor*) { return false; }
void FocusBall() {}
