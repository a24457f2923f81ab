#include "enemies/projectiles.h"

void UpdateProjectiles() {}
