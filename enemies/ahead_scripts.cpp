// Stand-ins for the shot burst and the shot count the level scripts use, until the projectiles
// hold them: no shot is made, none is in flight.
#include "enemies/projectiles.h"

Projectile* FireProjectiles(Actor*, int16_t, int16_t) { return nullptr; }
int32_t gProjectileCountA = 0;
