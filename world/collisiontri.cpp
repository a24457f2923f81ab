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

namespace {

float Axis(const Vec3* v, uint8_t a) { return a == 0 ? v->x : a == 1 ? v->y : v->z; }
float Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
Vec3 Sub(const Vec3* a, const Vec3* b) { return {a->x - b->x, a->y - b->y, a->z - b->z}; }
float Len(const Vec3* v) { return sqrtf(Dot(v, v)); }

// Plane constant, projection axes and 2-D terms; shared by the first preparation and a refresh.
void PreparePlane(CollisionTriangle* t) {
    const Vec3* n = &t->normal;
    t->d = -Dot(n, &t->vertices[0]);
    float ax = fabsf(n->x), ay = fabsf(n->y), az = fabsf(n->z);
    if (ax >= ay && ax >= az) {
        t->axisU = 1, t->axisV = 2;
    } else if (ay >= az) {
        t->axisU = 2, t->axisV = 0;
    } else {
        t->axisU = 0, t->axisV = 1;
    }
    const Vec3 *A = &t->vertices[0], *B = &t->vertices[1], *C = &t->vertices[2];
    t->edge2D[0] = Axis(B, t->axisU) - Axis(A, t->axisU);
    t->edge2D[1] = Axis(C, t->axisU) - Axis(A, t->axisU);
    t->edge2D[2] = Axis(B, t->axisV) - Axis(A, t->axisV);
    t->edge2D[3] = Axis(C, t->axisV) - Axis(A, t->axisV);
}

bool Near(const Vec3* a, const Vec3* b, float within) {
    Vec3 d = Sub(a, b);
    return Dot(&d, &d) < within * within;
}

}  // namespace

void PreparePoly(CollisionTriangle* t) {
    PreparePlane(t);
    for (int k = 0; k < 3; k++) {
        Vec3 e = Sub(&t->vertices[(k + 1) % 3], &t->vertices[k]);
        float len = Len(&e);
        t->edgeLen[k] = len;
        if (len != 0.0f) e = {e.x / len, e.y / len, e.z / len};
        t->edgeDir[k] = e;
    }
}

void RefreshPoly(CollisionTriangle* t) {
    PreparePlane(t);
    for (int k = 0; k < 3; k++) {
        Vec3 e = Sub(&t->vertices[(k + 1) % 3], &t->vertices[k]);
        float len = t->edgeLen[k];
        if (len != 0.0f) e = {e.x / len, e.y / len, e.z / len};
        t->edgeDir[k] = e;
    }
}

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
            v = {v.x * scale->x, v.y * scale->y, v.z * scale->z};
            Vec3 r;
            TransformPoint(&turn, v.x, v.y, v.z, &r.x, &r.y, &r.z);
            float reach = Len(&r);
            if (reach > radius) radius = reach;
            t->vertices[k] = r;
        }
        if (!prepare) continue;
        Vec3 ab = Sub(&t->vertices[1], &t->vertices[0]);
        Vec3 ac = Sub(&t->vertices[2], &t->vertices[0]);
        VecCross(&t->normal, &ab, &ac);
        VecNormalize(&t->normal);
        for (Vec3& v : t->vertices) v = {v.x + position->x, v.y + position->y, v.z + position->z};
        PreparePoly(t);
    }
    if (prepare)
        for (int32_t i = 0; i < mesh->triCount; i++) DisableInnerEdges(mesh->triCount, out, i);
    return radius;
}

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
        for (const Vec3& v : u->vertices)
            if (fabsf(Dot(&t->normal, &v) + t->d) > 0.01f) coplanar = false;
        if (!coplanar) continue;
        for (int k = 0; k < 3; k++) {
            const Vec3* a = &tv[k];
            const Vec3* b = &tv[(k + 1) % 3];
            for (int m = 0; m < 3; m++) {
                int n = (m + 1) % 3;
                const Vec3* um = &u->vertices[m];
                const Vec3* un = &u->vertices[n];
                if ((Near(um, a, 0.01f) && Near(un, b, 0.01f)) || (Near(um, b, 0.01f) && Near(un, a, 0.01f))) {
                    t->edgeLen[k] = kIgnoredEdge;
                    u->edgeLen[m] = kIgnoredEdge;  // U's edge m runs from corner m to m+1
                }
            }
        }
    }
}

bool PolyDegenerate(const CollisionTriangle* t) {
    return (t->edge2D[2] == 0.0f && t->edge2D[3] == 0.0f) || (t->edge2D[0] == 0.0f && t->edge2D[1] == 0.0f);
}

bool PointInPoly(const Vec3* p, const CollisionTriangle* t) {
    // A triangle seen edge-on has no inside, and its terms would divide by zero.
    if (PolyDegenerate(t)) return false;
    const float* e = t->edge2D;
    float a = Axis(p, t->axisU) - Axis(&t->vertices[0], t->axisU);
    float b = Axis(p, t->axisV) - Axis(&t->vertices[0], t->axisV);
    float s, tt;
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
        Vec3 rel = Sub(p, &t->vertices[k]);
        float along = Dot(&t->edgeDir[k], &rel);
        if (along < 0.0f || along > t->edgeLen[k]) continue;
        Vec3 c;
        VecAddScaled(&c, &t->vertices[k], &t->edgeDir[k], along);
        Vec3 d = Sub(&c, p);
        float sq = Dot(&d, &d);
        if (sq < radius * radius) {
            *out = c;
            return sqrtf(sq);
        }
    }
    return 0.0f;
}

float RayDownPoly(const Vec3* p, const CollisionTriangle* t, Vec3* hit, float maxDrop) {
    if (t->normal.y <= 0.0f || PolyDegenerate(t)) return kRayMiss;
    float h = (Dot(&t->normal, p) + t->d) / t->normal.y;
    if (!(h > 0.0f && h < maxDrop)) return kRayMiss;
    *hit = {p->x, p->y - h, p->z};
    return PointInPoly(hit, t) ? h : kRayMiss;
}

void ReflectVector(Vec3* v, const Vec3* n) {
    VecNormalize(v);
    float k = 2.0f * Dot(n, v);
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
    for (int32_t i = 0; i < n; i++) actor->planes[i].surface = value;
}

void CopyFaceData(ModelNode* node) {
    Mesh* mesh = node ? node->mesh : nullptr;
    // A mesh shared by several objects keeps its one copy, scrolled once for all of them.
    if (!mesh || mesh->triCount < 1 || !mesh->uvs || mesh->uvCopy) return;
    int32_t words = mesh->triCount * 6;
    auto* copy = static_cast<uint16_t*>(Jalloc(words * (int32_t)sizeof(uint16_t), 0, "OFTC"));
    if (!copy) return;
    memcpy(copy, mesh->uvs, (size_t)words * sizeof(uint16_t));
    mesh->uvCopy = copy;
}
