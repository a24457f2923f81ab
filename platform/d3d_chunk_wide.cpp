// The chunked spans built for AVX2, in vectors of eight floats and chunks of sixteen pixels, used
// on machines that have it; no fused operations come with it, so its pixels are the plain build's.
// The spans' helpers take and give vectors of the AVX2 width by value; they are instances made
// for this file's AVX2 functions alone, so no caller built elsewhere meets the older convention.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "platform/d3d_chunk.h"

namespace spans::chunk {
namespace {

#if defined(__x86_64__) || defined(__i386__)
template <bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
struct WideTriangle {
    [[gnu::noinline, gnu::target("avx2")]] static uint32_t Rows(const FastSetup& f, const TriangleRows& t) {
        return ChunkTriangleOn<8, kTex, kPersp, kDepth, kBlend, kShade, kMask>(f, t);
    }
};
#endif

}  // namespace

FastTriangleFn FindWideChunkTriangle(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
#if defined(__x86_64__) || defined(__i386__)
    return MachineHasAvx2() ? PickChunkTriangle<WideTriangle>(tex, persp, depth, blend, shade, mask) : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace spans::chunk
