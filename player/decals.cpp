// The decal list; the decals' tick and their drawing (render thread, overlay pass) do nothing yet.
#include "player/decals.h"

#include <cstring>

#include "core/snapshot.h"

DecalList gDecalList;  // empty until its init links the head to itself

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
