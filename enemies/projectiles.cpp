// The projectile list and the table of kinds; their tick does nothing yet.
#include "enemies/projectiles.h"

Projectile gProjectileList;  // empty until its init links the head to itself
int32_t gProjectileCount = 0;
ProjectileType gProjectileTypes[kProjectileTypes];

void UpdateProjectiles() {}
