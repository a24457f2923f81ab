// The world pass (render thread): the snapshot's actors node by node, and the water meshes'
// texture-coordinate changes that the game thread queues for it.
#include "render/objects.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "core/config.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/drawsync.h"
#include "core/snapshot.h"
#include "core/vecset.h"
#include "platform/plat_clock.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/overlays.h"
#include "render/pose.h"
#include "render/sprites.h"
#include "core/components.h"
#include "core/model.h"

// Walks each snapshot actor's model tree, building matrices on two stacks, one that places
// vertices and one that only turns normals, and passes each node's mesh on with the camera's view
// applied. DrawObjects prepares scene, view and stacks, then sorts actors into passes by their
// root node's flags. DrawObject fills gObject, which the node functions read, so one object is
// drawn at a time. The walk also hands sprite sizes, sphere positions and platform tags back to
// the game. Texture-coordinate changes wait in a queue and are applied before the first mesh is
// drawn.
uint32_t gObjectsDrawn = 0;
uint32_t gMeshDrawCalls = 0;
uint8_t gOverlayPass = 0;
uint64_t gObjectPassTicks = 0;

namespace {

constexpr int kMaxNodeDepth = 32;

// What the tree being drawn shares.
struct ObjectDraw {
    const ActorRenderRecord* record;
    float scale[3];
    float alphaPercent;
    bool squashed;
    float squash[2];  // across, along
    bool hand;
    int depth;
    // The key scale of the parent at each depth, which stretches only the children's offsets;
    // entry 0 is all ones for the root.
    float parentScale[kMaxNodeDepth][3];
};
ObjectDraw gObject;

bool ShineNode(const ModelNode* node) {
    static const char* const kNames[] = {"GShinL", "GShinR", "swGShin", "loGShin"};
    for (const char* n : kNames)
        if (strncmp(node->name, n, sizeof node->name) == 0) return true;
    return false;
}

// Scales the node's alpha by the object's percentage: 200 at 50 percent gives 100. It is clamped
// before the cast, since a float beyond the byte's range has no defined result.
uint8_t NodeAlpha(const ModelNode* node) {
    float a = float(node->alpha) * (gObject.alphaPercent / 100.0f);
    return a >= 255.0f ? 255 : a <= 0.0f ? 0 : uint8_t(a);
}

// Sprites of a node: size and alpha go back to the game, the world position to this frame's
// sprite copies.
void PlaceNodeSprites(const ModelNode* node, const float s[3]) {
    if (!node->sprites) return;
    // The node's own scale is still on the stack here, so the sprite offsets are scaled with the
    // mesh.
    const Matrix& top = gMatrixStackA.slots[gMatrixStackA.top];
    for (int i = 0; i < node->spriteCount; i++) {
        const ModelSprite& ms = node->sprites[i];
        if (!ms.sprite) continue;
        float w = float(ms.width) * gObject.scale[0] * s[0], h = float(ms.height) * gObject.scale[1] * s[1];
        if (gObject.squashed) w *= gObject.squash[0], h *= gObject.squash[1];
        // Clamping before narrowing keeps an oversized sprite at 65535 instead of wrapping it
        // round to a small one.
        auto size = [](float v) { return uint16_t(v <= 0.0f ? 0 : v >= 65535.0f ? 65535 : int32_t(v)); };
        uint32_t a = uint32_t(node->alpha) * gObject.record->alpha / 100;
        uint8_t alpha = uint8_t(a > 255 ? 255 : a);
        HandoverSprite(ms.sprite, size(w), size(h), alpha, alpha < 255 ? 1 : 0);
        float x, y, z;
        TransformPoint(&top, ms.x, ms.y, ms.z, &x, &y, &z);
        for (uint32_t k = 0; k < gRenderSnapshot.spriteCount; k++) {
            SpriteDraw& d = gRenderSnapshot.sprites[k];
            if (d.sprite != ms.sprite) continue;
            d.position[0] = x, d.position[1] = y, d.position[2] = z;
        }
    }
}

}  // namespace

// Compares squares, so no root is needed: a draw distance of 100 and a radius of 20 keep an actor
// up to a squared distance of 14400.
bool ActorInDrawRange(const Actor* actor) {
    float reach = gDrawDistance + actor->radius;
    return reach * reach >= actor->cameraDistSq;
}

// Draws a node, then its children, then its siblings. Each node pushes two matrices on stack A and
// one on B, and every path through the loop must pop exactly those, or later nodes would be
// misplaced.
void DrawModelNode(ModelNode* node, float t) {
    for (; node; node = node->sibling) {
        // Tested before anything is pushed, so returning leaves both stacks as the caller had
        // them.
        if (gObject.depth >= kMaxNodeDepth - 1 || gMatrixStackA.top + 3 >= kMatrixStackDepth ||
            gMatrixStackB.top + 2 >= kMatrixStackDepth) {
            DebugPrintf("Model tree too deep to draw - Object could not be drawn\n");
            return;
        }
        Vec3 s = {1, 1, 1}, p = {0, 0, 0};
        SampleVecTrack(node->scaleKeys, node->scaleKeyCount, t, &s);
        SampleVecTrack(node->posKeys, node->posKeyCount, t, &p);
        if (node == gObject.record->stats.liftNode) p.y += gObject.record->stats.liftHeight;
        // Rotation keys run on a 40-frame cycle from 1 to 40: frame 85 gives 6. This node's scale
        // and position were already sampled at the caller's time.
        if ((node->drawFlags & kNodeSpinTrack) && node->rotKeyCount >= 2)
            t = float(gRenderSnapshot.scene.frameCount % 40 + 1);
        Quat nodeRot = {0, 0, 0, 1};
        SampleRotTrack(node->rotKeys, node->rotKeyCount, t, &nodeRot);
        if (nodeRot.x == 0 && nodeRot.y == 0 && nodeRot.z == 0 && nodeRot.w == 0) nodeRot.w = 1;
        Matrix R;
        QuatToMatrix(&nodeRot, &R);

        if (node->sphere && node->sphere->turnPlatformTag) {
            Quat objRot = {gObject.record->rotation[0], gObject.record->rotation[1], gObject.record->rotation[2],
                           gObject.record->rotation[3]};
            Quat turned;
            QuatMultiply(&turned, &objRot, &nodeRot);
            HandoverPlatformTag(node->sphere->turnPlatformTag, kHandoverRotation, Vec3{}, turned);
        }

        const float* ps = gObject.parentScale[gObject.depth];
        // The normal stack takes the matrix while it is a pure rotation; the offset is written in
        // afterwards, for the vertex stack only.
        PushMatrixB(&R);
        R.m[12] = p.x * gObject.scale[0] * ps[0];
        R.m[13] = p.y * gObject.scale[1] * ps[1];
        R.m[14] = p.z * gObject.scale[2] * ps[2];
        PushMatrix(&R);
        const float sk[3] = {s.x, s.y, s.z};
        // Kept apart from the rotation and offset so that it can be popped before the children,
        // whose meshes must not inherit this node's key scale.
        Matrix S = MakeScaleMatrix(gObject.scale[0] * s.x, gObject.scale[1] * s.y, gObject.scale[2] * s.z);
        PushMatrix(&S);

        uint8_t alpha = 255;
        if (gAlphaTextures && !gOverlayPass && (node->drawFlags & kNodeTransparent)) alpha = NodeAlpha(node);

        if (node->displayList) {
            DebugPrintf("The PC version does not support drawlists! - Object could not be drawn");
            PopMatrix();
            PopMatrix();
            PopMatrixB();
            continue;
        }

        Mesh* mesh = node->mesh;
        if (mesh && mesh->triCount >= 1 && mesh->positions) {
            if (node->drawFlags & kNodeUnlit) {
                gMeshLighting = 0;
            } else {
                gSmoothShading = (node->drawFlags & kNodeSmooth) ? 1 : 0;
                gMeshLighting = 6;
            }
            gTextureOverride = 0;
            if (gObject.hand && gRenderSnapshot.scene.handShineTexture && ShineNode(node))
                gTextureOverride = gRenderSnapshot.scene.handShineTexture;
            // Bit 1 marks an alpha below 250: 249 sets it, 250 does not.
            if (gRenderMode != 0)
                gSwRasterFlags = uint8_t(((node->drawFlags & kNodeKeyFF) ? 1 : 0) | (alpha < 250 ? 2 : 0));
            Matrix vm;
            MultiplyMatrix(&gMatrixStackA.slots[gMatrixStackA.top], &gViewMatrix, &vm);
            DrawMesh(mesh, vm, gMatrixStackB.slots[gMatrixStackB.top], alpha);
        }

        PlaceNodeSprites(node, sk);

        if (ColSphere* sphere = node->sphere) {
            float x, y, z;
            TransformPoint(&gMatrixStackA.slots[gMatrixStackA.top], 0, 0, 0, &x, &y, &z);
            HandoverSpherePosition(sphere, Vec3{x, y, z}, kSphereWorldPosition);
            if (sphere->carryPlatformTag)
                HandoverPlatformTag(sphere->carryPlatformTag, kHandoverPosition, Vec3{x, y, z}, Quat{0, 0, 0, 1});
        }

        // Drops only the scale; the rotation and offset stay for the children and go with the
        // second pop.
        PopMatrix();
        if (node->child) {
            gObject.depth++;
            memcpy(gObject.parentScale[gObject.depth], sk, sizeof sk);
            DrawModelNode(node->child, t);
            gObject.depth--;
        }
        PopMatrix();
        PopMatrixB();
    }
}

// Alpha 0 skips the whole walk, so such a record hands back no sphere positions, sprites or
// platform tags either. The pops at the end mirror the pushes, with two more on each stack when
// squashed.
void DrawObject(ActorRenderRecord* r) {
    if (!r || r->alpha == 0 || !r->model || !r->model->root) return;
    Matrix T = MakeTranslationMatrix(r->position[0], r->position[1], r->position[2]);
    PushMatrix(&T);
    gObject.squashed = r->stats.squashAmount != 0.0f;
    if (gObject.squashed) {
        gObject.squash[0] = r->stats.squashAcross, gObject.squash[1] = r->stats.squashAlong;
        // The squash works along the y axis of its own frame: QI turns a point into that frame, S
        // scales it and Q turns it back. On stack B the two turns cancel, so normals keep only the
        // object's rotation.
        Quat q = r->stats.squashAxis, inv = q;
        inv.w = -inv.w;
        Matrix S = MakeScaleMatrix(gObject.squash[0], gObject.squash[1], gObject.squash[0]), Q, SQ, QI;
        QuatToMatrix(&q, &Q);
        QuatToMatrix(&inv, &QI);
        MultiplyMatrix(&S, &Q, &SQ);
        PushMatrix(&SQ);
        PushMatrixB(&Q);
        PushMatrix(&QI);
        PushMatrixB(&QI);
    }
    Quat rq = {r->rotation[0], r->rotation[1], r->rotation[2], r->rotation[3]};
    // An all-zero quaternion describes no rotation, so it is read as unturned.
    if (rq.x == 0 && rq.y == 0 && rq.z == 0 && rq.w == 0) rq.w = 1;
    Matrix Rm;
    QuatToMatrix(&rq, &Rm);
    PushMatrix(&Rm);
    PushMatrixB(&Rm);
    gObject.record = r;
    memcpy(gObject.scale, r->scale, sizeof gObject.scale);
    gObject.alphaPercent = float(r->alpha);
    gObject.hand = r->actor && r->actor == gRenderSnapshot.handActor;
    gObject.depth = 0;
    gObject.parentScale[0][0] = gObject.parentScale[0][1] = gObject.parentScale[0][2] = 1.0f;
    DrawModelNode(r->model->root, r->animTime);
    PopMatrix();
    PopMatrix();
    PopMatrixB();
    if (gObject.squashed) {
        PopMatrix();
        PopMatrix();
        PopMatrixB();
        PopMatrixB();
    }
}

namespace {
enum Pass { kPassOpaque, kPassTransparent, kPassOverlay };

// Only the root's flags pick the pass, and overlay wins over transparent, so an actor is drawn in
// one pass with all its nodes.
void DrawPass(Pass pass) {
    RenderSnapshot& R = gRenderSnapshot;
    for (uint32_t i = 0; i < R.actorCount; i++) {
        ActorRenderRecord* r = &R.actors[i];
        if (!r->model || !r->model->root) continue;
        uint16_t f = r->model->root->drawFlags;
        Pass p = (f & kNodeOverlay) ? kPassOverlay : (f & kNodeTransparent) ? kPassTransparent : kPassOpaque;
        if (p != pass) continue;
        gDrawingHandOrBall = r->actor && (r->actor == R.handActor || r->actor == R.ballActor) ? 1 : 0;
        DrawObject(r);
    }
    gDrawingHandOrBall = 0;
}
}  // namespace

void DrawObjects() {
    uint64_t start = PlatQueryCounter();
    RenderSnapshot& R = gRenderSnapshot;
    LoadRenderScene();
    ApplyModelUVRequests();
    gViewCamera.eye = R.camera.position;
    gViewCamera.lookAt = R.lookAt;
    gViewCamera.yaw = R.camera.angles.y;
    const Vec3& up = R.cameraUp;
    // A zero up vector gives no direction to build a view from, so world y stands in.
    gViewCamera.up = up.x == 0.0f && up.y == 0.0f && up.z == 0.0f ? Vec3{0.0f, 1.0f, 0.0f} : up;
    SetViewFromCamera();
    InitMatrixStacks();
    // Opaque meshes and the first sprites lose pixels whose alpha does not exceed the reference.
    // The test is opened up before the transparent pass, where faint pixels must survive.
    SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
    SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    SetRenderState(D3DRENDERSTATE_ALPHAREF, 0xFFD0);

    DrawPass(kPassOpaque);
    bool sprites = R.spriteCount != 0;
    if (sprites) DrawSprites();
    SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS);
    DrawPass(kPassTransparent);
    if (sprites) DrawOnTopSprites();
    // In other states the overlay actors are skipped along with these effects. While gOverlayPass
    // is set, DrawModelNode draws its nodes at full alpha.
    if (R.gameState == 4 || R.gameState == 5) {
        gOverlayPass = 1;
        DrawPass(kPassOverlay);
        gOverlayPass = 0;
        DrawActorShadows();
        DrawDecals();
        DrawBolts();
        DrawBlurs();
    }
    SetViewIdentity();
    // Over everything: the world nearer the eye than a foreground object (the cockpit's deck) must
    // not hide it.
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    // With depth testing off, array order decides what covers what: a later object is drawn over
    // an earlier one.
    for (uint32_t i = 0; i < R.foregroundCount; i++) DrawObject(&R.foreground[i]);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    gObjectPassTicks = PlatQueryCounter() - start;
}

// ---- texture-coordinate animation of water meshes ----
//
// The game thread asks; the render thread, the only reader of the coordinates while it draws,
// applies the changes at the start of its next world pass. With no frames being drawn they
// apply at once.

namespace {

// A scroll uses the shifts and scales, a ripple only the frame, which is taken when the change is
// asked for so that waiting does not alter the wave.
struct UVRequest {
    Mesh* mesh;
    uint8_t ripple;
    float du, dv;
    float scaleX, scaleZ;
    uint32_t frame;
};
constexpr int kUVRequests = 64;
std::mutex gUVMutex;
UVRequest gUVQueue[kUVRequests];
int gUVQueued = 0;
bool gUVOverflowLogged = false;

int32_t Trunc(float v) {
    if (!(v > -2147483520.0f)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483520.0f) return INT32_MAX;
    return int32_t(v);
}

// Turns a movement in world units into texture units per triangle, u following z and v following
// x. With a u span of 1024, a z extent of 64 and du of 2, u moves by 1024 * 2 / 64 = 32.
void Scroll(Mesh* m, float du, float dv, float scaleX, float scaleZ) {
    for (int t = 0; t < m->triCount; t++) {
        uint16_t* uv = m->uvs + 6 * t;
        int32_t u[3] = {uv[0], uv[2], uv[4]}, v[3] = {uv[1], uv[3], uv[5]};
        int32_t spanU = std::max(std::abs(u[0] - u[1]), std::abs(u[0] - u[2]));
        int32_t spanV = std::max(std::abs(v[0] - v[1]), std::abs(v[0] - v[2]));
        const Vec3& a = m->positions[m->corners[3 * t]];
        const Vec3& b = m->positions[m->corners[3 * t + 1]];
        const Vec3& c = m->positions[m->corners[3 * t + 2]];
        int32_t extentX = Trunc(std::max(std::fabs(a.x - b.x), std::fabs(a.x - c.x)));
        int32_t extentZ = Trunc(std::max(std::fabs(a.z - b.z), std::fabs(a.z - c.z)));
        if (scaleX != 0.0f) extentX = Trunc(float(extentX) * scaleX);
        if (scaleZ != 0.0f) extentZ = Trunc(float(extentZ) * scaleZ);
        int32_t shiftU = extentZ != 0 ? Trunc(float(spanU) * du / float(extentZ)) : 0;
        int32_t shiftV = extentX != 0 ? Trunc(float(spanV) * dv / float(extentX)) : 0;
        bool wrapU = false, wrapV = false;
        for (int k = 0; k < 3; k++) {
            uv[2 * k] = uint16_t(uv[2 * k] + shiftU);
            uv[2 * k + 1] = uint16_t(uv[2 * k + 1] + shiftV);
            // A step below 0 wraps the 16-bit value high, so one test catches both ends: 10 - 32
            // becomes 65514.
            wrapU |= uv[2 * k] >= 32768;
            wrapV |= uv[2 * k + 1] >= 32768;
        }
        for (int k = 0; k < 3; k++) {
            // All three corners jump together, so the triangle's mapping keeps its shape: 65514 +
            // 1024 wraps to 1002.
            if (wrapU) uv[2 * k] = uint16_t(shiftU > 0 ? uv[2 * k] - spanU : uv[2 * k] + spanU);
            if (wrapV) uv[2 * k + 1] = uint16_t(shiftV > 0 ? uv[2 * k + 1] - spanV : uv[2 * k + 1] + spanV);
        }
    }
}

// The offset comes from the corner's position and the frame alone, so corners that share a
// position move alike in every triangle.
void Ripple(Mesh* m, uint32_t n) {
    for (int t = 0; t < m->triCount; t++) {
        uint16_t* uv = m->uvs + 6 * t;
        bool wrapU = false, wrapV = false;
        for (int k = 0; k < 3; k++) {
            const Vec3& p = m->positions[m->corners[3 * t + k]];
            int16_t s = int16_t(Trunc(p.x + p.y + p.z));
            uv[2 * k] = uint16_t(uv[2 * k] + Trunc(SinWave(20, float(s), int32_t(n)) * 8));
            uv[2 * k + 1] = uint16_t(uv[2 * k + 1] + Trunc(SinWave(20, float(s / 2), int32_t(n)) * 8));
            wrapU |= uv[2 * k] >= 32768;
            wrapV |= uv[2 * k + 1] >= 32768;
        }
        for (int k = 0; k < 3; k++) {
            if (wrapU) uv[2 * k] = uint16_t(uv[2 * k] + 1024);
            if (wrapV) uv[2 * k + 1] = uint16_t(uv[2 * k + 1] + 1024);
        }
    }
}

void Apply(const UVRequest& r) {
    if (r.ripple)
        Ripple(r.mesh, r.frame);
    else
        Scroll(r.mesh, r.du, r.dv, r.scaleX, r.scaleZ);
}

// Checks the pointers here because Scroll and Ripple follow them untested. A full queue drops the
// request and logs it once, until the render thread next empties the queue.
void Request(const UVRequest& r) {
    Mesh* m = r.mesh;
    if (!m || m->triCount <= 0 || !m->uvs || !m->positions || !m->corners) return;
    if (!RenderThreadRunning() || !gDrawingEnabled) {
        Apply(r);
        return;
    }
    std::lock_guard<std::mutex> lock(gUVMutex);
    if (gUVQueued < kUVRequests) {
        gUVQueue[gUVQueued++] = r;
        return;
    }
    if (!gUVOverflowLogged) DebugPrintf("Too many water texture changes waiting for drawing: dropped\n");
    gUVOverflowLogged = true;
}

}  // namespace

void ScrollModelUVs(Actor* actor, float du, float dv) {
    if (!actor || !actor->model || !actor->model->root) return;
    // Only the root node's mesh is scrolled; the scales go along because Scroll needs the
    // triangle's size in the world, not in the model.
    Request({actor->model->root->mesh, 0, du, dv, actor->scale.x, actor->scale.z, 0});
}

void RippleModelUVs(ModelNode* node) {
    if (!node || gRenderMode != 0) return;
    Request({node->mesh, 1, 0, 0, 0, 0, gFrameCount});
}

void ApplyModelUVRequests() {
    UVRequest now[kUVRequests];
    int count;
    {
        // The batch is copied out so that the game thread is not held up on the lock while meshes
        // are rewritten.
        std::lock_guard<std::mutex> lock(gUVMutex);
        count = gUVQueued;
        memcpy(now, gUVQueue, sizeof(UVRequest) * size_t(count));
        gUVQueued = 0;
        gUVOverflowLogged = false;
    }
    for (int i = 0; i < count; i++) Apply(now[i]);
}

void DropModelUVRequests() {
    std::lock_guard<std::mutex> lock(gUVMutex);
    gUVQueued = 0;
}
