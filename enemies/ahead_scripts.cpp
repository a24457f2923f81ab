// Stand-in for the shot burst the level scripts fire, until the projectiles hold it: no shot.
#include "enemies/projectiles.h"

Projectile* FireProjectiles(Actor*, int16_t, int16_t) { return nullptr; }
