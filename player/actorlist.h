// The active-actor, collision-object and depth-sorted draw lists.
#pragma once
#include <cstdint>

#include "world/actor.h"

struct ActorList {
    ActorLink head;  // circular; empty when it points to itself
    int32_t count;
};

extern ActorList gActorList;
extern ActorList gCollisionObjectList;
extern ActorList gDrawSortList;

void ResetActorLists();
void ClearDrawList();
// Inserts by squared camera distance, nearest first; equal distances keep insertion order.
void SortActorForDraw(Actor* actor);
inline Actor* FirstActiveActor() {
    return gActorList.head.next == &gActorList.head || !gActorList.head.next
               ? nullptr
               : ActorOfActiveLink(gActorList.head.next);
}
