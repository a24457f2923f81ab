// The clippers: a triangle crossing a bound is cut against the near and far planes in view
// depth and the four screen edges on screen, and written as a fan into the output buffers.
#pragma once
#include <cstdint>

#include "platform/d3d.h"

// A source corner: view position, texture coordinates, and (Direct3D) its colours as the
// unclipped builders make them.
struct ClipCorner {
    float x, y, z;
    float u, v;
    uint32_t colour, specular;
};

enum ClipKind : uint8_t {
    kClipFogged,    // unlit and flat-lit meshes, quads: fog recomputed for every vertex
    kClipSmooth,    // smooth-lit meshes: the interpolated specular is kept
    kClipSoftware,  // software modes: no colours, back faces dropped after the clip
};

constexpr int kClipPolyVerts = 16;

// One pass: every edge of the polygon against plane (0 near .. 5 bottom); returns the count.
int ClipPolygonPass(const D3DTLVERTEX* in, int n, D3DTLVERTEX* out, int plane, bool colours, bool specular);
// Clips one triangle and appends its fan; returns the vertices added.
int ClipTriangle(const ClipCorner in[3], ClipKind kind, uint32_t texture);
