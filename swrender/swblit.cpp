// The software modes' image blitters: a square image scaled, cut, depth-tested as one and keyed,
// optionally every other column. Runs on the render thread.
#include "swrender/swdraw.h"
#include "swrender/swframe.h"

// Draws a square 8-bit image, scaled and cut to the view, into the software frame with a depth
// test. SwDrawImage turns the position and size into view pixels, works out how much each side
// sticks out, and leaves it all in these globals; it then picks the Blit variant that reads them.
// Since the state is shared, only one image can be drawn at a time.
int32_t gSwImageX = 0, gSwImageY = 0, gSwImageW = 0, gSwImageH = 0;
uint32_t gSwImageSize = 0;
float gSwImageDepth = 0.0f;
int32_t gSwClipLeft = 0, gSwClipRight = 0, gSwClipTop = 0, gSwClipBottom = 0;

namespace {

// One whole texel in the fixed-point column steps. Even 64 texels come to 33554432, well within 32
// bits.
constexpr int32_t kF = 524288;

// One member of the family; the cut, the stipple and the depth row width are fixed per member.
template <bool kFull, bool kCut, bool kStipple>
void Blit() {
    const int32_t N = int32_t(gSwImageSize);
    if (N != 16 && N != 32 && N != 64) return;
    const int32_t W = gSwImageW, H = gSwImageH;
    const int32_t cl = kCut ? gSwClipLeft : 0, cr = kCut ? gSwClipRight : 0;
    const int32_t ct = kCut ? gSwClipTop : 0, cb = kCut ? gSwClipBottom : 0;
    // Also keeps zero widths and heights away from the divisions below.
    if (W - cl - cr <= 0 || H - ct - cb <= 0) return;
    // The position was moved to the cut edge, so taking the cut off again gives the uncut origin,
    // from which k and j count.
    const int32_t X0 = gSwImageX - cl, Y0 = gSwImageY - ct;
    const int32_t ustep = N * kF / W;
    const int32_t vstep = int32_t(int64_t(N - 1) * N * kF / H);
    const float d = gSwImageDepth;
    const uint8_t* image = gSwTexels;
    const int32_t depthPitch = kFull ? kSwWidth : kSwWidth / 2;
    for (int32_t j = ct; j < H - cb; j++) {
        const int32_t y = Y0 + j;
        // Works out as j * (N - 1) / H rounded down: with 64 texels over 128 rows, row 64 reads
        // texel row 31.
        const int32_t r = int32_t(int64_t(j) * vstep / (int64_t(N) * kF));
        const uint8_t* texRow = image + r * N;
        uint8_t* frame = gSwDest + int64_t(y) * gSwDestPitch;
        float* depth = gSwDepthBuffer + int64_t(y) * depthPitch;
        // From the right-most visible column leftward, u falling by ustep a column.
        int32_t k = W - cr;
        int32_t u = N * kF - (W - k) * ustep;
        for (; k > cl; k--, u -= ustep) {
            const int32_t x = X0 + k;
            if (kStipple && !(x & 1)) continue;
            // A greater depth is nearer; on a tie the pixel already there stays.
            if (!(depth[x] < d)) continue;
            const uint8_t t = texRow[u / kF];
            // Key texels are see-through: they change neither the frame nor the depth.
            if (t == kSwKeyTexel) continue;
            depth[x] = d;
            frame[x] = t;
        }
    }
}

using Blitter = void (*)();
// By full size, cut, stippled.
const Blitter kBlitters[2][2][2] = {
    {{Blit<false, false, false>, Blit<false, false, true>}, {Blit<false, true, false>, Blit<false, true, true>}},
    {{Blit<true, false, false>, Blit<true, false, true>}, {Blit<true, true, false>, Blit<true, true, true>}},
};

}  // namespace

void SwDrawImage(const uint8_t* pixels, uint32_t size, int16_t x, int16_t y, int16_t w, int16_t h, float depth) {
    DDSurfaceDesc desc{};
    LockSoftwareBuffer(nullptr, &desc, 0, nullptr);
    gSwDest = static_cast<uint8_t*>(desc.surface);
    gSwDestPitch = desc.pitch;
    gSwTexels = pixels;
    gSwImageSize = size;
    gSwClipLeft = gSwClipRight = gSwClipTop = gSwClipBottom = 0;
    if (!pixels) return;
    const double s = gSwDisplayScale;
    const bool full = s > 0.5;
    // Centre of the view: (320, 240) at full size, (160, 120) in the half-size corner.
    const int64_t cx = full ? 320 : 160, cy = full ? 240 : 120;
    int32_t X = SwTruncLinear(s, cx, int64_t(x) - 320, 1);
    int32_t Y = SwTruncLinear(s, cy, int64_t(y) - 240, 1);
    gSwImageW = SwTruncLinear(s, 0, w, 1);
    gSwImageH = SwTruncLinear(s, 0, h, 1);
    const int32_t left = SwTruncLinear(s, cx - 1, -319, 1), top = SwTruncLinear(s, cy, -239, 1);
    const int32_t right = SwTruncLinear(s, cx - 1, 320, 1), bottom = SwTruncLinear(s, cy, 240, 1);
    const int32_t W = gSwImageW, H = gSwImageH;
    if (X > right) return;
    // The right and bottom cuts are taken while X and Y still hold the uncut position, before the
    // left and top cuts move them. With left at 0, an X of -10 gives a left cut of 10 and X 0.
    if (X + W > right) gSwClipRight = X + W - right;
    if (X + W < left) return;
    if (X < left) gSwClipLeft = left - X, X = left;
    if (Y > bottom) return;
    if (Y + H > bottom) gSwClipBottom = Y + H - bottom;
    if (Y + H < top) return;
    if (Y < top) gSwClipTop = top - Y, Y = top;
    gSwImageX = X, gSwImageY = Y;
    gSwImageDepth = depth;
    const bool cut = gSwClipLeft || gSwClipRight || gSwClipTop || gSwClipBottom;
    // The three conditions serve as 0 or 1 indices, in the order of the table.
    kBlitters[full][cut][(gSwRasterFlags & kSwRasterStipple) != 0]();
}
