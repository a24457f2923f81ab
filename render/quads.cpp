// World quads and blob shadows through the mesh pipeline, and the sprites' point transform;
// runs on the render thread.
#include "render/quads.h"

#include "core/config.h"
#include "render/clip.h"
#include "render/display.h"
#include "render/mesh.h"
#include "render/texbank.h"

// Four world corners are moved into view space and culled; a quad wholly inside is projected
// directly, one that crosses the view's edge goes through the triangle clipper, and both end in
// the same draw call. The two public quad calls only pack colour and texture, and Quad does the
// work for both. The view and screen arrays are the caller's scratch space, while gViewVerts and
// the clipper's output are shared globals, so quads must be drawn one at a time.
TextureRecord* gShadowTexture = nullptr;

namespace {

// Two triangles sharing the diagonal from corner 0 to corner 2, split as in kTris on the clipping
// path.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

void Quad(const QuadVertex vertices[4], QuadVertex view[4], D3DTLVERTEX screen[4], const Matrix& m,
          uint32_t colour, uint32_t texture, bool shadow) {
    gFocalLength = gRenderScene.focalLength;
    for (int i = 0; i < 4; i++) {
        const Vec3 p = {vertices[i].x, vertices[i].y, vertices[i].z};
        float v[3];
        ViewTransform(&m, &p, v);
        view[i].x = v[0], view[i].y = v[1], view[i].z = v[2];
        // The cull test reads gViewVerts and the clipping path reads view, so both are filled.
        gViewVerts[i].x = v[0], gViewVerts[i].y = v[1], gViewVerts[i].z = v[2];
    }
    // Only a quad that is no shadow and has alpha 255 gets 1; a shadow gets 3 whatever its alpha.
    if (gRenderMode != 0) gSwRasterFlags = (!shadow && (colour >> 24) == 255) ? 1 : 3;
    uint8_t cull = CullViewPoints(gViewVerts, 4);
    if (cull == kCullOut) return;
    // Added to 1/z and 30/z, which grow toward the viewer, the nudge ranks a quad just in front of
    // the surface it lies on: at z = 300, sz goes from 0.1 to 0.1001.
    const float nudge = shadow ? 0.0f : kQuadDepthNudge;
    const D3DTLVERTEX* verts;
    const uint16_t* indices;
    uint32_t vertCount, indexCount, flags = D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS;
    if (cull == kCullIn) {
        for (int i = 0; i < 4; i++) {
            float z = view[i].z;
            screen[i].sx = view[i].x * gFocalLength / z + 320.0f;
            screen[i].sy = view[i].y * gFocalLength / z + 240.0f;
            screen[i].rhw = 1.0f / z + nudge;
            screen[i].sz = 30.0f / z + nudge;
            screen[i].color = colour;
            screen[i].specular = 0xFF000000u;
            screen[i].tu = vertices[i].u;
            screen[i].tv = vertices[i].v;
        }
        verts = screen, indices = kQuadIndices, vertCount = 4, indexCount = 6;
        // Without D3DDP_DONOTCLIP, Direct3D clips the shadow itself.
        if (shadow) flags = D3DDP_DONOTUPDATEEXTENTS;
    } else {
        // Both triangles gather in one output, so it is emptied once before the loop and not
        // between them.
        ResetOutput();
        static const int kTris[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (const auto& tri : kTris) {
            ClipCorner in[3];
            for (int c = 0; c < 3; c++) {
                const QuadVertex& q = view[tri[c]];
                in[c] = {q.x, q.y, q.z, vertices[tri[c]].u, vertices[tri[c]].v, colour, FogByte(q.z) << 24};
            }
            ClipTriangle(in, kClipFogged, texture);
        }
        // Fewer than three vertices make no triangle; leaving here comes before any render state
        // is changed.
        if (gOutVertCount <= 2) return;
        for (uint32_t i = 0; i < gOutVertCount; i++) gOutVerts[i].sz += nudge, gOutVerts[i].rhw += nudge;
        verts = gOutVerts, indices = gOutIndices, vertCount = gOutVertCount, indexCount = gOutIndexCount;
    }
    if (gRenderMode == 0 && D3DBeginScene(gD3DDevice) != DD_OK) return;
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, texture);
    gCurrentTexture = texture;
    // The quad is still tested against depth but leaves none behind, so it cannot hide what is
    // drawn later.
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    SetFogStates(gRenderScene.scene.fogEnable != 0);
    gSwMeshDraw = 1;
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, verts, vertCount, indices, indexCount, flags);
    gSwMeshDraw = 0;
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    if (gRenderMode == 0) D3DEndScene(gD3DDevice);
}

}  // namespace

void DrawQuad3D(const QuadVertex vertices[4], QuadVertex view[4], D3DTLVERTEX screen[4], Matrix m, uint8_t r,
                uint8_t g, uint8_t b, uint8_t alpha, uint32_t texture) {
    uint32_t colour = uint32_t(alpha) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    Quad(vertices, view, screen, m, colour, texture, false);
}

void DrawShadowQuad(const QuadVertex vertices[4], QuadVertex view[4], D3DTLVERTEX screen[4], int16_t alpha,
                    Matrix m) {
    // A made texture keeps its handle in the record's palette word.
    uint32_t handle = gShadowTexture ? gShadowTexture->palette : 0;
    // The shadow is black and only the low byte of alpha counts: 300 would come out as 44. Without
    // a texture record the handle is 0.
    Quad(vertices, view, screen, m, uint32_t(alpha & 0xFF) << 24, handle, true);
}

void ProjectPoint(const float point[3], float out[3], Matrix m) {
    const Vec3 p = {point[0], point[1], point[2]};
    ViewTransform(&m, &p, out);
}
