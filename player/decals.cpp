// The decal list; the decals' tick and their drawing (render thread, overlay pass) do nothing yet.
#include "player/decals.h"

#include <cstring>

#include "core/snapshot.h"
#include "world/platforms.h"

DecalList gDecalList;  // empty until its init links the head to itself

// A decal riding a freed platform goes with it.
[[maybe_unused]] const bool gDecalPlatformHookInstalled = [] {
    AddPlatformForgetHook([](const Platform* p) {
        Decal* head = &gDecalList.head;
        for (Decal* d = head->next; d && d != head;) {
            Decal* next = d->next;
            if (d->platform == p) {
                d->prev->next = d->next;
                d->next->prev = d->prev;
                d->next = d->prev = nullptr;
                d->platform = nullptr;
                d->floor = nullptr;
                d->alpha = 0;
                gDecalList.count--;
            }
            d = next;
        }
    });
    return true;
}();

void UpdateDecals() {}

void PublishDecals(RenderSnapshot* stage) {
    Decal* head = &gDecalList.head;
    for (Decal* s = head->next; s && s != head; s = s->next) {
        DecalDraw* d = StageDecal(stage);
        if (!d) continue;
        d->texture = s->texture;
        d->platform = s->platform;
        d->floor = s->floor;
        memcpy(d->position, s->position, sizeof d->position);
        memcpy(d->normal, s->normal, sizeof d->normal);
        d->r = s->r;
        d->g = s->g;
        d->b = s->b;
        d->alpha = s->alpha;
        d->flags = s->flags;
        d->size = s->size;
    }
}
