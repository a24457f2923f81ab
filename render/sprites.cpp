#include "render/sprites.h"

SpriteList gSprites;  // empty until its init links the head to itself

void InitSpriteList() {
    gSprites.head.next = gSprites.head.prev = &gSprites.head;
    gSprites.count = 0;
    gSprites.head.flags = 1;
}

void UpdateAnimatedSprites() {}

void DrawSprites() {}
void DrawOnTopSprites() {}
