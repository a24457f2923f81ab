#include "core/snapshot.h"
#include "core/view.h"

#include <cstring>

#include "core/config.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/timers.h"
#include "enemies/projectiles.h"
#include "frontend/fgobjs.h"
#include "frontend/states.h"
#include "world/actorlist.h"
#include "player/ballfx.h"
#include "player/decals.h"
#include "player/hand.h"
#include "frontend/fades.h"
#include "player/camera.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/screenpass.h"
#include "render/lights.h"
#include "render/objects.h"
#include "render/sprites.h"
#include "world/anim.h"
#include "world/effects.h"
#include "level/level.h"
#include "world/platforms.h"
#include "world/fadeobjects.h"

std::mutex gSnapshotMutex;
RenderSnapshot gStageSnapshot;
RenderSnapshot gRenderSnapshot;
Actor& gRenderCamera = gRenderSnapshot.camera;
ActorRenderRecord (&gRenderActors)[kSnapActors] = gRenderSnapshot.actors;
uint32_t& gRenderActorCount = gRenderSnapshot.actorCount;
TextItem (&gRenderTexts)[kSnapTexts] = gRenderSnapshot.texts;
uint32_t& gRenderTextCount = gRenderSnapshot.textCount;

namespace {

// Under gSnapshotMutex.
uint32_t gPublishCount = 0;
bool gStageStale = false;
uint32_t gTakenSerial = 0;  // the newest tick the render copy has held

// Render thread only.
uint32_t gLastDrawnSerial = 0;

// Game thread only: how many records each list lost last tick, so a lasting overflow is
// reported once rather than every tick.
struct Dropped {
    uint32_t actors, sprites, decals, bitmaps, texts, lights, backdrops;
};
Dropped gDroppedBefore{};

void ReportDropped(const char* what, uint32_t dropped, uint32_t* before, int capacity) {
    if (dropped && dropped != *before)
        DebugPrintf("Snapshot holds only %d %s: %u more not drawn\n", capacity, what, dropped);
    *before = dropped;
}

template <typename T, typename List, typename F>
void ForEachListed(List& list, F f) {
    T* head = &list.head;
    for (T* p = head->next; p && p != head; p = p->next) f(p);
}

void CopyVec(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

void CreateSnapshotMutex() {}  // gSnapshotMutex is ready from load

void BuildActorRenderRecord(ActorRenderRecord* r, Actor* a) {
    memset(r, 0, sizeof *r);
    r->actor = a;
    r->type = (uint16_t)a->type;
    r->alpha = a->alpha;
    CopyVec(r->position, a->position);
    r->rotation[0] = a->rotation.x;
    r->rotation[1] = a->rotation.y;
    r->rotation[2] = a->rotation.z;
    r->rotation[3] = a->rotation.w;
    CopyVec(r->scale, a->scale);
    r->model = a->model;
    r->anim = a->anim;
    r->animTime = a->anim && a->anim->ranges ? a->anim->frame : 0.0f;
    if (a->stats)
        r->stats = *a->stats;
    else
        r->stats.squashAmount = 0.0f;
    r->radius = a->radius;
    r->flags = a->flags;
    if (a->shad) {
        r->shadow = *a->shad;
        int k = a->shad->sphere;
        // A sphere the actor does not have follows the actor itself.
        if (k > 0 && a->col && k <= a->col->sphereCount && k <= kColSpheres)
            CopyVec(r->shadowPoint, a->col->spheres[k - 1].centre);
        else
            CopyVec(r->shadowPoint, a->position);
    }
}

// Nothing called under the mutex may free a pool block: Jfree takes the same mutex.
void PublishSnapshot() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    RenderSnapshot& S = gStageSnapshot;
    if (gBallCracks) PlaceBallCrackPieces();
    S.serial = ++gPublishCount;
    if (S.serial == 0) S.serial = ++gPublishCount;  // 0 means never published
    gStageStale = false;
    S.screenDepth = gScreenDepth;
    S.camera = gCameraEye;
    S.cameraBlock = gCameraBlock;
    S.gameState = gGameState;
    S.level = gLevel;
    S.inGame = IsInGame() ? 1 : 0;
    S.renderMode = gRenderMode;
    Actor* first = FirstActiveActor();
    S.firstActorAnimating = first && (!first->anim || AnimFinishedWord(first->anim) == 0);
    S.eyeProbe = gCameraEyeProbe.centre;
    S.targetProbe = gCameraTargetProbe.centre;
    PublishScene(&S.scene);
    S.scene.frameCount = gFrameCount;
    S.foregroundCount = 0;
    for (int i = 0; i < kMaxFGObjs && i < kSnapForeground; i++) {
        Actor* a = gFGObjs[i];
        if (!a) continue;
        a->cameraDistSq = 0.0f;
        BuildActorRenderRecord(&S.foreground[S.foregroundCount++], a);
    }

    Dropped dropped{};
    S.actorCount = 0;
    auto addActor = [&](Actor* a) {
        if (S.actorCount < (uint32_t)kSnapActors)
            BuildActorRenderRecord(&S.actors[S.actorCount++], a);
        else
            dropped.actors++;
    };
    ActorLink* drawHead = &gDrawSortList.head;
    if (drawHead->next && drawHead->next != drawHead) {
        for (ActorLink* l = drawHead->next; l && l != drawHead; l = l->next) addActor(ActorOfDrawLink(l));
        for (Effect& e : gEffectPool)
            if (e.inUse && e.actor.model) addActor(&e.actor);
        for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next)
            if (p->body.model) addActor(&p->body);
    }

    S.spriteCount = 0;
    ForEachListed<Sprite>(gSprites, [&](Sprite* s) {
        if (S.spriteCount >= (uint32_t)kSnapSprites) {
            dropped.sprites++;
            return;
        }
        SpriteDraw& d = S.sprites[S.spriteCount++];
        d.texture = s->texture;
        d.sprite = s;
        memcpy(d.position, s->position, sizeof d.position);
        d.width = s->width;
        d.height = s->height;
        d.r = s->r;
        d.g = s->g;
        d.b = s->b;
        d.alpha = s->alpha;
        d.flags = s->flags;
        d.offsetX = s->offsetX;
        d.offsetY = s->offsetY;
    });

    S.decalCount = 0;
    ForEachListed<Decal>(gDecalList, [&](Decal* s) {
        if (S.decalCount >= (uint32_t)kSnapDecals) {
            dropped.decals++;
            return;
        }
        DecalDraw& d = S.decals[S.decalCount++];
        d.texture = s->texture;
        d.platform = s->platform;
        d.floor = s->floor;
        memcpy(d.position, s->position, sizeof d.position);
        memcpy(d.normal, s->normal, sizeof d.normal);
        d.r = s->r;
        d.g = s->g;
        d.b = s->b;
        d.alpha = s->alpha;
        d.flags = s->flags;
        d.size = s->size;
    });

    S.bitmapCount = 0;
    ForEachListed<ScreenBitmap>(gScreenBitmaps, [&](ScreenBitmap* s) {
        if (S.bitmapCount >= (uint32_t)kSnapBitmaps) {
            dropped.bitmaps++;
            return;
        }
        BitmapDraw& d = S.bitmaps[S.bitmapCount++];
        d.texture = s->texture;
        d.x = s->x;
        d.y = s->y;
        d.priority = s->priority;
        d.frame = (uint16_t)s->frame;
        d.scaleX = s->scaleX;
        d.scaleY = s->scaleY;
        d.r = s->r;
        d.g = s->g;
        d.b = s->b;
        d.a = s->a;
        d.layer = s->layer;
    });

    S.backdropCount = 0;
    ForEachListed<Backdrop>(gBackdrops, [&](Backdrop* b) {
        if (S.backdropCount >= (uint32_t)kSnapBackdrops) {
            dropped.backdrops++;
            return;
        }
        BackdropDraw& d = S.backdrops[S.backdropCount++];
        d.texture = b->texture;
        d.parent = -1;
        d.x = b->x;
        d.y = b->y;
        d.key = b->key;
        d.scaleX = b->scaleX;
        d.scaleY = b->scaleY;
        d.visible = b->visible;
        d.repeats = b->repeats;
        d.verticalOffset = b->verticalOffset;
        d.r = b->r;
        d.g = b->g;
        d.b = b->b;
        d.a = b->a;
        d.offsetX = b->offsetX;
        d.offsetY = b->offsetY;
        d.scrollX = b->scrollX;
    });
    // Parents by their place in the copy; one not listed (or not carried) is none.
    {
        uint32_t i = 0;
        ForEachListed<Backdrop>(gBackdrops, [&](Backdrop* b) {
            if (i >= S.backdropCount) return;
            uint32_t j = 0;
            ForEachListed<Backdrop>(gBackdrops, [&](Backdrop* p) {
                if (b->parent == p && j < S.backdropCount) S.backdrops[i].parent = (int32_t)j;
                j++;
            });
            i++;
        });
    }
    S.lookAt = gCameraLookAt.position;
    S.fade.level = gFadeLevel;
    S.fade.target = gFadeTarget;
    S.fade.level2 = gFade2Level;
    S.fade.target2 = gFade2Target;
    memcpy(S.fade.tint, gTintColour, sizeof S.fade.tint);
    S.fade.transitionPending = gTransitionFlags & 1;
    S.fade.fieldOfView = gFieldOfView;
    S.fade.gameLevel = gLevel;
    static_assert(sizeof S.debugText == sizeof gDebugText);
    S.debugOverlay = gDebugOverlay;
    S.debugLine = (int16_t)gDebugLine;
    if (gDebugOverlay) memcpy(S.debugText, gDebugText, sizeof S.debugText);

    S.textCount = 0;
    ForEachListed<TextItem>(gTextList, [&](TextItem* t) {
        if (S.textCount < (uint32_t)kSnapTexts)
            S.texts[S.textCount++] = *t;
        else
            dropped.texts++;
    });

    S.lightCount = 0;
    ForEachListed<Light>(gLights, [&](Light* l) {
        if (S.lightCount >= (uint32_t)kSnapLights) {
            dropped.lights++;
            return;
        }
        LightDraw& d = S.lights[S.lightCount++];
        d.type = l->type;
        memcpy(d.direction, l->direction, sizeof d.direction);
        memcpy(d.colour, l->colour, sizeof d.colour);
        d.pitch = l->angle[0];
        d.yaw = l->angle[1];
    });

    ReportDropped("actors", dropped.actors, &gDroppedBefore.actors, kSnapActors);
    ReportDropped("sprites", dropped.sprites, &gDroppedBefore.sprites, kSnapSprites);
    ReportDropped("decals", dropped.decals, &gDroppedBefore.decals, kSnapDecals);
    ReportDropped("screen bitmaps", dropped.bitmaps, &gDroppedBefore.bitmaps, kSnapBitmaps);
    ReportDropped("texts", dropped.texts, &gDroppedBefore.texts, kSnapTexts);
    ReportDropped("backdrops", dropped.backdrops, &gDroppedBefore.backdrops, kSnapBackdrops);
    ReportDropped("lights", dropped.lights, &gDroppedBefore.lights, kSnapLights);
}

bool TakeSnapshot() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    const RenderSnapshot& S = gStageSnapshot;
    RenderSnapshot& R = gRenderSnapshot;
    if (S.serial == 0 || gStageStale || S.serial == gLastDrawnSerial) return false;
    R.serial = S.serial;
    R.screenDepth = S.screenDepth;
    R.camera = S.camera;
    R.cameraBlock = S.cameraBlock;
    R.gameState = S.gameState;
    R.level = S.level;
    R.inGame = S.inGame;
    R.firstActorAnimating = S.firstActorAnimating;
    R.renderMode = S.renderMode;
    R.eyeProbe = S.eyeProbe;
    R.targetProbe = S.targetProbe;
    R.scene = S.scene;
    auto copy = [](auto* dst, uint32_t* dstCount, const auto* src, uint32_t count) {
        for (uint32_t i = 0; i < count; i++) dst[i] = src[i];
        *dstCount = count;
    };
    copy(R.actors, &R.actorCount, S.actors, S.actorCount);
    copy(R.sprites, &R.spriteCount, S.sprites, S.spriteCount);
    copy(R.decals, &R.decalCount, S.decals, S.decalCount);
    copy(R.bitmaps, &R.bitmapCount, S.bitmaps, S.bitmapCount);
    copy(R.texts, &R.textCount, S.texts, S.textCount);
    copy(R.lights, &R.lightCount, S.lights, S.lightCount);
    copy(R.foreground, &R.foregroundCount, S.foreground, S.foregroundCount);
    // The scroll of the last frame carries over while the same backdrops are listed.
    for (uint32_t i = 0; i < S.backdropCount; i++) {
        BackdropDraw b = S.backdrops[i];
        if (i < R.backdropCount && R.backdrops[i].texture == b.texture) {
            b.offsetX = R.backdrops[i].offsetX;
            b.offsetY = R.backdrops[i].offsetY;
            b.scrollX = R.backdrops[i].scrollX;
            b.visible = R.backdrops[i].visible;
        }
        R.backdrops[i] = b;
    }
    R.backdropCount = S.backdropCount;
    R.lookAt = S.lookAt;
    R.fade = S.fade;
    R.debugOverlay = S.debugOverlay;
    R.debugLine = S.debugLine;
    if (S.debugOverlay) memcpy(R.debugText, S.debugText, sizeof R.debugText);
    gTakenSerial = S.serial;
    gLastDrawnSerial = S.serial;
    return true;
}

void InvalidateStage() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    gStageStale = true;
    DropModelUVRequests();
}

uint32_t LastDrawnSerial() { return gLastDrawnSerial; }

// ---- the hand-over of values written by drawing ----

namespace {

struct SphereWrite {
    ColSphere* sphere;
    Vec3 position;
    uint16_t setFlags;
};
struct PlatformWrite {
    Actor* platform;  // or null: the first platform of the tag
    Vec3 position;
    Quat rotation;
    int16_t tag;
    uint8_t what;
};
struct SpriteWrite {
    Sprite* sprite;
    uint16_t width, height;
    uint8_t alpha;
    int8_t onTop;
};

struct Handover {
    uint8_t fadeStepped;
    FadeDraw fadeSeen;
    int16_t fadeLevel, fade2Level;
    uint8_t cameraPin;
    Vec3 eye, lookAt;
    uint8_t hideHandAndBall;
    uint32_t sphereCount, platformCount, spriteCount;
    SphereWrite spheres[kHandoverSpheres];
    PlatformWrite platforms[kHandoverPlatforms];
    SpriteWrite sprites[kHandoverSprites];
    uint32_t dropped;
};

Handover gFrameWrites;  // render thread: this frame's values
Handover gHandedOver;   // under the mutex: waiting for the game thread
Handover gApplying;     // game thread
bool gProbeWritten = false;  // render thread
Vec3 gRenderEyeProbe, gRenderTargetProbe;
uint32_t gHandoverDroppedBefore = 0;  // game thread

void Clear(Handover* h) {
    h->cameraPin = 0;
    h->fadeStepped = 0;
    h->hideHandAndBall = 0;
    h->sphereCount = h->platformCount = h->spriteCount = 0;
    h->dropped = 0;
}

template <typename T>
void Append(T* dst, uint32_t* count, uint32_t capacity, const T& v, uint32_t* dropped) {
    if (*count < capacity)
        dst[(*count)++] = v;
    else
        (*dropped)++;
}

// Pool blocks freed while a frame could still read them, with the tick whose snapshot no
// longer points into them. Under the mutex.
struct Retired {
    void* block;
    uint32_t serial;
};
Retired gRetired[kJallocBlocks];
int gRetiredCount = 0;

void FreeNow(void* block) {
    if (!JfreeDynamic(&block)) JfreeStatic(&block);
}

}  // namespace

void HandoverCameraPin(const Vec3& eye, const Vec3& lookAt) {
    gFrameWrites.cameraPin = 1;
    gFrameWrites.eye = eye;
    gFrameWrites.lookAt = lookAt;
}

void HandoverHideHandAndBall() { gFrameWrites.hideHandAndBall = 1; }

void HandoverSpherePosition(ColSphere* sphere, const Vec3& world, uint16_t setFlags) {
    if (!sphere) return;
    if (sphere == &gCameraEyeProbe) {
        gRenderEyeProbe = world;
        gProbeWritten = true;
    } else if (sphere == &gCameraTargetProbe) {
        gRenderTargetProbe = world;
        gProbeWritten = true;
    }
    Append(gFrameWrites.spheres, &gFrameWrites.sphereCount, kHandoverSpheres, SphereWrite{sphere, world, setFlags},
           &gFrameWrites.dropped);
}

void HandoverPlatformNode(Actor* platform, const Vec3& position, const Quat& rotation) {
    if (!platform) return;
    Append(gFrameWrites.platforms, &gFrameWrites.platformCount, kHandoverPlatforms,
           PlatformWrite{platform, position, rotation, 0, kHandoverPosition | kHandoverRotation}, &gFrameWrites.dropped);
}

void HandoverPlatformTag(int16_t tag, uint8_t what, const Vec3& position, const Quat& rotation) {
    Append(gFrameWrites.platforms, &gFrameWrites.platformCount, kHandoverPlatforms,
           PlatformWrite{nullptr, position, rotation, tag, what}, &gFrameWrites.dropped);
}

void HandoverSprite(Sprite* sprite, uint16_t width, uint16_t height, uint8_t alpha, int8_t onTop) {
    if (!sprite) return;
    Append(gFrameWrites.sprites, &gFrameWrites.spriteCount, kHandoverSprites, SpriteWrite{sprite, width, height, alpha, onTop},
           &gFrameWrites.dropped);
}

void HandoverFade(const FadeDraw& seen, int16_t level, int16_t level2) {
    gFrameWrites.fadeStepped = 1;
    gFrameWrites.fadeSeen = seen;
    gFrameWrites.fadeLevel = level;
    gFrameWrites.fade2Level = level2;
}

bool RenderProbePositions(Vec3* eye, Vec3* target) {
    if (!gProbeWritten) return false;
    *eye = gRenderEyeProbe;
    *target = gRenderTargetProbe;
    return true;
}

void PostRenderHandover() {
    {
        std::lock_guard<std::mutex> lock(gSnapshotMutex);
        Handover& H = gHandedOver;
        const Handover& F = gFrameWrites;
        // Frames newer than the last tick overwrite the single values; the lists append.
        if (F.cameraPin) {
            H.cameraPin = 1;
            H.eye = F.eye;
            H.lookAt = F.lookAt;
        }
        if (F.hideHandAndBall) H.hideHandAndBall = 1;
        if (F.fadeStepped) {
            H.fadeStepped = 1;
            H.fadeSeen = F.fadeSeen;
            H.fadeLevel = F.fadeLevel;
            H.fade2Level = F.fade2Level;
        }
        for (uint32_t i = 0; i < F.sphereCount; i++)
            Append(H.spheres, &H.sphereCount, kHandoverSpheres, F.spheres[i], &H.dropped);
        for (uint32_t i = 0; i < F.platformCount; i++)
            Append(H.platforms, &H.platformCount, kHandoverPlatforms, F.platforms[i], &H.dropped);
        for (uint32_t i = 0; i < F.spriteCount; i++)
            Append(H.sprites, &H.spriteCount, kHandoverSprites, F.sprites[i], &H.dropped);
        H.dropped += F.dropped;
    }
    Clear(&gFrameWrites);
}

void DropRenderHandover() {
    Clear(&gFrameWrites);
    gProbeWritten = false;
    ForgetFrameFade();
}

void ApplyRenderHandover() {
    void* release[kJallocBlocks];
    int releaseCount = 0;
    {
        std::lock_guard<std::mutex> lock(gSnapshotMutex);
        gApplying = gHandedOver;
        Clear(&gHandedOver);
        // Blocks freed before the render copy moved past them are no longer read by anyone.
        int kept = 0;
        for (int i = 0; i < gRetiredCount; i++) {
            if (gTakenSerial >= gRetired[i].serial)
                release[releaseCount++] = gRetired[i].block;
            else
                gRetired[kept++] = gRetired[i];
        }
        gRetiredCount = kept;
    }
    const Handover& H = gApplying;
    if (H.cameraPin) {
        gCameraEye.position = H.eye;
        gCameraLookAt.position = H.lookAt;
    }
    // A fade set anew since the frame's snapshot keeps the game's values.
    if (H.fadeStepped && gFadeLevel == H.fadeSeen.level && gFadeTarget == H.fadeSeen.target &&
        gFade2Level == H.fadeSeen.level2 && gFade2Target == H.fadeSeen.target2) {
        gFadeLevel = H.fadeLevel;
        gFade2Level = H.fade2Level;
        gFadePlane.alpha = (uint16_t)(H.fadeLevel < 0 ? 0 : H.fadeLevel > 255 ? 255 : H.fadeLevel);
    }
    if (H.hideHandAndBall) {
        gHand.alpha = 0;
        gBall.alpha = 0;
    }
    for (uint32_t i = 0; i < H.sphereCount; i++) {
        H.spheres[i].sphere->prevCentre = H.spheres[i].sphere->centre;
        H.spheres[i].sphere->centre = H.spheres[i].position;
        H.spheres[i].sphere->flags |= H.spheres[i].setFlags;
    }
    for (uint32_t i = 0; i < H.platformCount; i++) {
        const PlatformWrite& w = H.platforms[i];
        Actor* a = w.platform;
        if (!a) {
            Platform* p = FindPlatform(w.tag);
            a = p ? PlatformActor(p) : nullptr;
        }
        if (!a) continue;
        if (w.what & kHandoverPosition) a->position = w.position;
        if (w.what & kHandoverRotation) a->rotation = w.rotation;
    }
    for (uint32_t i = 0; i < H.spriteCount; i++) {
        Sprite* s = H.sprites[i].sprite;
        s->width = H.sprites[i].width;
        s->height = H.sprites[i].height;
        s->alpha = H.sprites[i].alpha;
        if (H.sprites[i].onTop >= 0) s->flags = uint8_t((s->flags & ~kSpriteOnTop) | H.sprites[i].onTop);
    }
    if (H.dropped && H.dropped != gHandoverDroppedBefore)
        DebugPrintf("Render hand-over full: %u values from drawing were lost\n", H.dropped);
    gHandoverDroppedBefore = H.dropped;
    // After the values above, so that none of them lands in a block handed out again.
    for (int i = 0; i < releaseCount; i++) FreeNow(release[i]);
}

bool RetirePoolBlock(void* block) {
    if (!block || !RenderThreadRunning() || !gDrawingEnabled) return false;
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    if (gRetiredCount >= kJallocBlocks) {
        DebugPrintf("Too many pool blocks waiting for the render thread: freed at once\n");
        return false;
    }
    // The next published tick is the first whose snapshot cannot point into the block.
    gRetired[gRetiredCount++] = {block, gStageSnapshot.serial + 1};
    return true;
}

void ReleaseRetiredBlocks() {
    void* release[kJallocBlocks];
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(gSnapshotMutex);
        for (int i = 0; i < gRetiredCount; i++) release[n++] = gRetired[i].block;
        gRetiredCount = 0;
        Clear(&gHandedOver);
    }
    for (int i = 0; i < n; i++) FreeNow(release[i]);
}

void ForgetRetiredBlocks() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    gRetiredCount = 0;
}

int RetiredBlockCount() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    return gRetiredCount;
}

void ResetSnapshots() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    memset(&gStageSnapshot, 0, sizeof gStageSnapshot);
    memset(&gRenderSnapshot, 0, sizeof gRenderSnapshot);
    gPublishCount = 0;
    gStageStale = false;
    gTakenSerial = 0;
    gLastDrawnSerial = 0;
    gDroppedBefore = {};
    Clear(&gFrameWrites);
    Clear(&gHandedOver);
    gProbeWritten = false;
    ForgetFrameFade();
    gHandoverDroppedBefore = 0;
    gRetiredCount = 0;
}
