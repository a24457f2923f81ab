// World quads (decals, bolts, trails) and blob shadows, drawn through the mesh pipeline as one
// four-corner polygon each; and the point transform of the sprites.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "platform/d3d.h"

// A quad corner as the callers keep it: position first, texture coordinates at words 3 and 4.
struct QuadVertex {
    float x, y, z;
    float u, v;
    float pad[3];
};
static_assert(sizeof(QuadVertex) == 32);

constexpr float kQuadDepthNudge = 0.0001f;
struct TextureRecord;
extern TextureRecord* gShadowTexture;  // "newshadow.bmp", found at level load

void DrawQuad3D(const QuadVertex vertices[4], QuadVertex view[4], D3DTLVERTEX screen[4], Matrix m, uint8_t r,
                uint8_t g, uint8_t b, uint8_t alpha, uint32_t texture);
void DrawShadowQuad(const QuadVertex vertices[4], QuadVertex view[4], D3DTLVERTEX screen[4], int16_t alpha,
                    Matrix m);
// The point in view space, depth bias added; no projection.
void ProjectPoint(const float point[3], float out[3], Matrix m);
