// The platforms' tick and their lookup; none are kept yet, so none is found.
#include "world/platforms.h"

void UpdatePlatforms() {}
Platform* FindPlatform(int16_t) { return nullptr; }
Actor* PlatformActor(Platform*) { return nullptr; }
