// Damage points: spikes carried by platforms that hurt the hand, burst the ball and kill the
// swallowing creatures that come near them.
#pragma once
#include <cstdint>

struct Platform;
struct Actor;

struct DamagePoint {
    DamagePoint* next;
    DamagePoint* prev;
    Platform* owner;  // its position is the point's centre
};

struct DamagePointList {
    DamagePoint head;  // circular; empty when it points to itself
    uint32_t count;
};

extern DamagePointList gDamagePointList;
// Kills an actor of the swallowing kind; installed by the enemies' floor, null does nothing.
extern void (*gDamageKillHook)(Actor* actor);

void ResetDamagePoints();
// Links the point at the head of the list once; a linked point is not added twice.
void AddDamagePoint(DamagePoint* point);
// A spike on the platform: a new point from the pool, linked.
DamagePoint* NewDamagePoint(Platform* owner);
void UpdateDamagePoints();

