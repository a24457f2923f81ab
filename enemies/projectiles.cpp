// The projectile list and the table of kinds; their tick does nothing yet.
#include "enemies/projectiles.h"

#include "core/snapshot.h"

Projectile gProjectileList;  // empty until its init links the head to itself
int32_t gProjectileCount = 0;
ProjectileType gProjectileTypes[kProjectileTypes];

void UpdateProjectiles() {}

void PublishProjectiles(RenderSnapshot* stage) {
    for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next)
        if (p->body.model) StageActor(stage, &p->body);
}
