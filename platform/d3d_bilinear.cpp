// The device's bilinear spans: the depth test first, pixel by pixel, then the pixels that pass it
// filtered in batches whose sums run in vector lanes (d3d_bilinear.h); the pixels are the plain
// rasteriser's (docs/device.md).
#include "platform/d3d_bilinear.h"

namespace spans {
namespace {

using namespace bilinear;

// Each build calls its filter (this one and the AVX2 build's): inlined in the span, it made the
// span's stepping keep its attributes on the stack every pixel.
struct PlainFilter {
    template <bool kPersp, uint8_t kBlend, bool kShade, bool kMask>
    [[gnu::noinline]] static uint32_t Run(const FastSetup& f, const Batch& b, int n, const uint32_t* spanColour) {
        return FilterBatch<kPersp, kBlend, kShade, kMask>(f, b, n, spanColour);
    }
};

template <bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
struct PlainTriangle {
    static uint32_t Rows(const FastSetup& f, const TriangleRows& t) {
        return BilinearTriangleOn<PlainFilter, kPersp, kDepth, kBlend, kShade, kMask>(f, t);
    }
};

}  // namespace

FastTriangleFn FindBilinearTriangle(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    if (gD3DWideSpans)
        if (FastTriangleFn wide = FindWideBilinearTriangle(persp, depth, blend, shade, mask)) return wide;
    return kBilinearTriangles<PlainTriangle>[BilinearIndex(persp, depth, blend, shade, mask)];
}

}  // namespace spans
