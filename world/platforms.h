// Platforms: the moving parts of a level, each an actor on a path, some of them level exits.
#pragma once
#include <cstdint>

#include "core/actor.h"

// A platform's path: its 16-bit counter (-101 not started, 1 or more running, -3 stopped).
struct PlatPath {
    int16_t counter;
};

struct Platform {
    uint32_t flags;
    int16_t tag;
    uint32_t exitCode;  // non-zero: a level exit requesting that transition
    Actor actor;        // position, and radius: the exit's trigger radius
    PlatPath* path;
};

void UpdatePlatforms();
// The first platform with the level file's tag, or null.
Platform* FindPlatform(int16_t tag);
// The platform's embedded actor (its position and rotation).
Actor* PlatformActor(Platform* platform);
struct RenderHandover;
// Game thread: the positions and rotations drawing gave platforms tied to model nodes.
void ApplyPlatformNodes(const RenderHandover* handover);
