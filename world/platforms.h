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

// A fan (positive strength, blowable actors) or magnet (negative, magnetic actors) on a platform.
struct PlatFan {
    Vec3 axis;     // turns with the platform's spin
    int16_t mode;  // 1 on
    float strength;
    float cone;    // cosine of the half angle
    float blend;   // how far the push turns from the axis toward the actor
    float apexOffset;
};

void UpdatePlatforms();
// The first platform with the level file's tag, or null.
Platform* FindPlatform(int16_t tag);
// The platform after this one in the platform list (the first for null), null past the last.
Platform* NextPlatform(Platform* after);
// Brings the platform's world collision triangles up to this tick's position when stale.
void RefreshPlatformPolys(Platform* platform);
// The platform's fan or magnet, or null.
PlatFan* PlatformFan(Platform* platform);
// How far the platform's spin turned its angles this tick (pitch, yaw, roll); zero without a spin.
Vec3 PlatformSpinChange(Platform* platform);
// The platform's embedded actor (its position and rotation).
Actor* PlatformActor(Platform* platform);
struct RenderHandover;
// Game thread: the positions and rotations drawing gave platforms tied to model nodes.
void ApplyPlatformNodes(const RenderHandover* handover);
