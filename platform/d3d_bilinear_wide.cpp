// The bilinear batches' filter built for AVX2 (twice the lanes a vector), used on machines that
// have it; no fused operations come with it, so its pixels are the plain build's.
#include "platform/d3d_bilinear.h"

namespace spans::bilinear {
namespace {

#if defined(__x86_64__) || defined(__i386__)
template <bool kPersp, uint8_t kBlend, bool kShade, bool kMask>
struct WideFilter {
    [[gnu::noinline, gnu::target("avx2")]] static uint32_t Fn(const FastSetup& f, const Batch& b, int n, uint16_t* row,
                                                             uint16_t* zrow, const uint32_t* spanColour) {
        return FilterBatch<kPersp, kBlend, kShade, kMask>(f, b, n, row, zrow, spanColour);
    }
};
constexpr auto kWideFilters = MakeFilterTable<WideFilter>(std::make_index_sequence<kFilterCount>{});
#endif

}  // namespace

BatchFilterFn FindWideFilter(bool persp, uint8_t blend, bool shade, bool mask) {
#if defined(__x86_64__) || defined(__i386__)
    return MachineHasAvx2() ? kWideFilters[FilterIndex(persp, blend, shade, mask)] : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace spans::bilinear
