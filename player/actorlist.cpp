/*
 * Keeps actor lists as rings through their heads, so linking needs no null checks; the draw list
 * is emptied and then filled one actor at a time.
 */
#include "player/actorlist.h"

ActorList gActorList = {{&gActorList.head, &gActorList.head}, 0};
ActorList gCollisionObjectList = {{&gCollisionObjectList.head, &gCollisionObjectList.head}, 0};
ActorList gDrawSortList = {{&gDrawSortList.head, &gDrawSortList.head}, 0};

namespace {
void Empty(ActorList* list) {
    list->head.next = list->head.prev = &list->head;
    list->count = 0;
}
}  // namespace

void ResetActorLists() {
    Empty(&gActorList);
    Empty(&gCollisionObjectList);
    Empty(&gDrawSortList);
}

void ClearDrawList() { Empty(&gDrawSortList); }

void SortActorForDraw(Actor* actor) {
    ActorLink* head = &gDrawSortList.head;
    ActorLink* at = head->next;
    while (at != head && ActorOfDrawLink(at)->cameraDistSq <= actor->cameraDistSq) at = at->next;
    // The actor must not be in the list already, as its link is overwritten. at->prev is changed
    // last because the lines before it read it.
    ActorLink* link = &actor->drawLink;
    link->next = at;
    link->prev = at->prev;
    at->prev->next = link;
    at->prev = link;
    gDrawSortList.count++;
}
