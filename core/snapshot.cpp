// The snapshot between the game thread and the render thread: the stage and its bounded adds,
// the render copy, the hand-over of what drawing writes back and the pool blocks kept for it.
// Both threads run this code.
#include "core/snapshot.h"

#include <cstring>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/model.h"
#include "core/view.h"

// Guards the stage, the posted hand-over and the list of retired blocks. It is not recursive, so a
// function that takes it must not be called while it is held.
std::mutex gSnapshotMutex;
RenderSnapshot gStageSnapshot;
RenderSnapshot gRenderSnapshot;
// These references alias gRenderSnapshot, so what they show changes with each successful
// TakeSnapshot.
Actor& gRenderCamera = gRenderSnapshot.camera;
ActorRenderRecord (&gRenderActors)[kSnapActors] = gRenderSnapshot.actors;
uint32_t& gRenderActorCount = gRenderSnapshot.actorCount;
TextDraw (&gRenderTexts)[kSnapTexts] = gRenderSnapshot.texts;
uint32_t& gRenderTextCount = gRenderSnapshot.textCount;
void (*gDropQueuedDrawing)() = nullptr;

namespace {

// Under gSnapshotMutex.
uint32_t gPublishCount = 0;
// Set by InvalidateStage and cleared by the next OpenStage; in between TakeSnapshot refuses the
// stage.
bool gStageStale = false;
// Holds the same value as gLastDrawnSerial, but under the mutex, so the game thread can use it to
// decide which retired blocks are free.
uint32_t gTakenSerial = 0;  // the newest tick the render copy has held

// Render thread only.
uint32_t gLastDrawnSerial = 0;

// Game thread only: how many records each list lost this tick and the last, so a lasting
// overflow is reported once rather than every tick.
struct Dropped {
    uint32_t actors, sprites, decals, bitmaps, texts, lights, backdrops, bolts, shadows, blurs;
};
Dropped gDropped{};
Dropped gDroppedBefore{};

// Losses of 5, 5 and 7 in successive ticks are reported at the first 5 and at the 7. A tick
// without loss resets the memory, so the next overflow is logged again.
void ReportDropped(const char* what, uint32_t dropped, uint32_t* before, int capacity) {
    if (dropped && dropped != *before)
        DebugPrintf("Snapshot holds only %d %s: %u more not drawn\n", capacity, what, dropped);
    *before = dropped;
}

// The next free record of a list, or null with the loss counted.
template <typename T>
T* NextRecord(T* records, uint32_t* count, int capacity, uint32_t* dropped) {
    // The count never passes the capacity, which is what lets TakeSnapshot copy by count without a
    // check of its own.
    if (*count < (uint32_t)capacity) return &records[(*count)++];
    if (dropped) (*dropped)++;
    return nullptr;
}

void CopyVec(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

void CreateSnapshotMutex() {}  // gSnapshotMutex is ready from load

// Values are copied so that drawing does not depend on later changes to the actor. The actor,
// model and anim pointers are still shared, which is why freed blocks may have to wait in
// gRetired.
void BuildActorRenderRecord(ActorRenderRecord* r, Actor* a) {
    // Records are reused from tick to tick; without this an actor with no shadow would keep the
    // shadow of the slot's last user.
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
    r->cameraDistSq = a->cameraDistSq;
    if (a->shad) {
        r->shadow = *a->shad;
        // Sphere numbers start at 1, so 3 reads spheres[2], and 0 stands for the actor's own
        // position.
        int k = a->shad->sphere;
        // A sphere the actor does not have follows the actor itself.
        if (k > 0 && a->col && k <= a->col->sphereCount && k <= kColSpheres)
            CopyVec(r->shadowPoint, a->col->spheres[k - 1].centre);
        else
            CopyVec(r->shadowPoint, a->position);
    }
}

// Returns with the mutex held, and CommitStage releases it. Both must run on the same thread, with
// the Stage calls between them; calling RetirePoolBlock or InvalidateStage in that span would lock
// the mutex twice.
RenderSnapshot* OpenStage() {
    gSnapshotMutex.lock();
    RenderSnapshot& S = gStageSnapshot;
    S.serial = ++gPublishCount;
    if (S.serial == 0) S.serial = ++gPublishCount;  // 0 means never published
    gStageStale = false;
    // Only the counts are reset, and the old records stay in the arrays.
    S.actorCount = S.spriteCount = S.decalCount = S.bitmapCount = S.textCount = S.lightCount = 0;
    S.foregroundCount = S.backdropCount = S.boltCount = 0;
    S.shadowCount = S.blurCount = 0;
    S.handShadowSticky = 0;
    gDropped = {};
    return &S;
}

// The drop counts cover the tick since OpenStage, so they are reported here, once all adds are
// done. The unlock comes last and lets the render thread take the finished stage.
void CommitStage(RenderSnapshot*) {
    ReportDropped("actors", gDropped.actors, &gDroppedBefore.actors, kSnapActors);
    ReportDropped("sprites", gDropped.sprites, &gDroppedBefore.sprites, kSnapSprites);
    ReportDropped("decals", gDropped.decals, &gDroppedBefore.decals, kSnapDecals);
    ReportDropped("screen bitmaps", gDropped.bitmaps, &gDroppedBefore.bitmaps, kSnapBitmaps);
    ReportDropped("texts", gDropped.texts, &gDroppedBefore.texts, kSnapTexts);
    ReportDropped("backdrops", gDropped.backdrops, &gDroppedBefore.backdrops, kSnapBackdrops);
    ReportDropped("lights", gDropped.lights, &gDroppedBefore.lights, kSnapLights);
    ReportDropped("bolts", gDropped.bolts, &gDroppedBefore.bolts, kSnapBolts);
    ReportDropped("shadows", gDropped.shadows, &gDroppedBefore.shadows, kSnapShadows);
    ReportDropped("blur trails", gDropped.blurs, &gDroppedBefore.blurs, kSnapBlurs);
    gSnapshotMutex.unlock();
}

// Returns null when the list is full, so callers must check before they adjust the record.
ActorRenderRecord* StageActor(RenderSnapshot* S, Actor* actor) {
    ActorRenderRecord* r = NextRecord(S->actors, &S->actorCount, kSnapActors, &gDropped.actors);
    if (r) BuildActorRenderRecord(r, actor);
    return r;
}

// Passes no drop counter, so a full foreground list loses actors without a log line.
ActorRenderRecord* StageForeground(RenderSnapshot* S, Actor* actor) {
    ActorRenderRecord* r = NextRecord(S->foreground, &S->foregroundCount, kSnapForeground, nullptr);
    if (r) BuildActorRenderRecord(r, actor);
    return r;
}

// The record still holds whatever an earlier tick left in it, so the caller must set each field
// that drawing reads. The same goes for the other adds below that return a record unfilled.
SpriteDraw* StageSprite(RenderSnapshot* S) {
    return NextRecord(S->sprites, &S->spriteCount, kSnapSprites, &gDropped.sprites);
}
DecalDraw* StageDecal(RenderSnapshot* S) { return NextRecord(S->decals, &S->decalCount, kSnapDecals, &gDropped.decals); }
BitmapDraw* StageBitmap(RenderSnapshot* S) {
    return NextRecord(S->bitmaps, &S->bitmapCount, kSnapBitmaps, &gDropped.bitmaps);
}
BackdropDraw* StageBackdrop(RenderSnapshot* S) {
    return NextRecord(S->backdrops, &S->backdropCount, kSnapBackdrops, &gDropped.backdrops);
}
TextDraw* StageText(RenderSnapshot* S) { return NextRecord(S->texts, &S->textCount, kSnapTexts, &gDropped.texts); }
LightDraw* StageLight(RenderSnapshot* S) { return NextRecord(S->lights, &S->lightCount, kSnapLights, &gDropped.lights); }
BoltDraw* StageBolt(RenderSnapshot* S) { return NextRecord(S->bolts, &S->boltCount, kSnapBolts, &gDropped.bolts); }
ShadowDraw* StageShadow(RenderSnapshot* S) {
    return NextRecord(S->shadows, &S->shadowCount, kSnapShadows, &gDropped.shadows);
}
BlurDraw* StageBlur(RenderSnapshot* S) { return NextRecord(S->blurs, &S->blurCount, kSnapBlurs, &gDropped.blurs); }

// Takes no lock itself, so it belongs between OpenStage and CommitStage.
void PublishStateWords(RenderSnapshot* S) {
    S->screenDepth = gScreenDepth;
    S->gameState = gGameState;
    S->level = gLevel;
    S->inGame = IsInGame() ? 1 : 0;
    S->renderMode = gRenderMode;
    S->scene.frameCount = gFrameCount;
}

// Copies the stage so that drawing can run without the mutex. On false the render copy is
// untouched: nothing was published, the stage is stale, or this serial was already taken.
bool TakeSnapshot() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    const RenderSnapshot& S = gStageSnapshot;
    RenderSnapshot& R = gRenderSnapshot;
    if (S.serial == 0 || gStageStale || S.serial == gLastDrawnSerial) return false;
    R.serial = S.serial;
    R.screenDepth = S.screenDepth;
    R.camera = S.camera;
    R.lookAt = S.lookAt;
    R.gameState = S.gameState;
    R.level = S.level;
    R.inGame = S.inGame;
    R.firstActorAnimating = S.firstActorAnimating;
    R.renderMode = S.renderMode;
    R.eyeProbe = S.eyeProbe;
    R.targetProbe = S.targetProbe;
    R.eyeProbeSphere = S.eyeProbeSphere;
    R.targetProbeSphere = S.targetProbeSphere;
    R.handActor = S.handActor;
    R.ballActor = S.ballActor;
    R.screenshotKey = S.screenshotKey;
    R.displayScaleSetting = S.displayScaleSetting;
    R.cameraYaw = S.cameraYaw;
    R.swPanoramaOn = S.swPanoramaOn;
    R.scene = S.scene;
    // Only the records in use are copied; those past the count keep old data and must not be read.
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
    copy(R.bolts, &R.boltCount, S.bolts, S.boltCount);
    R.boltTexture = S.boltTexture;
    R.handShadowSticky = S.handShadowSticky;
    R.handShadow = S.handShadow;
    copy(R.shadows, &R.shadowCount, S.shadows, S.shadowCount);
    copy(R.blurs, &R.blurCount, S.blurs, S.blurCount);
    R.cameraUp = S.cameraUp;
    R.cameraYaw = S.cameraYaw;
    // The scroll of the last frame carries over while the same backdrops are listed.
    for (uint32_t i = 0; i < S.backdropCount; i++) {
        BackdropDraw b = S.backdrops[i];
        // Entries are matched by position and texture. If slot 1 showed the same texture last
        // time, its scroll continues; a new texture, or a slot beyond the old count, starts from
        // the staged values.
        if (i < R.backdropCount && R.backdrops[i].texture == b.texture) {
            b.offsetX = R.backdrops[i].offsetX;
            b.offsetY = R.backdrops[i].offsetY;
            b.scrollX = R.backdrops[i].scrollX;
            b.visible = R.backdrops[i].visible;
        }
        R.backdrops[i] = b;
    }
    // Stored after the loop, which still needs the previous count to know which old slots are
    // valid.
    R.backdropCount = S.backdropCount;
    R.fade = S.fade;
    R.hud = S.hud;
    R.debugOverlay = S.debugOverlay;
    R.debugLine = S.debugLine;
    // The text is copied only while the overlay is on, so otherwise R.debugText holds old text.
    if (S.debugOverlay) memcpy(R.debugText, S.debugText, sizeof R.debugText);
    gTakenSerial = S.serial;
    gLastDrawnSerial = S.serial;
    return true;
}

// Makes the current stage unusable until the next OpenStage. The hook runs with the mutex held, so
// it must not call anything that locks it.
void InvalidateStage() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    gStageStale = true;
    if (gDropQueuedDrawing) gDropQueuedDrawing();
}

// Reads without the mutex, which suits the render thread, the one that writes the value in
// TakeSnapshot.
uint32_t LastDrawnSerial() { return gLastDrawnSerial; }

// ---- the hand-over of values written by drawing ----

namespace {

// Values pass through these three in turn: the Handover calls fill the first, PostRenderHandover
// merges it into the second, and TakeRenderHandover copies that into the third. The mutex is
// needed only for the middle one, so neither thread holds it while it collects or applies values.
RenderHandover gFrameWrites;  // render thread: this frame's values
RenderHandover gHandedOver;   // under the mutex: waiting for the game thread
RenderHandover gApplying;     // game thread
bool gProbeWritten = false;  // render thread
Vec3 gRenderEyeProbe, gRenderTargetProbe;
// Render thread: the last fade step handed over, until drawing stops.
bool gFadeStepWaiting = false;
FadeDraw gFadeStepSeen;
int16_t gFadeStepLevel, gFadeStep2Level;
uint32_t gHandoverDroppedBefore = 0;  // game thread

// Resets flags and counts but leaves the values, so a reader must test the flag or count before it
// uses them.
void Clear(RenderHandover* h) {
    h->cameraPin = 0;
    h->fadeStepped = 0;
    h->hideHandAndBall = 0;
    h->displayScaleSet = 0;
    h->hudEased = 0;
    h->sphereCount = h->platformCount = h->spriteCount = 0;
    h->dropped = 0;
}

template <typename T>
void Append(T* dst, uint32_t* count, uint32_t capacity, const T& v, uint32_t* dropped) {
    // A full list keeps its earliest entries and counts the later ones as lost.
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
// Game thread: the blocks picked by the last take of the hand-over, freed when it finishes.
void* gReleasing[kJallocBlocks];
int gReleasingCount = 0;

// The block's pool is not recorded, so the dynamic one is tried first and the static one only if
// that fails.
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
    // Probe positions are also kept on the render thread, so RenderProbePositions can give them
    // before the game thread has applied the write. The normal write is still queued below.
    if (sphere == gRenderSnapshot.eyeProbeSphere) {
        gRenderEyeProbe = world;
        gProbeWritten = true;
    } else if (sphere == gRenderSnapshot.targetProbeSphere) {
        gRenderTargetProbe = world;
        gProbeWritten = true;
    }
    Append(gFrameWrites.spheres, &gFrameWrites.sphereCount, kHandoverSpheres, SphereWrite{sphere, world, setFlags},
           &gFrameWrites.dropped);
}

// Names the platform by pointer and sets both parts. HandoverPlatformTag below leaves the pointer
// null, gives a tag instead, and lets the caller choose the parts through what.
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

// The step is kept twice. The copy in gFrameWrites is cleared when the frame is posted, while the
// other stays for LastFadeStep, so later frames can still see it.
void HandoverFade(const FadeDraw& seen, int16_t level, int16_t level2) {
    gFrameWrites.fadeStepped = 1;
    gFrameWrites.fadeSeen = seen;
    gFrameWrites.fadeLevel = level;
    gFrameWrites.fade2Level = level2;
    gFadeStepWaiting = true;
    gFadeStepSeen = seen;
    gFadeStepLevel = level;
    gFadeStep2Level = level2;
}

void HandoverDisplayScale(double scale) {
    gFrameWrites.displayScaleSet = 1;
    gFrameWrites.displayScale = scale;
}

void HandoverHud(const int32_t* scale, const int32_t* alpha, const uint32_t* generation) {
    gFrameWrites.hudEased = 1;
    // The sizes come from the destination, so each argument must point to an array at least that
    // long.
    memcpy(gFrameWrites.hudScale, scale, sizeof gFrameWrites.hudScale);
    memcpy(gFrameWrites.hudAlpha, alpha, sizeof gFrameWrites.hudAlpha);
    memcpy(gFrameWrites.hudGeneration, generation, sizeof gFrameWrites.hudGeneration);
}

// On false the three outputs are left as they were.
bool LastFadeStep(FadeDraw* seen, int16_t* level, int16_t* level2) {
    if (!gFadeStepWaiting) return false;
    *seen = gFadeStepSeen;
    *level = gFadeStepLevel;
    *level2 = gFadeStep2Level;
    return true;
}

bool RenderProbePositions(Vec3* eye, Vec3* target) {
    if (!gProbeWritten) return false;
    *eye = gRenderEyeProbe;
    *target = gRenderTargetProbe;
    return true;
}

// Called once a frame's values are complete. If two frames are posted before the game thread takes
// them, it gets the later camera pin but the sphere writes of both, oldest first.
void PostRenderHandover() {
    {
        std::lock_guard<std::mutex> lock(gSnapshotMutex);
        RenderHandover& H = gHandedOver;
        const RenderHandover& F = gFrameWrites;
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
        if (F.displayScaleSet) {
            H.displayScaleSet = 1;
            H.displayScale = F.displayScale;
        }
        if (F.hudEased) {
            H.hudEased = 1;
            memcpy(H.hudScale, F.hudScale, sizeof H.hudScale);
            memcpy(H.hudAlpha, F.hudAlpha, sizeof H.hudAlpha);
            memcpy(H.hudGeneration, F.hudGeneration, sizeof H.hudGeneration);
        }
        for (uint32_t i = 0; i < F.sphereCount; i++)
            Append(H.spheres, &H.sphereCount, kHandoverSpheres, F.spheres[i], &H.dropped);
        for (uint32_t i = 0; i < F.platformCount; i++)
            Append(H.platforms, &H.platformCount, kHandoverPlatforms, F.platforms[i], &H.dropped);
        for (uint32_t i = 0; i < F.spriteCount; i++)
            Append(H.sprites, &H.spriteCount, kHandoverSprites, F.sprites[i], &H.dropped);
        // Adds what this frame had already lost to what the merge above could not fit.
        H.dropped += F.dropped;
    }
    // Needs no lock, because gFrameWrites belongs to the render thread. Without the reset the next
    // frame would post the same list entries again.
    Clear(&gFrameWrites);
}

// Discards what has not been posted yet; values already in gHandedOver still reach the game
// thread.
void DropRenderHandover() {
    Clear(&gFrameWrites);
    gProbeWritten = false;
    gFadeStepWaiting = false;
}

// The result points to gApplying and holds until the next call. Each take must be followed by
// FinishRenderHandover: the next take resets gReleasingCount, and blocks picked here but not yet
// freed would be lost.
const RenderHandover* TakeRenderHandover() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    gApplying = gHandedOver;
    Clear(&gHandedOver);
    // Blocks freed before the render copy moved past them are no longer read by anyone.
    int kept = 0;
    gReleasingCount = 0;
    for (int i = 0; i < gRetiredCount; i++) {
        // A block retired while the stage had serial 41 carries 42. It stays in the list while the
        // render copy holds 41 and is picked once 42 or later has been taken.
        if (gTakenSerial >= gRetired[i].serial)
            gReleasing[gReleasingCount++] = gRetired[i].block;
        else
            gRetired[kept++] = gRetired[i];
    }
    gRetiredCount = kept;
    return &gApplying;
}

// Writes run in list order. If a sphere at A is listed with B and then C, it ends at C with B as
// prevCentre. Flags are only added, never cleared.
void ApplySpherePositions(const RenderHandover* H) {
    for (uint32_t i = 0; i < H->sphereCount; i++) {
        ColSphere* s = H->spheres[i].sphere;
        s->prevCentre = s->centre;
        s->centre = H->spheres[i].position;
        s->flags |= H->spheres[i].setFlags;
    }
}

// Call it after the values have been applied, since their pointers may lead into the blocks freed
// here. An unchanged loss count is not logged again, and the frees run outside the mutex.
void FinishRenderHandover(const RenderHandover* H) {
    if (H->dropped && H->dropped != gHandoverDroppedBefore)
        DebugPrintf("Render hand-over full: %u values from drawing were lost\n", H->dropped);
    gHandoverDroppedBefore = H->dropped;
    int n = gReleasingCount;
    gReleasingCount = 0;
    for (int i = 0; i < n; i++) FreeNow(gReleasing[i]);
}

// True means the list now owns the block and will free it later. False leaves it with the caller,
// who can free it at once: the render thread is not running, drawing is off, the list is full, or
// block is null.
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

// Frees the blocks without comparing serials, so drawing must have stopped first. The posted
// hand-over is cleared in the same locked step, because its pointers may lead into these blocks.
void ReleaseRetiredBlocks() {
    void* release[kJallocBlocks];
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(gSnapshotMutex);
        // Copied to a local array so that the frees can run after the mutex is released.
        for (int i = 0; i < gRetiredCount; i++) release[n++] = gRetired[i].block;
        gRetiredCount = 0;
        Clear(&gHandedOver);
    }
    for (int i = 0; i < n; i++) FreeNow(release[i]);
}

// Drops the entries without freeing them, so nothing here will release those blocks afterwards.
void ForgetRetiredBlocks() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    gRetiredCount = 0;
    gReleasingCount = 0;
}

// Blocks already picked by TakeRenderHandover but not yet freed are not included.
int RetiredBlockCount() {
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    return gRetiredCount;
}

// Also resets values that the render thread uses without a lock, so it must not be drawing
// meanwhile. With the serial back at 0, TakeSnapshot returns false until a new stage is opened.
// Retired blocks are forgotten, not freed, so ReleaseRetiredBlocks has to come first if they are
// to go back to the pool.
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
    gFadeStepWaiting = false;
    gHandoverDroppedBefore = 0;
    gRetiredCount = 0;
    gReleasingCount = 0;
}
