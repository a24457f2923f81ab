#include "world/platforms.h"

void UpdatePlatforms() {}
Platform* FindPlatform(int16_t) { return nullptr; }
Actor* PlatformActor(Platform*) { return nullptr; }
