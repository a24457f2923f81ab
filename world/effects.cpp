// The effect pool: frame sets found by name at level start, spawning by kind, the per-tick
// update and the emitters that make rings and bursts.
#include "world/effects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/snapshot.h"
#include "core/view.h"
#include "render/texbank.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/worldfx.h"

// A slot is free while inUse is 0. Slot i is paired with gEffectBeh[i], so neither array can be
// reordered alone.
Effect gEffectPool[kEffectPoolSize];
ActBeh gEffectBeh[kEffectPoolSize];
// While this is null EffectsUpdate moves nothing; effects still age and end.
void (*gEffectMoveHook)(Actor* actor) = nullptr;
// Points at the holder's own pointer, so that EffectEnd can clear it when the held effect goes and
// leave nothing dangling.
Effect** gHandEffect = nullptr;

// The order must match the kSet constants below. Frames are filled in by EffectsLoadTextures; a
// set marked as fixed keeps the count given here, which is why fardus stands twice, once counted
// and once held to 4 frames.
TextureSet gEffectTextureSets[kEffectTextureSets] = {
    {nullptr, 0, 0, "smoke"},  {nullptr, 0, 0, "smk"},    {nullptr, 0, 0, "plat"},   {nullptr, 0, 0, "ai_spl"},
    {nullptr, 0, 0, "bstar"},  {nullptr, 0, 0, "glow"},   {nullptr, 0, 0, "newisp"}, {nullptr, 0, 0, "photon"},
    {nullptr, 0, 0, "sfair"},  {nullptr, 0, 0, "fardus"}, {nullptr, 0, 0, "score"},  {nullptr, 4, 1, "fardus"},
    {nullptr, 0, 0, "acard00"}, {nullptr, 0, 0, "ballg2"}, {nullptr, 0, 0, "popa"},  {nullptr, 0, 0, "popb"},
    {nullptr, 0, 0, "egg"},    {nullptr, 0, 0, "tear"},   {nullptr, 0, 0, "p"},      {nullptr, 0, 0, "marble"},
    {nullptr, 0, 0, "firea"},  {nullptr, 0, 0, "fireb"},  {nullptr, 0, 0, "splat"},  {nullptr, 0, 0, "heart"},
    {nullptr, 0, 0, "star"},   {nullptr, 0, 0, "balls"},  {nullptr, 0, 0, "bubble"}, {nullptr, 0, 0, "glob"},
    {nullptr, 0, 0, "eolgb"},  {nullptr, 0, 0, "eolcl"},  {nullptr, 0, 0, "trop00"}, {nullptr, 0, 0, "puff"},
    {nullptr, 0, 0, "cross"},  {nullptr, 0, 0, "horn00"}, {nullptr, 0, 0, "note00"}, {nullptr, 0, 0, "ohno"},
    {nullptr, 0, 0, "rgem"},   {nullptr, 0, 0, "traj"},
};

namespace {
constexpr int kSetSmoke = 0, kSetSmk = 1, kSetPlat = 2, kSetSplash = 3, kSetBstar = 4, kSetGlow = 5,
              kSetNewisp = 6, kSetPhoton = 7, kSetSfair = 8, kSetFardus = 9, kSetScore = 10, kSetFardus4 = 11,
              kSetPopa = 14, kSetPopb = 15, kSetP = 18, kSetSplat = 22, kSetHeart = 23, kSetStar = 24,
              kSetBubble = 26, kSetPuff = 31, kSetTraj = 37;

// Stores the address of the set and not of its frames, so the constant kind table stays valid
// although the frames are found later, at each level start.
constexpr SpriteAnim Anim(int set, uint8_t period, uint8_t mode, uint8_t a0, uint8_t a1, uint16_t s0, uint16_t s1,
                          uint8_t flags = 1) {
    return SpriteAnim{&gEffectTextureSets[set], period, mode, a0, a1, s0, s1, flags, 0, 0};
}
}  // namespace

// The row number is the kind, so the rows must agree with the kEffect constants. Set -1, as in row
// 4, means a kind without sprite frames. Rows 8 and 13 go on as kind 5 when they end; the others
// name 24, which is past the last row.
const EffectKind gEffectKinds[kEffectKinds] = {
    {0, 20, 0, 5.0f, 0.7f, 24, kSetSmoke, Anim(kSetSmoke, 0, 5, 160, 16, 32, 64)},
    {0, 0, 0, 5.0f, 0.9f, 24, kSetSmk, Anim(kSetSmk, 32, 2, 160, 32, 96, 96)},
    {1, 20, 0, 5.0f, 0.8f, 24, kSetPlat, Anim(kSetPlat, 0, 1, 128, 128, 32, 32, 0)},
    {1, 20, 0, 5.0f, 0.8f, 24, kSetSplash, Anim(kSetSplash, 0, 5, 248, 32, 54, 32)},
    {1, 13, 6, 5.0f, 0.87f, 24, -1, {}},
    {0x800000, 0, 0, 5.0f, 0.7f, 24, kSetBstar, Anim(kSetBstar, 0, 2, 255, 50, 96, 96)},
    {0, 30, 8, 5.0f, 0.7f, 24, kSetGlow, Anim(kSetGlow, 16, 1, 255, 50, 96, 96)},
    {0, 18, 8, 5.0f, 1.0f, 24, kSetNewisp, Anim(kSetNewisp, 16, 2, 255, 255, 64, 64)},
    {0x40000091, 30, 10, 7.0f, 0.8f, 5, kSetPhoton, Anim(kSetPhoton, 0, 4, 255, 128, 80, 32)},
    {0, 12, 0, 5.0f, 0.8f, 24, kSetSfair, Anim(kSetSfair, 0, 3, 255, 30, 128, 128)},
    {0, 0, 0, 5.0f, 0.8f, 24, kSetFardus, Anim(kSetFardus, 32, 2, 200, 100, 112, 112)},
    {0, 0, 0, 5.0f, 0.8f, 24, kSetFardus4, Anim(kSetFardus4, 0, 2, 255, 255, 96, 96)},
    {0x800000, 6, 0, 5.0f, 1.0f, 24, kSetSfair, Anim(kSetSfair, 0, 5, 255, 100, 128, 64)},
    {0x40000010, 60, 0, 5.0f, 1.0f, 5, kSetTraj, Anim(kSetTraj, 0, 7, 128, 128, 32, 32)},
    {0, 3, 0, 0.0f, 1.0f, 24, kSetPopa, Anim(kSetPopa, 0, 5, 255, 255, 64, 100, 0)},
    {0, 4, 0, 0.0f, 1.0f, 24, kSetPopb, Anim(kSetPopb, 0, 5, 255, 0, 2, 200)},
    {0x1000000, 20, 0, 0.0f, 1.0f, 24, kSetP, Anim(kSetP, 0, 4, 255, 255, 64, 64)},
    {0x800000, 0, 0, 0.0f, 0.0f, 24, kSetSplat, Anim(kSetSplat, 16, 2, 255, 255, 64, 64, 0)},
    {0, 14, 10, 0.0f, 0.8f, 24, kSetHeart, Anim(kSetHeart, 16, 5, 255, 0, 64, 128)},
    {0x800000, 8, 0, 0.0f, 0.0f, 24, kSetStar, Anim(kSetStar, 0, 5, 255, 0, 64, 16)},
    {0, 1000, 5, 0.0f, 1.0f, 24, kSetBubble, Anim(kSetBubble, 0, 0, 155, 155, 32, 32)},
    {0, 10, 5, 0.0f, 0.7f, 24, kSetPuff, Anim(kSetPuff, 0, 5, 255, 0, 48, 0)},
    {0, 12, 0, 5.0f, 0.8f, 24, kSetTraj, Anim(kSetTraj, 0, 5, 255, 0, 32, 32)},
    {0, 40, 0, 5.0f, 1.0f, 24, kSetScore, Anim(kSetScore, 0, 5, 255, 0, 64, 64)},
};

namespace {

// Squared, to be compared with VecDistSq.
constexpr float kFarSq = 1500.0f * 1500.0f;
// A kind with either of these flags gets a collision component in EffectSpawn.
constexpr uint32_t kCollides = 0x10 | 0x8;
// Row numbers of gEffectKinds for the kinds that the code treats specially.
constexpr int kEffectTrajectory = 13, kEffectBubble = 20, kEffectTrail = 22, kEffectDebris = 4, kEffectSmoke = 0,
              kEffectSplash = 3, kEffectStar = 19;
constexpr int kMaxFrames = 99;  // two digits of frame number

// The count is tested as well as the pointer because an empty set still gets a frames pointer,
// namely the place where the next set's table starts. The kind must be a valid row; EffectSpawn
// folds score digits into one kind before asking.
bool KindHasFrames(int kind) {
    const int set = gEffectKinds[kind].set;
    return set >= 0 && gEffectTextureSets[set].count > 0 && gEffectTextureSets[set].frames;
}

// The camera eye faces the point when the way to it lies within the angle of its heading.
bool EyeFacesPoint(const Vec3* p, float maxAngle) {
    const float dx = p->x - gCameraEye.position.x, dz = p->z - gCameraEye.position.z;
    // With x first and z second, heading 0 points along +z and a quarter turn along +x. Height
    // plays no part.
    const double toPoint = atan2((double)dx, (double)dz);
    return AngleDiffAbs(toPoint, (double)gCameraEye.angles.y) < (double)maxAngle;
}

// Starting values for a slot's behaviour record; EffectSpawn then replaces airDamp with the drag
// of the kind.
void SetupBeh(ActBeh* b) {
    memset(b, 0, sizeof *b);
    b->mass = 0.0f;
    b->speedCap = 10.0f;
    b->restSpeed = 0.2f;
    b->grip = 0.1f;
    b->airDamp = 0.7f;
    b->spinDamp = 1.0f;
    b->bounce = 0.9f;
}

void ResetEffect(int i) {
    Effect& e = gEffectPool[i];
    // This wipes the component pointers without freeing what they point to, so EffectsFree has to
    // come before a new EffectsLoadTextures.
    memset(&e, 0, sizeof e);
    SetupBeh(&gEffectBeh[i]);
    e.actor.beh = &gEffectBeh[i];
    e.actor.type = 3;
    e.actor.flags = 5;
    e.actor.groundDrag = 0.7f;
    e.actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    e.actor.scale = {1.0f, 1.0f, 1.0f};
}

// The start and end sizes of the animation are scaled along with the present size, so that both
// agree on the new scale. At k = 2 a sprite animated from 32 to 64 runs from 64 to 128. Fractions
// are cut off.
void ScaleSprite(Sprite* s, float k) {
    s->width = (uint16_t)(int32_t)((float)s->width * k);
    s->height = (uint16_t)(int32_t)((float)s->height * k);
    s->anim.sizeStart = (uint16_t)(int32_t)((float)s->anim.sizeStart * k);
    s->anim.sizeEnd = (uint16_t)(int32_t)((float)s->anim.sizeEnd * k);
}

// Turns a vector about the vertical axis, which leaves y as it is; the emitters use it to fan out
// their directions.
Vec3 Turned(float x, float y, float z, float a) {
    const Vec3 v = {x, y, z};
    Vec3 out;
    VecRotateY(&out, &v, a);
    return out;
}

}  // namespace

// Works in two passes, because the frame table is one block whose size is known only after every
// set has been counted. It also resets the whole pool, so no effect may be live when it is called.
void EffectsLoadTextures() {
    strcpy(gEffectTextureSets[kSetSplash].name, gRenderMode != 0 ? "aispl" : "ai_spl");
    char name[32];
    uint32_t total = 0;
    for (TextureSet& set : gEffectTextureSets) {
        set.frames = nullptr;
        if (!set.fixedCount) {
            set.count = 0;
            // Counting stops at the first missing number: with smoke01 and smoke03 but no smoke02
            // the set has one frame. The miss is the normal end of a set, so it is looked up
            // without a warning; the second pass asks for one.
            for (int f = 1; f <= kMaxFrames; f++) {
                snprintf(name, sizeof name, "%s%02d.bmp", set.name, f);
                TextureRecord* t = nullptr;
                FindTexture(&t, NameHash(name), 0);
                if (!t) break;
                set.count = (uint16_t)f;
            }
        }
        total += set.count;
    }
    // One block for every set's frames, each set's table following the last.
    TextureRecord** table =
        total ? static_cast<TextureRecord**>(Jalloc((int32_t)(total * sizeof(TextureRecord*)), 1, "SFL_Tex")) : nullptr;
    for (TextureSet& set : gEffectTextureSets) {
        if (!table) {
            if (total) set.count = 0;
            continue;
        }
        set.frames = table;
        for (int f = 0; f < set.count; f++) {
            snprintf(name, sizeof name, "%s%02d.bmp", set.name, f + 1);
            FindTexture(&table[f], NameHash(name), 1);
        }
        // If the first two sets have 3 and 5 frames, the second starts at entry 3 and the third at
        // entry 8.
        table += set.count;
    }
    for (int i = 0; i < kEffectPoolSize; i++) ResetEffect(i);
}

void EffectsFree() {
    // Only the pointers are dropped; the block they point into is not released here.
    for (TextureSet& set : gEffectTextureSets) set.frames = nullptr;
    for (Effect& e : gEffectPool) {
        // Every slot is cleared, in use or not. The behaviour record is left out of the mask
        // because it lives in gEffectBeh and was not allocated.
        FreeActorComponents(&e.actor, kCompCol | kCompAnim | kCompShad | kCompStats);
        e.inUse = 0;
    }
}

// Returns null when the effect is refused or the pool is full, so callers must check before
// touching the result. With reuse the search for a free slot is skipped and that slot is filled
// again, which is how EffectEnd turns one kind into the next.
Effect* EffectSpawn(int32_t kind, const Vec3* position, const Vec3* velocity, Sprite* after, Effect* reuse) {
    if (!position) return nullptr;
    if (kind < 0 || kind >= kEffectScoreKind + 10) {
        DebugPrintf("EffectSpawn: no effect of kind %d\n", kind);
        return nullptr;
    }
    // On this one level the distance and heading tests are skipped, so effects appear wherever
    // they are asked for.
    if (gLevel != kLevelSpaceBoss2) {
        if (VecDistSq(position, &gCameraEye.position) >= kFarSq) return nullptr;
        if (!EyeFacesPoint(position, kPi)) return nullptr;
    }
    Effect* e = reuse;
    if (!e) {
        for (Effect& f : gEffectPool)
            if (!f.inUse) {
                e = &f;
                break;
            }
        if (!e) return nullptr;
    }
    int digit = 0;
    Actor* a = &e->actor;
    a->velocity = velocity ? *velocity : Vec3{0.0f, 0.0f, 0.0f};
    // Kinds from kEffectScoreKind upward carry a digit: kEffectScoreKind + 7 becomes the score
    // kind with digit 7. Its upward speed is fixed at 1, whatever the caller passed.
    if (kind >= kEffectScoreKind) {
        digit = kind - kEffectScoreKind;
        kind = kEffectScoreKind;
        a->velocity.y = 1.0f;
    }
    const EffectKind& k = gEffectKinds[kind];
    a->model = nullptr;
    a->scale = {1.0f, 1.0f, 1.0f};
    a->angles = {0.0f, 0.0f, 0.0f};
    a->radius = k.radius;
    a->flags = k.flags;
    // Slot i takes its own record from the parallel array; an effect outside the pool is left
    // without one, hence the null test below.
    if (!a->beh) {
        const int i = (int)(e - gEffectPool);
        if (i >= 0 && i < kEffectPoolSize) SetupBeh(a->beh = &gEffectBeh[i]);
    }
    if (a->beh) a->beh->airDamp = k.drag;
    a->groundDrag = k.drag;
    // The previous position is set too, so that no movement is left over from the slot's last
    // user.
    a->position = a->prevPosition = *position;
    e->inUse = 1;
    e->kind = (uint8_t)kind;
    e->scoreDigit = (uint8_t)digit;
    a->lifeState = 1;
    e->life = (uint16_t)((int32_t)Random((uint32_t)k.extraLife) + k.life);
    a->countdown = (int16_t)e->life;
    Sprite* s = &e->sprite;
    if (KindHasFrames(kind)) {
        const TextureSet* set = &gEffectTextureSets[k.set];
        StartSpriteAnim(s, &k.anim, e->life);
        // The score kind shows the frame of its digit. A digit without a frame gets no texture,
        // and EffectsUpdate ends a framed kind that has none.
        if (kind == kEffectScoreKind) s->texture = digit < set->count ? set->frames[digit] : nullptr;
        s->r = s->g = s->b = 255;
        const TextureRecord* t = s->texture ? s->texture : set->frames[0];
        // Minus half the texture size centres the sprite: a width of 64 gives -32. The cast to
        // int8_t holds no less than -128, which allows textures up to 257 wide.
        s->offsetX = t ? (int8_t)-(int32_t)(t->width / 2) : 0;
        s->offsetY = t ? (int8_t)-(int32_t)(t->height / 2) : 0;
        memcpy(s->position, &a->position, sizeof s->position);
        AddSprite(s, after);
    } else {
        // An effect without frames is drawn only if the caller gives its actor a model afterwards;
        // PublishEffects looks for that.
        s->texture = nullptr;
        a->alpha = 100;
    }
    if (k.flags & kCollides) {
        // A reused effect keeps the components it has.
        uint8_t want = a->col ? 0 : kCompCol;
        if (kind == kEffectTrajectory) want |= (a->shad ? 0 : kCompShad) | (a->stats ? 0 : kCompStats);
        if (want) {
            // Saved and put back so that the scale set above holds, whatever adding components
            // does to it.
            const Vec3 scale = a->scale;
            ActorAddComponents(a, want);
            a->scale = scale;
        }
        // Both radii are set, so the sphere starts at its target size instead of growing or
        // shrinking towards it.
        if (a->col) a->col->spheres[0].radius = a->col->spheres[0].targetRadius = k.radius;
    }
    return e;
}

// Ends an effect or turns it into its next kind in the same slot. If that succeeds the slot stays
// live and keeps its components, and a hand pointer to it stays valid.
void EffectEnd(Effect* e) {
    if (!e) return;
    // Read before the spawn below, which overwrites the kind.
    const uint32_t next = gEffectKinds[e->kind].nextKind;
    e->inUse = 0;
    // The sprite must come off its list before the same record can be added again by the spawn in
    // place.
    RemoveSprite(&e->sprite);
    if (next != kEffectNoNextKind) {
        const Vec3 still = {0.0f, 0.0f, 0.0f};
        const Vec3 at = e->actor.position;
        if (EffectSpawn((int32_t)next, &at, &still, nullptr, e)) return;
        // Refused in place (too far, behind the eye): it ends as a kind without a next one.
    }
    if (e->actor.activeLink.next) RemoveActor(&e->actor);
    if (gHandEffect && *gHandEffect == e) *gHandEffect = nullptr;
    FreeActorComponents(&e->actor, kCompCol | kCompAnim | kCompShad | kCompStats);
}

// Each live effect goes through trail, end test, movement and countdown in that order. Effects
// spawned on the way take the first free slot; one that lands further on in the pool is already
// updated in this same pass.
void EffectsUpdate() {
    for (Effect& e : gEffectPool) {
        if (!e.inUse) continue;
        Actor* a = &e.actor;
        if (e.kind == kEffectTrajectory) {
            const Vec3 still = {0.0f, 0.0f, 0.0f};
            // The trail takes on the trajectory's tint, as EffectSpawn has just set it to white.
            if (Effect* t = EffectSpawn(kEffectTrail, &a->position, &still, nullptr, nullptr)) {
                t->sprite.r = e.sprite.r;
                t->sprite.g = e.sprite.g;
                t->sprite.b = e.sprite.b;
            }
        }
        // A kind with frames is over once its sprite has no texture, even if its countdown is
        // still running.
        if (KindHasFrames(e.kind) && !e.sprite.texture) {
            EffectEnd(&e);
            continue;
        }
        if (e.kind == kEffectDebris) {
            // The shrinking compounds: after 13 ticks a piece is at about 0.45 of its size.
            a->scale.x *= 0.94f;
            a->scale.y *= 0.94f;
            a->scale.z *= 0.94f;
        }
        // Copied before the move hook runs, so the sprite gets the position the actor had at the
        // start of this step.
        if (e.sprite.texture) memcpy(e.sprite.position, &a->position, sizeof e.sprite.position);
        if (!(a->flags & kEffectStill) && gEffectMoveHook) gEffectMoveHook(a);
        if (e.kind == kEffectBubble) {
            // Width and height swing in opposite directions about 32, so the bubble wobbles
            // without growing. A wave value of 0.5 gives 35 by 28 after truncation.
            const float s = SinWave(10.0f, (float)(a->countdown * 6), 0);
            e.sprite.width = (uint16_t)(int32_t)(s * 7.0f + 32.0f);
            e.sprite.height = (uint16_t)(int32_t)(32.0f - s * 7.0f);
            if (Random(3) == 1) {
                a->velocity.x *= 0.5f;
                a->velocity.z *= 0.5f;
                // The frame count serves as an angle in radians, so the push points a different
                // way from one frame to the next. Halving the sideways speed first keeps the
                // pushes from adding up without limit.
                const Vec3 drift = Turned(0.7f, 0.0f, 0.0f, (float)gFrameCount);
                a->velocity.x += drift.x;
                a->velocity.y += drift.y;
                a->velocity.z += drift.z;
            }
        }
        // A countdown that starts at 0 is not ended here; such an effect lasts until the texture
        // test above or another caller ends it.
        if (a->countdown > 0 && --a->countdown == 0) {
            if (e.kind == kEffectDebris) {
                // The smoke is spawned while this slot is still in use, so it cannot take the slot
                // that is about to be ended.
                const Vec3 at = a->position, still = {0.0f, 0.0f, 0.0f};
                if (!(a->flags & kEffectLaunched)) {
                    EffectSmokeRing(&at, 3, 5.0f);
                    if (Effect* s = EffectSpawn(kEffectSmoke, &at, &still, nullptr, nullptr)) ScaleSprite(&s->sprite, 2.0f);
                } else {
                    EffectSpawn(kEffectSmoke, &at, &still, nullptr, nullptr);
                }
            }
            EffectEnd(&e);
        }
    }
}

void EffectSmokeRing(const Vec3* position, int32_t n, float rise) { EffectSmokeRingScaled(position, n, rise, 1.0f); }

// Sends n puffs out at equal angles from a random start; n = 3 puts them 120 degrees apart. The
// scale changes the outward speed and the sprite size, but not the rise.
void EffectSmokeRingScaled(const Vec3* position, int32_t n, float rise, float scale) {
    if (n <= 0) return;
    float a = (float)Random(6);
    for (int32_t i = 0; i < n; i++) {
        const Vec3 v = Turned(4.0f * scale, rise, 0.0f, a);
        if (Effect* e = EffectSpawn(kEffectSmoke, position, &v, nullptr, nullptr)) {
            // Every second sprite gets another flag, so neighbours in the ring differ.
            if (i & 1) e->sprite.flags |= 0x4;
            if (scale != 1.0f) ScaleSprite(&e->sprite, scale);
        }
        a = WrapAngle(a + kTwoPiF / (float)n);
    }
}

void EffectSplashRing(const Vec3* position, int32_t n, float rise) {
    if (n <= 0) return;
    float a = (float)Random(6);
    for (int32_t i = 0; i < n; i++) {
        const float speed = 4.0f + (float)Random(3);
        Vec3 v = Turned(speed, 0.0f, 0.0f, a);
        // Each drop gets its own outward and upward speed, which makes the ring ragged; rise is
        // the lowest upward speed.
        v.y = (float)Random(9) + rise;
        if (Effect* e = EffectSpawn(kEffectSplash, position, &v, nullptr, nullptr))
            if (i & 1) e->sprite.flags |= 0x2;
        a = WrapAngle(a + kTwoPiF / (float)n);
    }
}

void EffectPuffsToCamera(const Vec3* position) {
    if (!position) return;
    Vec3 way = {gCameraEye.position.x - position->x, gCameraEye.position.y - position->y,
                gCameraEye.position.z - position->z};
    VecNormalize(&way);
    // The start is moved 5 units toward the eye, so the puffs appear in front of what stands at
    // the position.
    const Vec3 at = {position->x + way.x * 5.0f, position->y + way.y * 5.0f, position->z + way.z * 5.0f};
    for (int i = 0; i < 6; i++) {
        // The loop number is the angle in radians: six puffs from 0 to 5 nearly fill the turn of
        // 6.28.
        const Vec3 v = Turned(6.0f, 3.0f, 0.0f, (float)i);
        SpawnPuff(&at, &v, 4.0f);
    }
}

void EffectRingOfKind(const Vec3* position, int32_t n, int32_t kind) {
    if (n <= 0) return;
    float a = (float)Random(62) / 10.0f;
    for (int32_t i = 0; i < n; i++) {
        Vec3 v = Turned(4.0f, 0.0f, 0.0f, a);
        // The upward speed starts at 10 and grows in quarter steps: a random 4 gives 11.
        v.y = (1.0f + (float)Random(10) / 40.0f) * 10.0f;
        if (Effect* e = EffectSpawn(kind, position, &v, nullptr, nullptr)) {
            if (kind == kEffectStar) {
                Actor* s = &e->actor;
                // With kEffectStill cleared, EffectsUpdate hands the star to the move hook. Its
                // table row has a drag of 0, so both drags are replaced as well, and the outward
                // speed is doubled from 4 to 8.
                s->flags &= ~kEffectStill;
                s->groundDrag = 0.9f;
                if (s->beh) s->beh->airDamp = 0.9f;
                s->velocity.x *= 2.0f;
                s->velocity.z *= 2.0f;
                s->velocity.y = 8.0f;
                ScaleSprite(&e->sprite, 2.0f);
            }
        }
        a += kTwoPiF / (float)n;
    }
}

void EffectSmokeStar(const Vec3* position, float height) {
    if (!position) return;
    float a = (float)Random(6);
    for (int i = 0; i < 5; i++) {
        const Vec3 off = Turned(16.0f, 0.0f, 0.0f, a);
        const Vec3 at = {position->x + off.x, position->y + height, position->z + off.z};
        // The speed follows the offset from the centre: 16 units out gives 3.2 outward, so the
        // five puffs spread from where they start.
        const Vec3 v = {off.x * 0.2f, 0.0f, off.z * 0.2f};
        if (Effect* e = EffectSpawn(kEffectSmoke, &at, &v, nullptr, nullptr)) {
            if (i & 1) e->sprite.flags |= 0x2;
            ScaleSprite(&e->sprite, 2.0f);
        }
        a += kTwoPiF / 5.0f;
    }
}

// Stages only effects whose actor has a model; those drawn as sprites were handed over by
// AddSprite when they were spawned.
void PublishEffects(RenderSnapshot* stage) {
    for (Effect& e : gEffectPool)
        if (e.inUse && e.actor.model) StageActor(stage, &e.actor);
}
