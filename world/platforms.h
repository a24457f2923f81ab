#pragma once
#include <cstdint>

struct Actor;
struct Platform;

void UpdatePlatforms();
// The first platform with the level file's tag, or null.
Platform* FindPlatform(int16_t tag);
// The platform's embedded actor (its position and rotation).
Actor* PlatformActor(Platform* platform);
