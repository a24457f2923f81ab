// Camera-facing sprites: the list the game animates, its copy in the snapshot, and their
// drawing in the world pass (render thread).
#pragma once
#include <cstdint>

struct TextureRecord;

// An effect texture set: its frame table and frame count.
struct TextureSet {
    TextureRecord** frames;
    uint16_t count;
    uint16_t fixedCount;
    char name[8];
};

// An animation definition as the tables store it and as it sits inside a sprite.
struct SpriteAnim {
    TextureSet* frameSet;
    uint8_t period;
    uint8_t mode;  // 0 none .. 7 frozen
    uint8_t alphaStart, alphaEnd;
    uint16_t sizeStart, sizeEnd;
    uint8_t flags;
    uint8_t spare;
    uint16_t life;  // overwritten by the sprite's total life when copied in
};

// A camera-facing textured square at a world position.
struct Sprite {
    Sprite* next;  // null while unlisted
    Sprite* prev;
    TextureRecord* texture;  // the current frame; null is not drawn
    float position[3];
    uint16_t width, height;
    uint8_t chain;
    uint8_t r, g, b;
    uint8_t alpha;
    uint8_t flags;  // 0x01 on top; 0x10 the animation runs backwards
    int8_t offsetX, offsetY;
    SpriteAnim anim;
    uint16_t totalLife;
    uint16_t lifeLeft;
    uint8_t frame;
    int8_t frameDelay;
};

constexpr uint8_t kSpriteOnTop = 0x01;

struct SpriteList {
    Sprite head;  // circular; empty when it points to itself
    uint32_t count;
};

extern SpriteList gSprites;

void InitSpriteList();
// Links a sprite once: behind after when given, else an on-top sprite at the end and any other
// in front of the first on-top one. A listed sprite is returned unchanged.
Sprite* AddSprite(Sprite* sprite, Sprite* after);
// Unlinks a listed sprite and stops its animation; the record stays its owner's.
void RemoveSprite(Sprite* sprite);
void StartSpriteAnim(Sprite* sprite, const SpriteAnim* anim, uint16_t life);
// One tick of a sprite's animation.
void UpdateSprite(Sprite* sprite);
// Every sprite whose animation mode byte is set steps its animation.
void UpdateAnimatedSprites();

struct SpriteDraw;
struct RenderSnapshot;
struct RenderHandover;
// Game thread: the listed sprites into the stage, and the sizes and alpha drawing gave them.
void PublishSprites(RenderSnapshot* stage);
void ApplySpriteSizes(const RenderHandover* handover);
// Render thread, from the object pass: the sprites among the opaque meshes, then the on-top
// ones after the translucent meshes.
void DrawSprites();
void DrawOnTopSprites();
void DrawSprite(const SpriteDraw* record, bool opaque);
