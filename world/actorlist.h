// The active-actor, collision-object and depth-sorted draw lists, and the screen sprites an
// actor's model carries.
#pragma once
#include <cstdint>

#include "core/actor.h"

struct ModelNode;

struct ActorList {
    ActorLink head;  // circular; empty when it points to itself
    int32_t count;
};

extern ActorList gActorList;
extern ActorList gCollisionObjectList;
extern ActorList gDrawSortList;

constexpr uint32_t kActorNoCollisionList = 0x4;
constexpr uint32_t kFreeAllComponents = 0xFFFFFFFFu;

// Empties the three lists and the snapshot's actor counts.
void ResetActorLists();
struct RenderSnapshot;
// Game thread: the depth-sorted draw list into the stage's actors, and whether the first
// active actor's animation still runs.
void PublishDrawList(RenderSnapshot* stage);
void ClearDrawList();
// Inserts by squared camera distance, nearest first; equal distances keep insertion order.
void SortActorForDraw(Actor* actor);
// Links the actor once: opaque models at the front of the active list, transparent ones at its
// end, and into the collision-object list unless flag 0x4 is set; makes its model's sprites.
Actor* AddActor(Actor* actor);
// Takes the actor off the active and collision-object lists and unlinks its model's sprites.
void RemoveActor(Actor* actor);
// The bounding radius: the farthest reach of the actor's collision spheres.
void ComputeActorRadius(Actor* actor);
void CreateModelSprites(ModelNode* node);
void FreeModelSprites(ModelNode* node, uint8_t free);
void FreeModelSpriteRecords(ModelNode* node);
// Frees the components whose flag values are in the mask.
void FreeActorComponents(Actor* actor, uint32_t mask);
// Removes the actor and frees it with its components and its model's sprites.
void DeleteActor(Actor* actor);
inline Actor* FirstActiveActor() {
    return gActorList.head.next == &gActorList.head || !gActorList.head.next
               ? nullptr
               : ActorOfActiveLink(gActorList.head.next);
}
