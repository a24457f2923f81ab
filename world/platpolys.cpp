// A platform's collision triangles: built from its model's root mesh when it is placed, and kept
// in world space as it moves, turns and grows, at most once a tick.
#include <cmath>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/model.h"
#include "core/vecops.h"
#include "world/collisiontri.h"
#include "world/platforms.h"

namespace {

const Mesh* PlatformMesh(const Platform* p) {
    if (p->flags & (kPlatNoModel | kPlatHidden)) return nullptr;
    const Actor* a = &p->actor;
    const Mesh* mesh = a->model && a->model->root ? a->model->root->mesh : nullptr;
    return mesh && mesh->triCount > 0 && mesh->positions && mesh->corners ? mesh : nullptr;
}

// A corner index the bank loader let through out of range is the origin here.
Vec3 Corner(const Mesh* mesh, int32_t tri, int k) {
    uint16_t c = mesh->corners[tri * 3 + k];
    return c < mesh->vertCount ? mesh->positions[c] : Vec3{0.0f, 0.0f, 0.0f};
}

Vec3 Scaled(const Vec3& v, const Vec3& s, float yOffset) { return {v.x * s.x, v.y * s.y + yOffset, v.z * s.z}; }

// The block lives with the platform and is kept across rebuilds, so its surface kind stays.
CollisionTriangle* PlatformPlanes(Platform* p, const Mesh* mesh) {
    if (!p->actor.planes)
        p->actor.planes = static_cast<CollisionTriangle*>(
            Jalloc(mesh->triCount * (int32_t)sizeof(CollisionTriangle), 1, "Plat_Plane"));
    return p->actor.planes;
}

bool SameScale(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void TurnPolys(Platform* p, const Mesh* mesh, CollisionTriangle* tris, float yOffset, bool keepEdges) {
    const Actor* a = &p->actor;
    Matrix turn;
    QuatToMatrix(&a->rotation, &turn);
    for (int32_t i = 0; i < mesh->triCount; i++) {
        CollisionTriangle* t = &tris[i];
        for (int k = 0; k < 3; k++) {
            Vec3 v = Scaled(Corner(mesh, i, k), a->scale, yOffset);
            Vec3& r = t->vertices[k];
            TransformPoint(&turn, v.x, v.y, v.z, &r.x, &r.y, &r.z);
        }
        Vec3 ab = VecSub(t->vertices[1], t->vertices[0]);
        Vec3 ac = VecSub(t->vertices[2], t->vertices[0]);
        VecCross(&t->normal, &ab, &ac);
        VecNormalize(&t->normal);
        for (Vec3& v : t->vertices) v = VecAdd(v, a->position);
        if (keepEdges) RefreshPoly(t);
        else PreparePoly(t);
    }
    p->polyScale = a->scale;
    p->polysTurned = a->rotation.w != 1.0f;
}

void IgnoreInnerEdges(Platform* p, const Mesh* mesh) {
    if (p->actor.planes)
        for (int32_t i = 0; i < mesh->triCount; i++) DisableInnerEdges(mesh->triCount, p->actor.planes, i);
}

}  // namespace

void TransformPlatformPolys(Platform* p, float yOffset) {
    const Mesh* mesh = PlatformMesh(p);
    CollisionTriangle* tris = mesh ? PlatformPlanes(p, mesh) : nullptr;
    if (!tris) return;
    p->lastRefreshTick = (uint16_t)gFrameCount;
    p->polyYOffset = yOffset;
    TurnPolys(p, mesh, tris, yOffset, false);
}

void BuildPlatformCollision(Platform* p, float yOffset) {
    const Mesh* mesh = PlatformMesh(p);
    if (!mesh) return;
    TransformPlatformPolys(p, yOffset);
    Actor* a = &p->actor;
    if (p->scaleAnim) p->scaleAnim->minimum = a->scale;
    for (int32_t i = 0; i < mesh->triCount; i++)
        for (int k = 0; k < 3; k++) {
            Vec3 v = Scaled(Corner(mesh, i, k), a->scale, 0.0f);
            a->radius = std::fmax(a->radius, VecLength(v));
            p->halfExtents.x = std::fmax(p->halfExtents.x, std::fabs(v.x));
            p->halfExtents.y = std::fmax(p->halfExtents.y, std::fabs(v.y));
            p->halfExtents.z = std::fmax(p->halfExtents.z, std::fabs(v.z));
        }
    IgnoreInnerEdges(p, mesh);
}

bool PlatformPolysStale(const Platform* p) { return p->lastRefreshTick != (uint16_t)gFrameCount; }

void RefreshPlatformPolys(Platform* p) {
    const Mesh* mesh = PlatformMesh(p);
    if (!mesh || (p->flags & kPlatStatic)) return;
    CollisionTriangle* tris = p->actor.planes;
    if (!tris) {
        // Hidden by the level file, its triangles went; shown again, it needs them afresh.
        TransformPlatformPolys(p, p->polyYOffset);
        IgnoreInnerEdges(p, mesh);
        return;
    }
    p->lastRefreshTick = (uint16_t)gFrameCount;
    const Actor* a = &p->actor;
    // Only moved: the planes keep their normals and edges; a grown or once-turned platform does not.
    if (!p->spin && a->rotation.w == 1.0f && !p->polysTurned && SameScale(a->scale, p->polyScale)) {
        for (int32_t i = 0; i < mesh->triCount; i++) {
            CollisionTriangle* t = &tris[i];
            for (int k = 0; k < 3; k++) t->vertices[k] = VecAdd(Scaled(Corner(mesh, i, k), a->scale, p->polyYOffset), a->position);
            t->d = -VecDot(t->normal, t->vertices[0]);
        }
        return;
    }
    TurnPolys(p, mesh, tris, p->polyYOffset, true);
}

void SetPlatformSurface(Platform* p, uint8_t value) {
    if (p) SetObjectSurface(&p->actor, value);
}
