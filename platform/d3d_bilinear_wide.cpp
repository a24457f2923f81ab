// The bilinear spans and their filter built for AVX2 (twice the lanes a vector), used on machines
// that have it; no fused operations come with it, so its pixels are the plain build's.
#include "platform/d3d_bilinear.h"

namespace spans::bilinear {
namespace {

#if defined(__x86_64__) || defined(__i386__)
struct WideFilter {
    template <bool kPersp, uint8_t kBlend, bool kShade, bool kMask>
    [[gnu::noinline, gnu::target("avx2")]] static uint32_t Run(const FastSetup& f, const Batch& b, int n,
                                                               const uint32_t* spanColour) {
        return FilterBatch<kPersp, kBlend, kShade, kMask>(f, b, n, spanColour);
    }
};

template <bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
struct WideTriangle {
    [[gnu::noinline, gnu::target("avx2")]] static uint32_t Rows(const FastSetup& f, const TriangleRows& t) {
        return BilinearTriangleOn<WideFilter, kPersp, kDepth, kBlend, kShade, kMask>(f, t);
    }
};
#endif

}  // namespace

FastTriangleFn FindWideBilinearTriangle(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
#if defined(__x86_64__) || defined(__i386__)
    return MachineHasAvx2() ? kBilinearTriangles<WideTriangle>[BilinearIndex(persp, depth, blend, shade, mask)] : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace spans::bilinear
