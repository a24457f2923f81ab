// The software frame copied into the back buffer (doubled, smoothed), its lock and the panorama copy.
// Runs on the render thread (or on the game thread while drawing is stopped).
#include "swrender/swframe.h"

#include <cmath>
#include <cstring>

#include "core/gamestate.h"
#include "core/timers.h"
#include "swrender/swdraw.h"

uint8_t gSwPanoramaOn = 0;
uint32_t gSwPanoramaOffset = 640;

HRESULT LockSoftwareBuffer(const DDRect*, DDSurfaceDesc* desc, uint32_t, void*) {
    desc->surface = gSwFrameBuffer;
    desc->pitch = kSwWidth;
    return DD_OK;
}

namespace {

void CopyFull(uint8_t* out, int32_t pitch, bool smooth) {
    const uint8_t* table = gSwLookupTables + 65536;
    const uint8_t* p = gSwFrameBuffer;
    for (int y = 0; y < kSwHeight; y++, p += kSwWidth) {
        uint8_t* d = out + int64_t(y) * pitch;
        if (!smooth) {
            memcpy(d, p, kSwWidth - 1);
            continue;
        }
        // The last pixel of a row is smoothed against the first of the next; the buffer's very
        // last pixel, which has none, against itself.
        for (int x = 0; x < kSwWidth; x++) {
            const bool last = y == kSwHeight - 1 && x == kSwWidth - 1;
            d[x] = table[p[x] + 256 * p[last ? x : x + 1]];
        }
    }
}

void CopyHalf(uint8_t* out, int32_t pitch, bool smooth) {
    const uint8_t* table = gSwLookupTables + 65536;
    for (int y = 0; y < kSwHeight / 2; y++) {
        const uint8_t* p = gSwFrameBuffer + y * kSwWidth;
        uint8_t* d0 = out + int64_t(2 * y) * pitch;
        uint8_t* d1 = d0 + pitch;
        for (int x = 0; x < kSwWidth / 2; x++) {
            const uint8_t c = smooth ? table[p[x] + 256 * p[x + 1]] : p[x];
            d0[2 * x] = d0[2 * x + 1] = d1[2 * x] = d1[2 * x + 1] = c;
        }
    }
}

// The rows of the panorama picture, copied as whole words with source and destination together.
void CopyPanorama(int32_t destRow, int32_t sourceRow, int32_t xo, int32_t rows, int32_t bytes) {
    if (rows <= 0 || bytes <= 0) return;
    // A scale beyond the view's largest would read or write past the last row.
    const int64_t last = int64_t(rows - 1) * kSwWidth + xo + bytes;
    if (destRow < 0 || sourceRow < 0 || xo < 0 ||
        int64_t(destRow) * kSwWidth + last > int64_t(kSwWidth) * kSwHeight ||
        int64_t(sourceRow) * kSwWidth + gSwPanoramaOffset + last > int64_t(kSwWidth) * kSwHeight)
        return;
    uint8_t* d = gSwDest + int64_t(destRow) * kSwWidth + xo;
    const uint8_t* s = gSwTexels + int64_t(sourceRow) * kSwWidth + xo + gSwPanoramaOffset;
    for (int32_t r = 0; r < rows; r++, d += kSwWidth, s += kSwWidth) memcpy(d, s, size_t(bytes));
}

int32_t PanoramaRows(double s) {
    int32_t R = SwTruncLinear(s, 0, 480, 1);
    return (R & 1) ? R + 1 : R;
}

int32_t PanoramaBytes(double s) {
    const float q = float(640.0 * s);
    return 4 * (int32_t(q) / 4);
}

}  // namespace

void PresentSoftwareFrame(DDSurface* backBuffer) {
    if (gRenderMode == 0 || !backBuffer) return;
    DDSurfaceDesc desc{};
    if (DDLock(backBuffer, nullptr, &desc, DDLOCK_WAIT | DDLOCK_NOSYSLOCK) != DD_OK) return;
    // The lock reports the surface's real size; a surface smaller than the screen takes nothing.
    if (backBuffer->width >= kSwWidth && backBuffer->height >= kSwHeight && desc.pitch >= kSwWidth) {
        const bool smooth = gSwSmooth.load(std::memory_order_relaxed) != 0;
        if (SwFullSize())
            CopyFull(static_cast<uint8_t*>(desc.surface), desc.pitch, smooth);
        else
            CopyHalf(static_cast<uint8_t*>(desc.surface), desc.pitch, smooth);
    }
    DDUnlock(backBuffer);
}

void SwCopyBackdropFull() {
    const double s = gSwDisplayScale;
    const int32_t R = PanoramaRows(s);
    const int32_t first = (480 - R) / 2;
    CopyPanorama(first + 1, first, SwTruncLinear(s, 642, -640, 2), R - 1, PanoramaBytes(s));
}

void SwCopyBackdropHalf() {
    const double s = gSwDisplayScale;
    const int32_t R = PanoramaRows(s);
    const int32_t first = (240 - R) / 2 + 1;
    CopyPanorama(first, first, SwTruncLinear(s, 322, -640, 2), R, PanoramaBytes(s));
}

uint32_t SwPanoramaOffset(float cameraYaw) {
    const double t = double(cameraYaw) * 640.0 / 6.283;
    const uint32_t turn = (std::isfinite(t) && std::fabs(t) < 2147483648.0) ? uint32_t(int32_t(t)) : 0;
    return 640 - turn % 640;
}
