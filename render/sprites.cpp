// Sprites: the list and its animation on the game thread, its copy into the stage, the sizes
// drawing hands back, and the drawing of the snapshot's sprites (render thread).
#include "render/sprites.h"

#include <cmath>
#include <cstring>

#include "core/config.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/snapshot.h"
#include "render/bitmaps.h"
#include "render/display.h"
#include "render/lights.h"
#include "render/mesh.h"
#include "render/texbank.h"

// Sprites sit on a circular doubly linked list whose nodes belong to the callers; a non-null next
// pointer is what marks a sprite as listed. StartSpriteAnim sets one up, UpdateAnimatedSprites
// steps those with a mode other than 0, and PublishSprites copies the list into the stage. Drawing
// then reads only the render copy, in two passes, plain sprites and those on top. A null texture
// hides a sprite without unlinking it.
SpriteList gSprites;  // empty until its init links the head to itself

// Call this only with no sprites linked: it does not clear their own links, and AddSprite would
// then take them for listed.
void InitSpriteList() {
    gSprites.head.next = gSprites.head.prev = &gSprites.head;
    gSprites.count = 0;
    gSprites.head.flags = 1;
}

namespace {
void LinkBefore(Sprite* s, Sprite* at) {
    s->next = at;
    s->prev = at->prev;
    // The old neighbour is reached through at->prev, so this must come before that link is
    // overwritten.
    at->prev->next = s;
    at->prev = s;
}
}  // namespace

// Plain sprites stay in front of the first on-top one: with A, B and an on-top T listed, a plain C
// gives A, B, C, T and an on-top U gives A, B, T, U. A sprite already listed is returned where it
// stands.
Sprite* AddSprite(Sprite* sprite, Sprite* after) {
    if (!sprite) return nullptr;
    if (sprite->next) return sprite;
    if (!gSprites.head.next) InitSpriteList();
    Sprite* head = &gSprites.head;
    Sprite* at = head;  // link in front of this one
    // A listed neighbour decides the place whatever the flags; an unlisted one is ignored.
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
    // Chain 0 passes to the follower: removing the first of chains 0, 1, 2 leaves 0, 2.
    if (sprite->chain == 0 && following != &gSprites.head) following->chain = 0;
}

namespace {

constexpr uint8_t kSpriteBackwards = 0x10;

TextureRecord* FrameOf(const TextureSet* set, int frame) {
    if (!set || !set->frames || frame < 0 || frame >= set->count) return nullptr;
    return set->frames[frame];
}

// Between the start and end values over the life, or else over the frames. A set of one frame
// has no way from start to end: the start value stays.
int32_t Between(const Sprite* s, int32_t start, int32_t end, int32_t count) {
    // From 100 to 20 with 10 of 40 life left this gives 80 * 10 / 40 + 20 = 40. By frames, frame 1
    // of 5 gives 3 * 80 / 4 + 20 = 80, and the last frame gives the end value.
    if (s->totalLife) return (start - end) * (int32_t)s->lifeLeft / (int32_t)s->totalLife + end;
    if (count <= 1) return start;
    return (count - (int32_t)s->frame - 1) * (start - end) / (count - 1) + end;
}

}  // namespace

void StartSpriteAnim(Sprite* sprite, const SpriteAnim* anim, uint16_t life) {
    if (!sprite || !anim) return;
    // The description is copied, but its frame set is still read through the pointer on later
    // updates and must outlive the animation.
    sprite->anim = *anim;
    sprite->anim.life = life;
    sprite->flags = anim->flags;
    sprite->alpha = anim->alphaStart;
    sprite->frameDelay = 0;
    const int32_t count = anim->frameSet ? anim->frameSet->count : 0;
    // Mode 6 runs backwards: a set of 8 starts at frame 7 with the end size.
    if (anim->mode == 6) {
        sprite->frame = (uint8_t)(count > 0 ? count - 1 : 0);
        sprite->flags |= kSpriteBackwards;
        sprite->width = sprite->height = anim->sizeEnd;
    } else {
        sprite->frame = 0;
        sprite->flags &= (uint8_t)~kSpriteBackwards;
        sprite->width = sprite->height = anim->sizeStart;
    }
    // A life of 0 sets no time limit, since UpdateSprite counts down only when totalLife is set.
    sprite->totalLife = sprite->lifeLeft = life;
    // Mode 4 only picks a random first frame, then goes on as the looping mode 1.
    if (anim->mode == 4) {
        sprite->frame = (uint8_t)(count > 0 ? Random((uint32_t)count) : 0);
        sprite->anim.mode = 1;
    }
    sprite->texture = FrameOf(anim->frameSet, sprite->frame);
}

void UpdateSprite(Sprite* s) {
    if (!s) return;
    if (s->totalLife) {
        // A life of 3 survives two updates and is hidden on the third; mode 0 then keeps
        // UpdateAnimatedSprites from visiting the sprite, which stays listed.
        if (s->lifeLeft) s->lifeLeft--;
        if (s->lifeLeft == 0) {
            s->texture = nullptr;
            s->anim.mode = 0;
            return;
        }
    }
    const uint8_t mode = s->anim.mode;
    // Mode 7 only counts its life; mode 5, further down, also blends alpha and size but holds its
    // frame.
    if (mode == 7) return;
    const TextureSet* set = s->anim.frameSet;
    const int32_t count = set ? set->count : 0;
    // With equal start and end values the alpha is not touched, so one set from elsewhere lasts;
    // the size follows the same rule.
    if (s->anim.alphaStart != s->anim.alphaEnd)
        s->alpha = (uint8_t)Between(s, s->anim.alphaStart, s->anim.alphaEnd, count);
    if (s->anim.sizeStart != s->anim.sizeEnd)
        s->width = s->height = (uint16_t)Between(s, s->anim.sizeStart, s->anim.sizeEnd, count);
    if (mode == 5) return;
    if (s->frame < count) {
        // Mode 6 ends on reaching frame 0, hiding the sprite instead of counting down further.
        if (mode == 6 && s->frame == 0) {
            s->texture = nullptr;
            return;
        }
    } else {
        // Past the last frame mode 1 starts over and mode 2 hides the sprite.
        if (mode == 1) s->frame = 0;
        if (mode == 2) {
            s->texture = nullptr;
            return;
        }
        // No frame to show beyond the set.
        if (s->frame >= count) {
            s->texture = nullptr;
            return;
        }
    }
    // The texture is taken before the frame moves on, so the frame number already points to what
    // comes next.
    s->texture = FrameOf(set, s->frame);
    // A step adds the period and each waiting update takes off 32. A period of 0 steps on every
    // update and 64 on every third; what falls below 0 carries into the next wait, so 16 averages
    // one and a half updates a step.
    if (s->frameDelay <= 0) {
        if (s->flags & kSpriteBackwards)
            s->frame--;
        else
            s->frame++;
        s->frameDelay = (int8_t)(uint8_t)((uint8_t)s->frameDelay + s->anim.period);
        // Mode 3 swings back and forth: a set of 3 shows 0, 1, 2, 2, 1, 0, 1, with the last frame
        // held for two steps.
        if (mode == 3) {
            if (s->frame >= count) {
                s->flags |= kSpriteBackwards;
                s->frame--;
            } else if (s->frame == 0) {
                s->flags &= (uint8_t)~kSpriteBackwards;
            }
        }
    } else {
        s->frameDelay = (int8_t)(s->frameDelay - 32);
    }
}

void UpdateAnimatedSprites() {
    Sprite* head = &gSprites.head;
    if (!head->next) return;
    for (Sprite* s = head->next; s && s != head; s = s->next)
        if (s->anim.mode != 0) UpdateSprite(s);
}

void PublishSprites(RenderSnapshot* stage) {
    Sprite* head = &gSprites.head;
    for (Sprite* s = head->next; s && s != head; s = s->next) {
        SpriteDraw* d = StageSprite(stage);
        // A sprite the stage gives no room for is left out of this snapshot.
        if (!d) continue;
        d->texture = s->texture;
        d->sprite = s;
        memcpy(d->position, s->position, sizeof d->position);
        d->width = s->width;
        d->height = s->height;
        d->r = s->r;
        d->g = s->g;
        d->b = s->b;
        d->alpha = s->alpha;
        d->flags = s->flags;
        d->offsetX = s->offsetX;
        d->offsetY = s->offsetY;
    }
}

// The sprites named in the handover must still exist, as they are written through their pointers.
// A negative onTop keeps the flag, other values replace it, and the place in the list does not
// change.
void ApplySpriteSizes(const RenderHandover* h) {
    for (uint32_t i = 0; i < h->spriteCount; i++) {
        const SpriteWrite& w = h->sprites[i];
        Sprite* s = w.sprite;
        s->width = w.width;
        s->height = w.height;
        s->alpha = w.alpha;
        if (w.onTop >= 0) s->flags = uint8_t((s->flags & ~kSpriteOnTop) | w.onTop);
    }
}

namespace {

int16_t ScreenWord(float v) {
    const float t = std::trunc(v);
    // The clamp comes before the cast because converting an out-of-range float is undefined:
    // 40000.7 gives 32767 and -3.9 gives -3.
    return int16_t(t < -32768.0f ? -32768.0f : t > 32767.0f ? 32767.0f : t);
}

// The software modes copy the sprite's square image, scaled and depth-tested by the blitter.
void DrawSoftwareSprite(const SpriteDraw* r, float x, float y, float w, float h, float rhw) {
    const TextureNode* node = TextureNodeOfHandle(r->texture->palette);
    // The blitters read width x width texels.
    if (!node || !node->texels || node->height < node->width) return;
    // A translucent mesh drawn before must not stipple the sprite.
    gSwRasterFlags &= (uint8_t)~kSwRasterStipple;
    if (r->flags & 0x4) gSwRasterFlags |= kSwRasterKey;
    SwDrawImage(static_cast<const uint8_t*>(node->texels), node->width, ScreenWord(x), ScreenWord(y),
                ScreenWord(w), ScreenWord(h), rhw);
}

}  // namespace

// Only the centre is transformed, so the quad always faces the screen, and the near and far test
// drops or keeps it whole.
void DrawSprite(const SpriteDraw* r, bool opaque) {
    if (!r || !r->texture || r->width == 0 || r->height == 0) return;
    float view[3];
    const Matrix& m = gViewMatrix;
    TransformPoint(&m, r->position[0], r->position[1], r->position[2], &view[0], &view[1], &view[2]);
    const float x = view[0], y = view[1], z = view[2] + gViewDepthBias;
    if (z < gNearZ || z > gFarZ) return;
    // The depth of this tick's field of view, as the meshes have it.
    const float d = gRenderSnapshot.screenDepth;
    const float sx = 320.0f + x * d / z, sy = 240.0f + y * d / z;
    // The minus gives positive sizes for a negative d. With d = -400 and z = 400, a 64-texel
    // texture at width 108 gives hw = 32, a quad 64 pixels wide; at z = 800 it is 32 wide.
    const float hw = -((float)r->texture->width * d / z) * (float)r->width / 216.0f;
    const float hh = -((float)r->texture->height * d / z) * (float)r->height / 216.0f;
    const float rhw = 1.0f / z, sz = gNearZ / z;
    const float span = gFogEndZ - gFogStartZ;
    float f = span > 0.0f ? (z - gFogStartZ) / span : 0.0f;
    if (f < 0.0f) f = 0.0f;
    // The top byte is the fog factor, 255 being clear: with fog from 1000 to 3000, z = 1500 gives
    // f = 0.25 and a byte of 191.
    const uint32_t specular = (uint32_t)(int32_t)((1.0f - f) * 255.0f) << 24;
    const uint32_t alpha = opaque ? 255u : r->alpha;
    const uint32_t colour = alpha << 24 | (uint32_t)r->r << 16 | (uint32_t)r->g << 8 | r->b;
    D3DTLVERTEX v[4];
    if (!ClipScreenQuad(v, sx - hw, sy - hh, 2 * hw, 2 * hh, colour)) return;
    // The sprite is flat to the screen, so all four corners share one depth and fog value.
    for (D3DTLVERTEX& p : v) p.sz = sz, p.rhw = rhw, p.specular = specular;
    // The blitter gets the whole rectangle, not the clipped corners; the clip test above only
    // decides whether it is called.
    if (gRenderMode != 0) {
        DrawSoftwareSprite(r, sx - hw, sy - hh, 2 * hw, 2 * hh, rhw);
        return;
    }
    if (gD3DDevice && D3DBeginScene(gD3DDevice) != DD_OK) return;
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, r->texture->palette);
    if (gRenderSnapshot.scene.fogEnable) {
        SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF000000u | (gRenderSnapshot.scene.fogColour & 0xFFFFFFu));
        SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
        float start = gFogStartZ, end = gFogEndZ;
        uint32_t startBits, endBits;
        // Render states are 32-bit words, so the floats go in as bit patterns, 1.0 as 0x3F800000,
        // and not as converted integers.
        memcpy(&startBits, &start, 4);
        memcpy(&endBits, &end, 4);
        SetRenderState(D3DRENDERSTATE_FOGTABLESTART, startBits);
        SetRenderState(D3DRENDERSTATE_FOGTABLEEND, endBits);
    } else {
        SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    }
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, kQuadIndices2D, 6,
                         D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    if (gD3DDevice) D3DEndScene(gD3DDevice);
}

void DrawSprites() {
    if (!gRenderSnapshot.spriteCount) return;
    for (uint32_t i = 0; i < gRenderSnapshot.spriteCount; i++) {
        const SpriteDraw* r = &gRenderSnapshot.sprites[i];
        if (!(r->flags & kSpriteOnTop)) DrawSprite(r, true);
    }
}

void DrawOnTopSprites() {
    if (!gRenderSnapshot.spriteCount) return;
    // With alpha textures these sprites blend by their own alpha and leave the depth buffer alone;
    // without them they are drawn opaque and write depth like the plain ones.
    if (gAlphaTextures) SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    for (uint32_t i = 0; i < gRenderSnapshot.spriteCount; i++) {
        const SpriteDraw* r = &gRenderSnapshot.sprites[i];
        if (r->flags & kSpriteOnTop) DrawSprite(r, !gAlphaTextures);
    }
    if (gAlphaTextures) SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}
