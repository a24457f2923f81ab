// Force zones: wind boxes that blow blowable actors along a direction with a soft edge and show
// drifting particles, and the fan and magnet cones that platforms carry.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "world/platforms.h"

struct ForceZone {
    Vec3 boxMin;
    Vec3 boxSize;
    Vec3 direction;  // unit once added
    int32_t kind;    // 1 blows; anything else is off
    float strength;  // push x 10 / mass a tick, and the particles' count and speed
    float falloff;   // distance outside the box over which the push fades out
    uint32_t id;
    ForceZone* next;
    ForceZone* prev;
};

struct ForceZoneList {
    ForceZone anchor;
    int32_t count;
};
extern ForceZoneList gForceZoneList;

constexpr int32_t kForceZoneBlows = 1;


void ResetForceZones();
void AddForceZone(ForceZone* zone);
// The first zone after after (the anchor starts) with that id, or null.
ForceZone* FindForceZone(ForceZone* after, uint32_t id);
void UpdateForceZones();
// The push of one fan or magnet on the actors in its cone; the turn follows the platform's spin.
void UpdateFanForce(Plat_Fan* fan, const Vec3* apex, const Vec3* spinChange);
void UpdatePlatformForceZone(Platform* platform);
