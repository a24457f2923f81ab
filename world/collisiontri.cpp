// Preparing collision triangles from model meshes, flagging their inner edges, and the point,
// edge and ray tests against one triangle.
#include "world/collisiontri.h"

#include <cmath>
#include <cstring>

#include "core/actor.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/model.h"
#include "core/vecops.h"

namespace {

// Plane constant, projection axes and 2-D terms; shared by the first preparation and a refresh.
void PreparePlane(CollisionTriangle* t) {
    // The normal and the corners must be set before this runs, since every other term here is
    // derived from them.
    const Vec3* n = &t->normal;
    t->d = -VecDot(*n, t->vertices[0]);
    float ax = fabsf(n->x), ay = fabsf(n->y), az = fabsf(n->z);
    // The axis with the largest normal component is dropped, so the projection on the other two
    // keeps as much area as possible. A floor with normal (0, 1, 0) gets U = 2 and V = 0, that is
    // z and x.
    if (ax >= ay && ax >= az) {
        t->axisU = 1, t->axisV = 2;
    } else if (ay >= az) {
        t->axisU = 2, t->axisV = 0;
    } else {
        t->axisU = 0, t->axisV = 1;
    }
    const Vec3 *A = &t->vertices[0], *B = &t->vertices[1], *C = &t->vertices[2];
    t->edge2D[0] = VecAxis(*B, t->axisU) - VecAxis(*A, t->axisU);
    t->edge2D[1] = VecAxis(*C, t->axisU) - VecAxis(*A, t->axisU);
    t->edge2D[2] = VecAxis(*B, t->axisV) - VecAxis(*A, t->axisV);
    t->edge2D[3] = VecAxis(*C, t->axisV) - VecAxis(*A, t->axisV);
}

// Compares squared lengths, which saves a square root; a distance of exactly within does not count
// as near.
bool Near(const Vec3* a, const Vec3* b, float within) {
    Vec3 d = VecSub(*a, *b);
    return VecDot(d, d) < within * within;
}

}  // namespace

void PreparePoly(CollisionTriangle* t) {
    PreparePlane(t);
    for (int k = 0; k < 3; k++) {
        Vec3 e = VecSub(t->vertices[(k + 1) % 3], t->vertices[k]);
        float len = VecLength(e);
        t->edgeLen[k] = len;
        // An edge of zero length keeps a zero direction instead of dividing by zero.
        if (len != 0.0f) e = {e.x / len, e.y / len, e.z / len};
        t->edgeDir[k] = e;
    }
}

// The caller moves the corners and turns the normal first. The move has to be rigid: the stored
// lengths are used to make the directions unit length, so a change of scale would spoil them.
void RefreshPoly(CollisionTriangle* t) {
    PreparePlane(t);
    for (int k = 0; k < 3; k++) {
        Vec3 e = VecSub(t->vertices[(k + 1) % 3], t->vertices[k]);
        float len = t->edgeLen[k];
        // An ignored edge divides by -1 here and gets a direction of no use; DistToPolyEdges skips
        // such an edge before it reads the direction.
        if (len != 0.0f) e = {e.x / len, e.y / len, e.z / len};
        t->edgeDir[k] = e;
    }
}

// The caller provides room in out for triCount triangles. Without prepare only the corners are
// written, still relative to the mesh origin; the surface value is not touched in either case.
float BuildMeshPolys(const Mesh* mesh, const Vec3* position, CollisionTriangle* out, const Vec3* scale,
                     const Quat* rotation, int prepare) {
    if (!mesh || !out || mesh->triCount < 1 || !mesh->positions || !mesh->corners) return 0.0f;
    Matrix turn;
    QuatToMatrix(rotation, &turn);
    float radius = 0.0f;
    for (int32_t i = 0; i < mesh->triCount; i++) {
        CollisionTriangle* t = &out[i];
        for (int k = 0; k < 3; k++) {
            uint16_t c = mesh->corners[i * 3 + k];
            // The bank loader checks corners against the vertex count; a bad one is the origin here.
            Vec3 v = c < mesh->vertCount ? mesh->positions[c] : Vec3{0.0f, 0.0f, 0.0f};
            // Scale is applied before the turn, so it acts along the mesh's own axes.
            v = {v.x * scale->x, v.y * scale->y, v.z * scale->z};
            Vec3 r;
            TransformPoint(&turn, v.x, v.y, v.z, &r.x, &r.y, &r.z);
            // Measured before position is added, so the radius is about the mesh origin and not
            // the world's.
            float reach = VecLength(r);
            if (reach > radius) radius = reach;
            t->vertices[k] = r;
        }
        if (!prepare) continue;
        Vec3 ab = VecSub(t->vertices[1], t->vertices[0]);
        Vec3 ac = VecSub(t->vertices[2], t->vertices[0]);
        // The corner order decides the front: the normal is AB x AC, and RayDownPoly accepts only
        // triangles whose normal points upward.
        VecCross(&t->normal, &ab, &ac);
        VecNormalize(&t->normal);
        for (Vec3& v : t->vertices) v = VecAdd(v, *position);
        PreparePoly(t);
    }
    // This needs a second pass: an inner edge is marked on both triangles, and PreparePoly would
    // overwrite the mark on a triangle that was still to be prepared.
    if (prepare)
        for (int32_t i = 0; i < mesh->triCount; i++) DisableInnerEdges(mesh->triCount, out, i);
    return radius;
}

// Starting at i + 1 is enough when it is called for each i in turn, because a match marks both
// triangles at once. The plane of triangle i must already be prepared.
void DisableInnerEdges(int32_t count, CollisionTriangle* tris, int32_t i) {
    CollisionTriangle* t = &tris[i];
    const Vec3* tv = t->vertices;
    if (Near(&tv[0], &tv[1], 0.001f) || Near(&tv[1], &tv[2], 0.001f) || Near(&tv[2], &tv[0], 0.001f)) {
        t->edgeLen[0] = t->edgeLen[1] = t->edgeLen[2] = kIgnoredEdge;
        return;
    }
    for (int32_t j = i + 1; j < count; j++) {
        CollisionTriangle* u = &tris[j];
        bool coplanar = true;
        // All three corners of the other triangle must lie within 0.01 of this plane; a fold
        // between two triangles therefore keeps its edge.
        for (const Vec3& v : u->vertices)
            if (fabsf(VecDot(t->normal, v) + t->d) > 0.01f) coplanar = false;
        if (!coplanar) continue;
        for (int k = 0; k < 3; k++) {
            const Vec3* a = &tv[k];
            const Vec3* b = &tv[(k + 1) % 3];
            for (int m = 0; m < 3; m++) {
                int n = (m + 1) % 3;
                const Vec3* um = &u->vertices[m];
                const Vec3* un = &u->vertices[n];
                // Both directions are compared, since two neighbours with the same winding run
                // along their shared edge in opposite ways.
                if ((Near(um, a, 0.01f) && Near(un, b, 0.01f)) || (Near(um, b, 0.01f) && Near(un, a, 0.01f))) {
                    t->edgeLen[k] = kIgnoredEdge;
                    u->edgeLen[m] = kIgnoredEdge;  // U's edge m runs from corner m to m+1
                }
            }
        }
    }
}

// Finds only an exact zero extent on an axis. Corners in a slanting line, such as (0,0), (1,1),
// (2,2), pass here and are caught by the zero determinant in PointInPoly.
bool PolyDegenerate(const CollisionTriangle* t) {
    return (t->edge2D[2] == 0.0f && t->edge2D[3] == 0.0f) || (t->edge2D[0] == 0.0f && t->edge2D[1] == 0.0f);
}

// Solves p - A = tt * (B - A) + s * (C - A) in the two projected axes. With A (0,0), B (4,0), C
// (0,4) and p (1,1), den is 16, s is 0.25 and tt is 0.25; their sum of 0.5 is below 1, so p is
// inside.
bool PointInPoly(const Vec3* p, const CollisionTriangle* t) {
    // A triangle seen edge-on has no inside, and its terms would divide by zero.
    if (PolyDegenerate(t)) return false;
    const float* e = t->edge2D;
    float a = VecAxis(*p, t->axisU) - VecAxis(t->vertices[0], t->axisU);
    float b = VecAxis(*p, t->axisV) - VecAxis(t->vertices[0], t->axisV);
    float s, tt;
    // With no U extent on AB the general form would divide by e[0], so s comes from the U equation
    // alone and tt from the V equation.
    if (e[0] == 0.0f) {
        s = a / e[1];
        if (s < -0.001f || s > 1.001f) return false;
        tt = (b - e[3] * s) / e[2];
    } else {
        float den = e[3] * e[0] - e[1] * e[2];
        if (den == 0.0f) return false;
        s = (e[0] * b - e[2] * a) / den;
        if (s < -0.001f || s > 1.001f) return false;
        tt = (a - e[1] * s) / e[0];
    }
    return tt >= -0.001f && s + tt <= 1.001f;
}

float DistToPolyEdges(const Vec3* p, const CollisionTriangle* t, float radius, Vec3* out) {
    for (int k = 0; k < 3; k++) {
        if (t->edgeLen[k] == kIgnoredEdge) continue;
        Vec3 rel = VecSub(*p, t->vertices[k]);
        float along = VecDot(t->edgeDir[k], rel);
        // Beyond either end the closest point is a corner, which this test leaves out.
        if (along < 0.0f || along > t->edgeLen[k]) continue;
        Vec3 c;
        VecAddScaled(&c, &t->vertices[k], &t->edgeDir[k], along);
        Vec3 d = VecSub(c, *p);
        float sq = VecDot(d, d);
        if (sq < radius * radius) {
            *out = c;
            return sqrtf(sq);
        }
    }
    return 0.0f;
}

float RayDownPoly(const Vec3* p, const CollisionTriangle* t, Vec3* hit, float maxDrop) {
    if (t->normal.y <= 0.0f || PolyDegenerate(t)) return kRayMiss;
    // Distance to the plane divided by normal.y gives the vertical drop. For a floor at y = 2, d
    // is -2, and a point at y = 5 drops 3.
    float h = (VecDot(t->normal, *p) + t->d) / t->normal.y;
    if (!(h > 0.0f && h < maxDrop)) return kRayMiss;
    *hit = {p->x, p->y - h, p->z};
    // The hit point is already written when this test fails, so callers must go by the return
    // value.
    return PointInPoly(hit, t) ? h : kRayMiss;
}

// The normal must be unit length. The length of v is lost, so a caller that needs the speed saves
// it first. With n = (0, 1, 0), (0.6, -0.8, 0) becomes (0.6, 0.8, 0).
void ReflectVector(Vec3* v, const Vec3* n) {
    VecNormalize(v);
    float k = 2.0f * VecDot(*n, *v);
    *v = {v->x - k * n->x, v->y - k * n->y, v->z - k * n->z};
    VecNormalize(v);
}

int32_t ActorPolyCount(const Actor* actor) {
    const ModelNode* root = actor && actor->model ? actor->model->root : nullptr;
    return root && root->mesh && root->mesh->triCount > 0 ? root->mesh->triCount : 0;
}

void SetObjectSurface(Actor* actor, uint8_t value) {
    int32_t n = ActorPolyCount(actor);
    if (!actor->planes) return;
    // The planes array must hold an entry for each triangle of the root mesh, as that count bounds
    // the writes.
    for (int32_t i = 0; i < n; i++) actor->planes[i].surface = value;
}

void CopyFaceData(ModelNode* node) {
    Mesh* mesh = node ? node->mesh : nullptr;
    // A mesh shared by several objects keeps its one copy, scrolled once for all of them.
    if (!mesh || mesh->triCount < 1 || !mesh->uvs || mesh->uvCopy) return;
    // Six words a triangle, two for each corner: 10 triangles take 60 words, or 120 bytes.
    int32_t words = mesh->triCount * 6;
    auto* copy = static_cast<uint16_t*>(Jalloc(words * (int32_t)sizeof(uint16_t), 0, "OFTC"));
    // Without memory the mesh is left as it was, with no copy.
    if (!copy) return;
    memcpy(copy, mesh->uvs, (size_t)words * sizeof(uint16_t));
    mesh->uvCopy = copy;
}
