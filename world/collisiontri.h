// The collision triangle of scenery and platforms, how one is prepared from a model mesh, and
// the tests against one triangle: a point inside it, the edges near a point, a ray straight down.
#pragma once
#include <cstdint>

#include "core/types.h"

struct Actor;
struct Mesh;
struct ModelNode;

constexpr float kIgnoredEdge = -1.0f;
constexpr float kRayMiss = 1000000.0f;

struct CollisionTriangle {
    Vec3 normal;  // unit
    float d;      // normal . p + d = 0 on the plane, positive in front
    Vec3 vertices[3];
    Vec3 edgeDir[3];    // unit, vertex k toward vertex k+1
    float edgeLen[3];   // kIgnoredEdge: a sphere never catches on that edge
    float edge2D[4];    // B[u]-A[u], C[u]-A[u], B[v]-A[v], C[v]-A[v]
    uint8_t surface;    // row of the surface table, and the special kinds
    uint8_t axisU, axisV;
};

// Surface kinds with effects of their own.
constexpr uint8_t kSurfaceWater = 5;
constexpr uint8_t kSurfaceDeadly = 6;
constexpr uint8_t kSurfaceHurts = 9;
constexpr uint8_t kSurfaceRings = 12;
constexpr int kSurfaceKinds = 14;

// Plane constant, projection axes, 2-D terms, edge directions and lengths from normal and corners.
void PreparePoly(CollisionTriangle* t);
// The same for a moved triangle, keeping the stored edge lengths (and so the ignored edges).
void RefreshPoly(CollisionTriangle* t);
// One triangle per triangle of the mesh, corners scaled and turned; with prepare, also moved to
// position, planes prepared and shared edges ignored. Returns the bounding radius.
float BuildMeshPolys(const Mesh* mesh, const Vec3* position, CollisionTriangle* out, const Vec3* scale,
                     const Quat* rotation, int prepare);
// Ignores the edges triangle i shares with a later coplanar triangle (or all three when it is a sliver).
void DisableInnerEdges(int32_t count, CollisionTriangle* tris, int32_t i);
// True when the triangle has no extent on one of its projection axes.
bool PolyDegenerate(const CollisionTriangle* t);
// Is p, projected on the triangle's axes, inside it (with a small tolerance)?
bool PointInPoly(const Vec3* p, const CollisionTriangle* t);
// The first enabled edge closer to p than radius: its distance, the closest point in out; 0 for none.
float DistToPolyEdges(const Vec3* p, const CollisionTriangle* t, float radius, Vec3* out);
// The drop straight down from p onto the triangle when below maxDrop (hit->y is set), else kRayMiss.
float RayDownPoly(const Vec3* p, const CollisionTriangle* t, Vec3* hit, float maxDrop);
// v becomes the unit reflection of its direction about the plane of n.
void ReflectVector(Vec3* v, const Vec3* n);

// Triangles of an actor's model's root mesh (0 without one).
int32_t ActorPolyCount(const Actor* actor);
// Writes the surface value into every collision triangle of a scenery actor.
void SetObjectSurface(Actor* actor, uint8_t value);
// Gives the node's mesh a private copy of its texture coordinates ("OFTC") so it can scroll.
void CopyFaceData(ModelNode* node);
