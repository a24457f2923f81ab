// Transforming, lighting, fogging and projecting meshes and handing them to the device; runs on
// the render thread.
#include "render/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/log.h"
#include "core/snapshot.h"
#include "render/clip.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/texbank.h"
#include "core/model.h"

// Draws one mesh at a time through shared buffers. DrawMesh tests the bounding box, transforms the
// vertices into gViewVerts, and then builds screen triangles in the gOut arrays, directly when the
// box is wholly visible and through the clipper when it is not. FlushMesh hands those arrays to
// the device in runs of equal texture, at the end and whenever they fill up part way.
// LoadRenderScene has to copy the snapshot into gRenderScene first, because lighting, fog and
// depth range are read from there. The buffers and gMeshDraw are global, so draws cannot be
// nested.
RenderScene gRenderScene = {-660.0f, 0, {}, {{0, 0, 0}, 0, 0, 0.0f, 1.0f, 3000.0f, nullptr, nullptr, 0, 0, 0}};

// Negative because visible points have positive z while view x and y run opposite to the screen: x
// = 66 at z = 660 gives -66 + 320 = 254, left of the centre.
float gFocalLength = -660.0f;
// The bias is added to every view z, in Transform and ViewTransform alike, so the culling test and
// the drawn vertices agree on depth.
float gNearZ = 30.0f, gFarZ = 3000.0f, gViewDepthBias = 10.0f;
float gFogStartZ = 0.0f, gFogEndZ = 3000.0f;
ViewVertex gViewVerts[kPipeVerts];
float gFaceNormals[kPipeTris][3];
D3DTLVERTEX gOutVerts[kPipeVerts];
uint16_t gOutIndices[kPipeIndices];
// One handle per triangle; triangle t owns the indices from 3 * t, which SubmitRuns relies on.
uint32_t gOutTextures[kPipeTris];
uint32_t gOutVertCount = 0, gOutIndexCount = 0, gOutTriCount = 0;

uint32_t gMeshLighting = 6;
uint8_t gSmoothShading = 1;
uint32_t gTextureOverride = 0;
uint8_t gNoDepthTest = 0;
uint32_t gCurrentTexture = 0;

namespace {

// The mesh being drawn, for the buffer flushes that a large mesh needs part way.
struct MeshDraw {
    uint8_t alpha;
    uint32_t overrideTexture;
    // Keeps a second flush of the same mesh from beginning the scene again.
    bool statesSet;
};
MeshDraw gMeshDraw;

// Meshes already reported as too large, so the log says it once and not every frame.
const Mesh* gRefused[16];
// The table is a ring: a seventeenth mesh replaces the oldest entry, and the replaced one would be
// logged again.
int gRefusedNext = 0;

void RefuseLargeMesh(const Mesh* mesh) {
    for (const Mesh* m : gRefused)
        if (m == mesh) return;
    gRefused[gRefusedNext] = mesh;
    gRefusedNext = (gRefusedNext + 1) % 16;
    DebugPrintf("Mesh of %d triangles and %d vertices is too large to draw (at most %d of each)\n",
                mesh->triCount, mesh->vertCount, kPipeVerts);
}

inline uint8_t Byte255(float v) {
    if (!(v > 0.0f)) return 0;  // negative and NaN
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

// Points are row vectors, with the translation in elements 12 to 14. Mode 0 moves positions only,
// mode 1 adds vertex normals and mode 2 face normals. The normal matrix's translation is added as
// well, so it must be zero there for a pure rotation.
void Transform(const Matrix* m, const Matrix* nm, const Mesh* mesh, int mode) {
    const float* M = m->m;
    const float* N = nm->m;
    for (int i = 0; i < mesh->vertCount; i++) {
        const Vec3& p = mesh->positions[i];
        ViewVertex& v = gViewVerts[i];
        v.x = p.x * M[0] + p.y * M[4] + p.z * M[8] + M[12];
        v.y = p.x * M[1] + p.y * M[5] + p.z * M[9] + M[13];
        v.z = p.x * M[2] + p.y * M[6] + p.z * M[10] + M[14] + gViewDepthBias;
        if (mode == 1) {
            // For smooth lighting, shade holds one normal per vertex. The unlit path reads the
            // same array as one colour per triangle corner, so its layout depends on how the mesh
            // is drawn.
            const float* n = mesh->shade + 3 * i;
            v.nx = n[0] * N[0] + n[1] * N[4] + n[2] * N[8] + N[12];
            v.ny = n[0] * N[1] + n[1] * N[5] + n[2] * N[9] + N[13];
            v.nz = n[0] * N[2] + n[1] * N[6] + n[2] * N[10] + N[14];
        }
    }
    if (mode == 2) {
        for (int t = 0; t < mesh->triCount; t++) {
            const int8_t* f = mesh->faceNormals[t];
            // Face normals are stored as signed bytes: 64 becomes 0.5, -128 becomes -1 and 127
            // just under 1.
            float x = f[0] / 128.0f, y = f[1] / 128.0f, z = f[2] / 128.0f;
            gFaceNormals[t][0] = x * N[0] + y * N[4] + z * N[8] + N[12];
            gFaceNormals[t][1] = x * N[1] + y * N[5] + z * N[9] + N[13];
            gFaceNormals[t][2] = x * N[2] + y * N[6] + z * N[10] + N[14];
        }
    }
}

void TransformVerts(const Matrix* m, const Mesh* mesh) { Transform(m, m, mesh, 0); }
void TransformVertsNormals(const Matrix* m, const Matrix* nm, const Mesh* mesh) { Transform(m, nm, mesh, 1); }
void TransformVertsFaceNormals(const Matrix* m, const Matrix* nm, const Mesh* mesh) { Transform(m, nm, mesh, 2); }

// The corner of a wholly visible mesh: projected with its own depth.
void ProjectCorner(const ViewVertex& v, D3DTLVERTEX* o) {
    o->sx = v.x * gFocalLength / v.z + 320.0f;
    o->sy = v.y * gFocalLength / v.z + 240.0f;
    // Depth runs backwards, 1 at the near plane and smaller further away: with near at 30, z = 300
    // gives 0.1.
    o->sz = gNearZ / v.z;
    o->rhw = 1.0f / v.z;
}

// Builders of wholly visible meshes append whole triangles; room for one is made first.
void Room(uint32_t verts) { MakeOutputRoom(verts); }

// The three vertices must already stand at gOutVertCount, which moves past them only here. Corners
// are not shared between triangles, because texture coordinates and colours belong to the corner
// and not to the vertex.
void Append3(const Mesh* mesh, int t) {
    uint32_t b = gOutVertCount;
    for (int c = 0; c < 3; c++) gOutIndices[gOutIndexCount++] = uint16_t(b + c);
    gOutTextures[gOutTriCount++] = mesh->textures ? mesh->textures[t] : 0;
    gOutVertCount += 3;
}

void BuildTLVerts(const Mesh* mesh, uint8_t alpha) {
    for (int t = 0; t < mesh->triCount; t++) {
        // Must come before any output slot is addressed, since it may flush and set gOutVertCount
        // back to 0.
        Room(3);
        for (int c = 0; c < 3; c++) {
            int k = 3 * t + c;
            const ViewVertex& v = gViewVerts[mesh->corners[k]];
            D3DTLVERTEX* o = &gOutVerts[gOutVertCount + c];
            ProjectCorner(v, o);
            o->color = UnlitColour(mesh->shade + 3 * k, alpha);
            // The device takes the fog factor from the top byte of specular, where 255 means no
            // fog.
            o->specular = FogByte(v.z) << 24;
            // Texture coordinates are stored in 1024ths, so 512 is the middle of the texture.
            o->tu = mesh->uvs[2 * k] / 1024.0f;
            o->tv = mesh->uvs[2 * k + 1] / 1024.0f;
        }
        Append3(mesh, t);
    }
}

void BuildLitVerts(const Mesh* mesh, uint8_t alpha, bool smooth) {
    for (int t = 0; t < mesh->triCount; t++) {
        Room(3);
        uint32_t faceColour = 0, faceSpecular = 0;
        // Flat shading lights the triangle once and gives all three corners the same colour; only
        // the fog still varies by corner.
        if (!smooth) LightNormal(gFaceNormals[t], alpha, false, &faceColour, &faceSpecular);
        for (int c = 0; c < 3; c++) {
            int k = 3 * t + c;
            const ViewVertex& v = gViewVerts[mesh->corners[k]];
            D3DTLVERTEX* o = &gOutVerts[gOutVertCount + c];
            ProjectCorner(v, o);
            if (smooth) {
                const float n[3] = {v.nx, v.ny, v.nz};
                LightNormal(n, alpha, true, &o->color, &o->specular);
                // The OR works because LightNormal leaves the top byte of specular at 0.
                o->specular |= FogByte(v.z) << 24;
            } else {
                o->color = faceColour;
                o->specular = FogByte(v.z) << 24;
            }
            o->tu = mesh->uvs[2 * k] / 1024.0f;
            o->tv = mesh->uvs[2 * k + 1] / 1024.0f;
        }
        Append3(mesh, t);
    }
}

void BuildSwVerts(const Mesh* mesh) {
    for (int t = 0; t < mesh->triCount; t++) {
        Room(3);
        float px[3], py[3];
        for (int c = 0; c < 3; c++) {
            const ViewVertex& v = gViewVerts[mesh->corners[3 * t + c]];
            px[c] = v.x * gFocalLength / v.z;
            py[c] = v.y * gFocalLength / v.z;
        }
        // Faces are tested on the exact positions, before truncation can change the shape of a
        // small triangle. A rejected one has written nothing, so the output needs no undoing.
        if (!SwFacesViewer(px[0] + 320.0f, py[0] + 240.0f, px[1] + 320.0f, py[1] + 240.0f, px[2] + 320.0f,
                           py[2] + 240.0f))
            continue;
        for (int c = 0; c < 3; c++) {
            int k = 3 * t + c;
            const ViewVertex& v = gViewVerts[mesh->corners[k]];
            D3DTLVERTEX* o = &gOutVerts[gOutVertCount + c];
            // Truncation comes before the centre is added, so corners round toward the middle of
            // the screen: -10.7 gives 310 and 10.7 gives 330.
            o->sx = std::trunc(px[c]) + 320.0f;
            o->sy = std::trunc(py[c]) + 240.0f;
            o->sz = gNearZ / v.z;
            o->rhw = 1.0f / v.z;
            o->color = 0;
            o->specular = 0;
            o->tu = mesh->uvs[2 * k] / 1024.0f;
            o->tv = mesh->uvs[2 * k + 1] / 1024.0f;
        }
        Append3(mesh, t);
    }
}

// Handles meshes that cross an edge of the view. Corners go to ClipTriangle in view space, already
// coloured and fogged but not projected, as a corner at or behind the eye has no usable screen
// position.
void Clipped(const Mesh* mesh, uint8_t alpha) {
    ClipCorner in[3];
    for (int t = 0; t < mesh->triCount; t++) {
        uint32_t faceColour = 0, faceSpecular = 0;
        bool lit = gMeshLighting != 0, smooth = lit && gSmoothShading;
        if (gRenderMode == 0 && lit && !smooth) LightNormal(gFaceNormals[t], alpha, false, &faceColour, &faceSpecular);
        for (int c = 0; c < 3; c++) {
            int k = 3 * t + c;
            const ViewVertex& v = gViewVerts[mesh->corners[k]];
            in[c].x = v.x, in[c].y = v.y, in[c].z = v.z;
            in[c].u = mesh->uvs[2 * k] / 1024.0f;
            in[c].v = mesh->uvs[2 * k + 1] / 1024.0f;
            in[c].colour = 0, in[c].specular = 0;
            // The software modes need only position and texture coordinates; their colours stay 0.
            if (gRenderMode != 0) continue;
            if (!lit) {
                in[c].colour = UnlitColour(mesh->shade + 3 * k, alpha);
            } else if (smooth) {
                const float n[3] = {v.nx, v.ny, v.nz};
                LightNormal(n, alpha, true, &in[c].colour, &in[c].specular);
            } else {
                in[c].colour = faceColour;
            }
            in[c].specular |= FogByte(v.z) << 24;
        }
        // Flat and unlit triangles share a kind, since for both of them specular carries nothing
        // but fog.
        ClipKind kind = gRenderMode != 0 ? kClipSoftware : (gMeshLighting != 0 && gSmoothShading) ? kClipSmooth : kClipFogged;
        ClipTriangle(in, kind, mesh->textures ? mesh->textures[t] : 0);
    }
}

void OpenMeshStates() {
    if (gMeshDraw.statesSet) return;
    gMeshDraw.statesSet = true;
    if (gRenderMode != 0) return;
    D3DBeginScene(gD3DDevice);
    // A translucent mesh is tested against the depth buffer but leaves no depth, so it does not
    // hide what is drawn behind it later.
    if (gMeshDraw.alpha != 255) SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    if (gNoDepthTest) SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    SetFogStates(gRenderScene.scene.fogEnable != 0);
}

// Undoes what OpenMeshStates set, under the same conditions, and ends the scene it began. It must
// therefore follow an open, and alpha and gNoDepthTest must not change in between.
void CloseMeshStates() {
    if (gRenderMode != 0) return;
    if (gMeshDraw.alpha != 255) SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    if (gNoDepthTest) SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    if (gRenderScene.scene.fogEnable) SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    D3DEndScene(gD3DDevice);
}

}  // namespace

void SetFogStates(bool on) {
    if (!on) {
        SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
        return;
    }
    uint32_t c = gRenderScene.scene.fogColour;
    SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    // Red, green and blue are kept and the top byte is forced to 255, whatever the level's colour
    // holds there.
    SetRenderState(D3DRENDERSTATE_FOGCOLOR,
                   0xFF000000u + ((c >> 16) & 255) * 65536u + ((c >> 8) & 255) * 256u + (c & 255));
    SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    uint32_t bits;
    // Render states are 32-bit integers, so the float's bit pattern is passed and not its rounded
    // value.
    memcpy(&bits, &gFogStartZ, 4);
    SetRenderState(D3DRENDERSTATE_FOGTABLESTART, bits);
    memcpy(&bits, &gFogEndZ, 4);
    SetRenderState(D3DRENDERSTATE_FOGTABLEEND, bits);
}

void LoadRenderScene() {
    const RenderSnapshot& R = gRenderSnapshot;
    gRenderScene.focalLength = R.screenDepth;
    // The count is capped at kMaxLights before the copy, which bounds the loop and LightNormal's
    // average.
    gRenderScene.lightCount = R.lightCount < uint32_t(kMaxLights) ? R.lightCount : uint32_t(kMaxLights);
    for (uint32_t i = 0; i < gRenderScene.lightCount; i++) gRenderScene.lights[i] = R.lights[i];
    gRenderScene.scene = R.scene;
}

bool SwFacesViewer(float ax, float ay, float bx, float by, float cx, float cy) {
    // Corners running counterclockwise on the screen, where y grows downward, face the viewer:
    // (0,0), (10,0), (10,-10) gives -100 and passes. A triangle without area gives 0 and passes
    // too.
    return (ay - by) * (cx - bx) - (cy - by) * (ax - bx) <= 0.0f;
}

void ViewTransform(const Matrix* mat, const Vec3* p, float out[3]) {
    const float* M = mat->m;
    out[0] = p->x * M[0] + p->y * M[4] + p->z * M[8] + M[12];
    out[1] = p->x * M[1] + p->y * M[5] + p->z * M[9] + M[13];
    out[2] = p->x * M[2] + p->y * M[6] + p->z * M[10] + M[14] + gViewDepthBias;
}

// Falls from 255 at the fog start to 0 at its end: with a band from 750 to 3000, z = 1875 is half
// way and gives 127.
uint32_t FogByte(float z) {
    float span = gFogEndZ - gFogStartZ;
    float t;
    if (span > 0.0f)
        t = (z - gFogStartZ) / span;
    else  // no fog band: all or nothing at its one depth
        t = z >= gFogEndZ ? 1.0f : 0.0f;
    // Written as a negated test so that NaN also ends up at 0, which means no fog.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return uint32_t((1.0f - t) * 255.0f);
}

uint32_t UnlitColour(const float* c, uint8_t alpha) {
    // The stored order is blue, green, red, each from 0 to 1.
    uint32_t b = Byte255(c[0] * 255.0f), g = Byte255(c[1] * 255.0f), r = Byte255(c[2] * 255.0f);
    return uint32_t(alpha) << 24 | r << 16 | g << 8 | b;
}

void LightNormal(const float n[3], uint8_t alpha, bool smooth, uint32_t* colour, uint32_t* specular) {
    const RenderScene& S = gRenderScene;
    uint32_t count = S.lightCount;
    float sum = 0.0f, s = 0.0f;
    for (uint32_t i = 0; i < count; i++) {
        const float* L = S.lights[i].direction;
        float d = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        if (!(d > 0.0f)) d = 0.0f;
        sum += d;
        if (smooth) {
            float d2 = d * d, d4 = d2 * d2, d8 = d4 * d4;
            // The running value is squared again for each light, so the order of the lights
            // affects the highlight. A single light gives d to the 24th power: 0.9 leaves about
            // 0.08, a byte of 20.
            float p = s + d8 * d4;
            s = p * p;
        }
    }
    // Without lights the mesh shows the ambient colour alone.
    float diffuse = count ? sum / float(count) : 0.0f;
    uint32_t rgb[3];
    for (int c = 0; c < 3; c++) {
        float v = S.scene.ambient[c] / 255.0f + diffuse;
        if (v > 1.0f) v = 1.0f;
        rgb[c] = Byte255(v * 255.0f);
    }
    *colour = uint32_t(alpha) << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    *specular = 0;
    if (smooth && count) {
        s = s / float(count);
        // The bytes are not clamped: a sum past 1 wraps, as it always has; past any integer
        // it stays at 255.
        float v = s * 255.0f;
        uint32_t byte = v >= 0.0f && v < 4294967296.0f ? uint32_t(int64_t(v)) & 255u : 255u;
        *specular = byte << 16 | byte << 8 | byte;
    }
}

// Must run before culling and fogging, which read the far plane and the fog band it sets.
void SetDepthRange() {
    const SceneDraw& sc = gRenderScene.scene;
    gFogEndZ = sc.drawDistance / 1.0f;
    gFarZ = sc.drawDistance;
    // A level without a fog divisor starts its fog at the eye.
    float fraction = sc.fogStartDiv != 0.0f ? sc.fogStart / sc.fogStartDiv : 0.0f;
    // The start is a fraction of half the draw distance: 1 over 2 with a distance of 3000 puts it
    // at 750.
    gFogStartZ = fraction * gFogEndZ / 2.0f;
}

// Stores the eight corners of the box around the vertices, reusing the mesh's own array if it has
// one. DrawMesh calls this once per mesh, so code that moves vertices later must clear boxBuilt or
// call it again.
void BuildMeshBounds(Mesh* mesh) {
    if (!mesh || mesh->vertCount < 1 || !mesh->positions) return;
    const Vec3* p = mesh->positions;
    float mn[3] = {p[0].x, p[0].y, p[0].z}, mx[3] = {p[0].x, p[0].y, p[0].z};
    for (int i = 0; i < mesh->vertCount; i++) {
        const float v[3] = {p[i].x, p[i].y, p[i].z};
        for (int a = 0; a < 3; a++) {
            // The else is enough because both limits start at the first vertex, so a value cannot
            // pass both.
            if (v[a] > mx[a])
                mx[a] = v[a];
            else if (v[a] < mn[a])
                mn[a] = v[a];
        }
    }
    Vec3* box = mesh->box ? mesh->box : static_cast<Vec3*>(malloc(8 * sizeof(Vec3)));
    // The mesh is unchanged here, so DrawMesh skips it now and tries again on its next draw.
    if (!box) return;
    const Vec3 corners[8] = {{mn[0], mx[1], mx[2]}, {mx[0], mx[1], mx[2]}, {mn[0], mx[1], mn[2]},
                             {mx[0], mx[1], mn[2]}, {mn[0], mn[1], mx[2]}, {mx[0], mn[1], mx[2]},
                             {mn[0], mn[1], mn[2]}, {mx[0], mn[1], mn[2]}};
    memcpy(box, corners, sizeof corners);
    mesh->box = box;
    mesh->boxBuilt = 1;
}

namespace {
// Each plane collects one bit per point, so count can be at most 8. If one plane has all its bits,
// every point lies beyond it and nothing can show; points outside different planes may still span
// the view, so they only ask for clipping.
uint8_t Outcodes(const float (*pts)[3], int count, bool absDepth) {
    uint8_t right = 0, left = 0, bottom = 0, top = 0, far = 0, near = 0;
    for (int i = 0; i < count; i++) {
        float x = pts[i][0], y = pts[i][1], z = pts[i][2];
        // For a point behind the eye, dividing by a negative z would swap left with right and top
        // with bottom. The absolute depth keeps it on its own side, and the near test still marks
        // it.
        float d = absDepth ? std::fabs(z) : z;
        float sx = x * gFocalLength / d + 320.0f, sy = y * gFocalLength / d + 240.0f;
        uint8_t bit = uint8_t(1u << i);
        if (sx > gClipRight) right |= bit;
        if (sx < gClipLeft) left |= bit;
        if (sy > gClipBottom) bottom |= bit;
        if (sy < gClipTop) top |= bit;
        if (z > gFarZ) far |= bit;
        if (z < gNearZ) near |= bit;
    }
    const uint8_t all = uint8_t((1u << count) - 1u);
    if (right == all || left == all || bottom == all || top == all || far == all || near == all) return kCullOut;
    return (right | left | bottom | top | far | near) ? kCullClip : kCullIn;
}
}  // namespace

uint8_t CullBoundingBox(const Vec3 corners[8], const Matrix* viewModel) {
    float v[8][3];
    for (int i = 0; i < 8; i++) ViewTransform(viewModel, &corners[i], v[i]);
    return Outcodes(v, 8, true);
}

uint8_t CullViewPoints(const ViewVertex* points, int count) {
    float v[8][3];
    for (int i = 0; i < 8; i++) {
        // Samples eight points spread through the list instead of testing them all: 20 points give
        // 0, 2, 5, 7, 10, 12, 15 and 17, and fewer than eight are repeated. They must already be
        // in view space, and count must be at least 1.
        const ViewVertex& p = points[(i * count) / 8];
        v[i][0] = p.x, v[i][1] = p.y, v[i][2] = p.z;
    }
    return Outcodes(v, 8, false);
}

void MakeOutputRoom(uint32_t verts) {
    // The vertex count also stands in for the triangles, as a polygon cut into a fan makes fewer
    // triangles than it has corners. After a flush the output starts again at 0.
    if (gOutVertCount + verts > uint32_t(kPipeVerts) || gOutTriCount + verts > uint32_t(kPipeTris)) FlushMesh();
}

void ResetOutput() { gOutVertCount = gOutIndexCount = gOutTriCount = 0; }

void SubmitRuns(uint32_t overrideTexture, uint32_t flags) {
    uint32_t maxHandle = gMaxTextureHandle;  // handles above it name no texture
    // An override replaces every triangle's own texture, so the whole buffer goes out in one call.
    if (overrideTexture) {
        if (overrideTexture > maxHandle)
            DebugPrintf("texture handle %lu", (unsigned long)overrideTexture);
        else
            SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, overrideTexture);
        gCurrentTexture = overrideTexture;
        gSwMeshDraw = 1;
        DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, gOutVerts, gOutVertCount, gOutIndices,
                             gOutIndexCount, flags);
        gSwMeshDraw = 0;
        return;
    }
    for (uint32_t start = 0; start < gOutTriCount;) {
        // Only neighbours with the same texture are joined, which keeps the mesh's drawing order:
        // textures 5, 5, 7, 5 make three calls, starting at indices 0, 6 and 9. The vertices are
        // passed whole each time because the indices count from the start of the buffer.
        uint32_t handle = gOutTextures[start], end = start + 1;
        while (end < gOutTriCount && gOutTextures[end] == handle) end++;
        if (handle > maxHandle)
            DebugPrintf("Invalid texture handle %xl", handle);
        else
            SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, handle);
        gCurrentTexture = handle;
        gSwMeshDraw = 1;
        DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, gOutVerts, gOutVertCount, gOutIndices + 3 * start,
                             3 * (end - start), flags);
        gSwMeshDraw = 0;
        start = end;
    }
}

void FlushMesh() {
    if (gOutTriCount == 0) {
        ResetOutput();
        return;
    }
    // The first flush of a mesh may come from MakeOutputRoom, before DrawMesh has opened the
    // states itself.
    OpenMeshStates();
    // The device is told not to clip, because the triangles are either wholly visible or have been
    // through ClipTriangle.
    SubmitRuns(gMeshDraw.overrideTexture, D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    ResetOutput();
}

void DrawMesh(Mesh* mesh, Matrix viewModel, Matrix normal, int16_t alpha) {
    SetDepthRange();
    gMeshDrawCalls++;
    gFocalLength = gRenderScene.focalLength;
    // Only the low byte counts: 256 becomes 0 and -1 becomes 255.
    uint8_t a = uint8_t(alpha & 0xFF);
    if (!mesh || mesh->vertCount < 3 || mesh->triCount <= 0 || !mesh->positions || !mesh->corners || !mesh->uvs)
        return;
    if (mesh->vertCount > kPipeVerts || mesh->triCount > kPipeTris) {
        RefuseLargeMesh(mesh);
        return;
    }
    bool lit = gMeshLighting != 0;
    // On the device, flat lighting needs face normals, while smooth and unlit drawing need shade.
    // The software modes use neither, so such a mesh is still drawn there.
    if (gRenderMode == 0 && (lit ? !gSmoothShading && !mesh->faceNormals : false)) return;
    if (gRenderMode == 0 && (lit ? gSmoothShading : true) && !mesh->shade) return;
    if (!mesh->boxBuilt || !mesh->box) BuildMeshBounds(mesh);
    if (!mesh->box) return;
    uint8_t cull = CullBoundingBox(mesh->box, &viewModel);
    if (cull == kCullOut) return;

    if (gRenderMode != 0 || !lit)
        TransformVerts(&viewModel, mesh);
    else if (gSmoothShading)
        TransformVertsNormals(&viewModel, &normal, mesh);
    else
        TransformVertsFaceNormals(&viewModel, &normal, mesh);

    // Ball meshes take the ball's texture.
    uint32_t override = gTextureOverride;
    const SceneDraw& sc = gRenderScene.scene;
    // The ball's texture wins over gTextureOverride, and a ballTexture of 0 leaves both meshes as
    // they are.
    if (sc.ballTexture && (mesh == sc.ballMesh || mesh == sc.ballBitMesh)) override = sc.ballTexture;
    // Set before any triangle is built, since a flush part way reads the alpha and the override
    // from here.
    gMeshDraw = {a, override, false};

    ResetOutput();
    if (cull == kCullIn) {
        if (gRenderMode != 0)
            BuildSwVerts(mesh);
        else if (!lit)
            BuildTLVerts(mesh, a);
        else
            BuildLitVerts(mesh, a, gSmoothShading != 0);
    } else {
        Clipped(mesh, a);
    }
    gObjectsDrawn++;
    // Needed even when no triangle was built: FlushMesh then returns early, and CloseMeshStates
    // would end a scene that was never begun.
    OpenMeshStates();
    FlushMesh();
    CloseMeshStates();
}
