// The device's point-sampled and untextured spans, drawn in chunks of pixels (d3d_chunk.h); the
// pixels are the plain rasteriser's (docs/device.md).
#include "platform/d3d_chunk.h"

namespace spans {
namespace {

using namespace chunk;

template <bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
struct PlainTriangle {
    static uint32_t Rows(const FastSetup& f, const TriangleRows& t) {
        return ChunkTriangleOn<4, kTex, kPersp, kDepth, kBlend, kShade, kMask>(f, t);
    }
};

// An untextured span of one colour by itself, for the rows the tone tables leave.
template <bool kDepth, bool kBlend>
uint32_t ToneChunkSpan(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                       const uint32_t* spanColour) {
    return ChunkSpanOn<4, false, false, kDepth, kBlend, false, false>(ChunkDraw(f), y, x0, x1, at, dx, spanColour,
                                                                      false);
}

}  // namespace

FastTriangleFn FindChunkTriangle(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    if (gD3DWideSpans)
        if (FastTriangleFn wide = FindWideChunkTriangle(tex, persp, depth, blend, shade, mask)) return wide;
    return PickChunkTriangle<PlainTriangle>(tex, persp, depth, blend, shade, mask);
}

FastSpanFn FindChunkSpan(uint8_t depth, uint8_t blend) {
    static constexpr FastSpanFn kSpans[4] = {&ToneChunkSpan<false, false>, &ToneChunkSpan<false, true>,
                                             &ToneChunkSpan<true, false>, &ToneChunkSpan<true, true>};
    return kSpans[(depth != kDepthNone ? 2 : 0) + (blend != kBlendNone ? 1 : 0)];
}

}  // namespace spans
