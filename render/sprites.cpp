#include "render/sprites.h"

SpriteList gSprites;  // empty until its init links the head to itself

void InitSpriteList() {
    gSprites.head.next = gSprites.head.prev = &gSprites.head;
    gSprites.count = 0;
    gSprites.head.flags = 1;
}

namespace {
void LinkBefore(Sprite* s, Sprite* at) {
    s->next = at;
    s->prev = at->prev;
    at->prev->next = s;
    at->prev = s;
}
}  // namespace

Sprite* AddSprite(Sprite* sprite, Sprite* after) {
    if (!sprite) return nullptr;
    if (sprite->next) return sprite;
    if (!gSprites.head.next) InitSpriteList();
    Sprite* head = &gSprites.head;
    Sprite* at = head;  // link in front of this one
    if (after && after->next) {
        at = after->next;
    } else if (!(sprite->flags & kSpriteOnTop)) {
        for (Sprite* s = head->next; s != head; s = s->next)
            if (s->flags & kSpriteOnTop) {
                at = s;
                break;
            }
    }
    LinkBefore(sprite, at);
    gSprites.count++;
    return sprite;
}

void RemoveSprite(Sprite* sprite) {
    if (!sprite || !sprite->next) return;
    sprite->anim.mode = 0;
    Sprite* following = sprite->next;
    sprite->prev->next = following;
    following->prev = sprite->prev;
    sprite->next = sprite->prev = nullptr;
    if (gSprites.count) gSprites.count--;
    if (sprite->chain == 0 && following != &gSprites.head) following->chain = 0;
}

void UpdateAnimatedSprites() {}

void DrawSprites() {}
void DrawOnTopSprites() {}
