// The device's point-sampled and untextured spans, drawn in chunks of pixels (d3d_chunk.h); the
// pixels are the plain rasteriser's (docs/device.md).
#include "platform/d3d_chunk.h"

namespace spans {
namespace {

using namespace chunk;

template <bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
struct PlainSpan {
    static uint32_t Fn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                       const uint32_t* spanColour) {
        return ChunkSpanOn<kTex, kPersp, kDepth, kBlend, kShade, kMask>(f, y, x0, x1, at, dx, spanColour);
    }
};

}  // namespace

FastSpanFn FindChunkSpan(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    if (gD3DWideSpans)
        if (FastSpanFn wide = FindWideChunkSpan(tex, persp, depth, blend, shade, mask)) return wide;
    return PickChunkSpan<PlainSpan>(tex, persp, depth, blend, shade, mask);
}

}  // namespace spans
