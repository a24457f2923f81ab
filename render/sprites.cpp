#include "render/sprites.h"

void UpdateAnimatedSprites() {}
