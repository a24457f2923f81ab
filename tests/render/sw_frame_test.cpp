// The software modes' image blitters, the frame copy into the back buffer (smoothing, doubling),
// the panorama copy with its worked values, and the exact arithmetic on the display scale.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/gamestate.h"
#include "core/timers.h"
#include "render/raster_fixture.h"
#include "render/sw_fixture.h"
#include "swrender/swdraw.h"
#include "swrender/swframe.h"

namespace {

// Checks the drawing code by reading pixels straight out of gSwFrameBuffer and gSwDepthBuffer
// after a call. Both buffers are global, so a test that draws several images or backdrops calls
// SetUp again in between, which zeroes them and puts the scale back to 1.0; a case's own scale has
// to be set after that. A pixel of 0 counts as not written, so the pictures drawn here hold no
// texel of 0. SwPresent adds a back buffer surface and a lookup table whose results can be worked
// out by hand.
struct SwFrame : SwBuffers {
    // The written box: left, top, right, bottom (inclusive), or all -1.
    static std::vector<int> Box() {
        // The limits start beyond the screen, so the first written pixel sets all four; r still at
        // -1 after the scan means an empty frame.
        int l = 9999, t = 9999, r = -1, b = -1;
        for (int y = 0; y < kSwHeight; y++)
            for (int x = 0; x < kSwWidth; x++)
                if (Px(x, y)) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        if (r < 0) return {-1, -1, -1, -1};
        return {l, t, r, b};
    }
};

// The wanted values fit (a + b x s) / d cut toward zero, with the double taken at its exact value.
// 0.975 is stored just below 0.975, so 319 + 320 x 0.975 falls just short of 631 and gives 630; 0
// - 25 x 0.1 gives -2, where a floor would give -3.
TEST_F(SwFrame, ScaleArithmeticIsExactOnTheDouble) {
    struct Case {
        double s;
        int64_t a, b, d;
        int32_t want;
    } cases[] = {
        {0.55, 642, -640, 2, 144},   // 321 - 320 x 0.55 lies just below 145
        {0.975, 319, 320, 1, 630},   // the view's right edge at 0.975
        {0.4875, 159, 320, 1, 314},  {0.4875, 0, 480, 1, 233}, {0.975, 0, 480, 1, 467},
        {1.0, 319, -319, 1, 0},      {1.0, 240, 240, 1, 480},  {0.5, 0, 3, 1, 1},
        {0.4875, 160, -320, 1, 4},   {0.1, 0, -25, 1, -2},
    };
    for (const Case& c : cases) EXPECT_EQ(SwTruncLinear(c.s, c.a, c.b, c.d), c.want) << c.s << " " << c.a << " " << c.b;
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Larger values keep their
    // low 32 bits, as 2^32 + 5 gives 5, and 1e30, which does not fit 64 bits, gives 0.
    struct Round {
        double v;
        int32_t want;
    } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {4294967296.0 + 5.0, 5}, {-4294967296.0 * 3 - 1.5, -2}, {1e30, 0}};
    for (const Round& r : rounds) EXPECT_EQ(SwRoundFixed(r.v), r.want) << r.v;
}

// An image that tells each texel: value 1 + row x N + column (never 0 or 255 for N of 16).
std::vector<uint8_t> Coded(int n) {
    std::vector<uint8_t> t(n * n);
    // The modulo keeps texels within 1 to 254, clear of the empty pixel 0 and the key 255. In a 16
    // x 16 image the last two texels wrap round to 1 and 2.
    for (int i = 0; i < n * n; i++) t[i] = uint8_t(1 + i % 254);
    return t;
}

// The image reaches past the view on all four sides at each scale, so the written box is the
// view's own limit.
TEST_F(SwFrame, ImagesStayInsideTheScaledView) {
    struct Case {
        double s;
        std::vector<int> box;  // left + 1, top, right, bottom - 1
    } cases[] = {
        {0.4875, {4, 3, 314, 235}},
        {0.975, {8, 6, 630, 472}},
        {1.0, {1, 1, 639, 479}},
    };
    std::vector<uint8_t> image(64 * 64, 9);
    for (const Case& c : cases) {
        SetUp();
        gSwDisplayScale = c.s;
        SwDrawImage(image.data(), 64, -200, -200, 1200, 1000, 0.5f);
        EXPECT_EQ(Box(), c.box) << c.s;
    }
}

// An image at x covers columns x + 1 to x + w, and column 0 is not written: x = -5 with width 16
// ends at column 11, and x = -16 ends at column 0 and shows nothing.
TEST_F(SwFrame, ImageAtTheViewEdgesIsCutOrDropped) {
    std::vector<uint8_t> image(16 * 16, 9);
    struct Case {
        const char* what;
        int16_t x, w;
        int first, last;  // written columns of row 100, -1 none
        bool cut;
    } cases[] = {
        {"corner on the left edge", 0, 16, 1, 16, false},
        {"right end on the right edge", 623, 16, 624, 639, false},
        {"corner on the right edge", 639, 16, -1, -1, false},
        {"right end on the left edge", -16, 16, -1, -1, false},
        {"across the left edge", -5, 16, 1, 11, true},
        {"across the right edge", 630, 16, 631, 639, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // Starting from 77 shows that the draw itself sets both clip values: an uncut image has to
        // bring them back to 0, not merely leave them alone.
        gSwClipLeft = gSwClipRight = 77;
        SwDrawImage(image.data(), 16, c.x, 100, c.w, 16, 0.5f);
        int first = -1, last = -1;
        for (int x = 0; x < kSwWidth; x++)
            if (Px(x, 100)) last = x, first = first < 0 ? x : first;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        if (c.first >= 0) {
            EXPECT_EQ(gSwClipLeft + gSwClipRight != 0, c.cut) << c.what;
        }
    }
}

TEST_F(SwFrame, ImageTexelsStepByTheirFixedPoint) {
    // A 16 x 16 image at 16 x 16 pixels: columns show texels 1 to 15, then the next row's first;
    // rows show texel rows 0, 0, 1, 2, ..., 14.
    std::vector<uint8_t> image = Coded(16);
    SwDrawImage(image.data(), 16, 100, 200, 16, 16, 0.5f);
    for (int j = 0; j < 16; j++) {
        const int r = j == 0 ? 0 : j - 1;
        // At k = 16 the index r x 16 + 16 is the first texel of the next row. The largest row used
        // is 14, so it stays inside the image.
        for (int k = 1; k <= 16; k++) EXPECT_EQ(Px(100 + k, 200 + j), image[r * 16 + k]) << j << " " << k;
    }
    // The same pixels with a cut keep their texels.
    std::vector<uint8_t> uncut(gSwFrameBuffer, gSwFrameBuffer + sizeof gSwFrameBuffer);
    // The uncut frame was copied out above because this clears it. At x = -8 only k = 9 to 16 fall
    // on the screen, in columns 1 to 8, and they must match columns 109 to 116 of the uncut draw.
    SetUp();
    SwDrawImage(image.data(), 16, -8, 200, 16, 16, 0.5f);
    for (int j = 0; j < 16; j++)
        for (int k = 9; k <= 16; k++) EXPECT_EQ(Px(-8 + k, 200 + j), uncut[(200 + j) * 640 + 100 + k]);
}

TEST_F(SwFrame, ImageDepthKeyStippleAndSizes) {
    std::vector<uint8_t> image(32 * 32, 9);
    image[5 * 32 + 6] = 255;
    // A larger depth is nearer and the cleared 0 is farthest. The image at 0.5 loses to an equal
    // 0.5 and wins over 0.25. The row stride is 640 because the scale is 1.0.
    gSwDepthBuffer[210 * 640 + 110] = 0.5f;
    gSwDepthBuffer[210 * 640 + 111] = 0.25f;
    SwDrawImage(image.data(), 32, 100, 200, 32, 32, 0.5f);
    EXPECT_EQ(Px(110, 210), 0) << "equal depth stays";
    EXPECT_EQ(Px(111, 210), 9) << "a nearer image replaces";
    EXPECT_EQ(gSwDepthBuffer[210 * 640 + 111], 0.5f);
    // The one keyed texel leaves its pixel empty, depth included.
    int keyed = 0;
    // Pixel (110, 210) is also empty, but its depth is 0.5, so asking for a depth of 0 keeps it
    // out of the count.
    for (int y = 200; y < 232; y++)
        for (int x = 101; x <= 132; x++)
            if (Px(x, y) == 0 && gSwDepthBuffer[y * 640 + x] == 0.0f) keyed++;
    EXPECT_GE(keyed, 1) << "texel 255 writes neither colour nor depth";

    SetUp();
    gSwRasterFlags = kSwRasterStipple;
    SwDrawImage(image.data(), 32, 100, 200, 32, 32, 0.5f);
    for (int x = 101; x <= 132; x++) EXPECT_EQ(Px(x, 220) != 0, (x & 1) == 1) << x;

    // Image sizes 8 and 128 draw nothing, while 16, 32 and 64 are drawn by the tests here.
    for (uint32_t size : {8u, 128u}) {
        SetUp();
        std::vector<uint8_t> big(size * size, 9);
        SwDrawImage(big.data(), size, 100, 200, 32, 32, 0.5f);
        EXPECT_EQ(Box()[0], -1) << size;
    }
    SetUp();
    gSwDisplayScale = 0.4875;
    // 2 x 0.4875 is 0.975, which cuts to a width of 0.
    SwDrawImage(image.data(), 32, 100, 200, 2, 32, 0.5f);
    EXPECT_EQ(Box()[0], -1) << "a width that scales to 0";
}

struct SwPresent : SwFrame {
    DDraw dd{};
    DDSurface* back = nullptr;
    // Read when the fixture is constructed, before SetUp changes the mode, so TearDown can put it
    // back.
    uint32_t mode = gRenderMode;
    void SetUp() override {
        SwFrame::SetUp();
        ASSERT_EQ(DDCreateSurfaceOfFormat(&dd, 0, 640, 480, kFmtPal8, &back), DD_OK);
        // 0xAA marks back buffer pixels that a copy has not touched.
        std::fill(back->pixels.begin(), back->pixels.end(), uint8_t(0xAA));
        gRenderMode = 1;
        // The smoothing table sits 65536 bytes into the lookup tables and is indexed by a pair of
        // pixels. Filling it with their exclusive or makes a smoothed pixel a ^ b, whichever of
        // the two is the high byte.
        for (int i = 0; i < 65536; i++) gSwLookupTables[65536 + i] = uint8_t((i & 255) ^ (i >> 8));
        // Neighbours in a row differ by 7 and pixels one row apart by 129 (modulo 256), so a copy
        // shifted by one either way shows.
        for (int i = 0; i < kSwWidth * kSwHeight; i++) gSwFrameBuffer[i] = uint8_t(i * 7 + i / 640);
    }
    void TearDown() override {
        gRenderMode = mode;
        DDReleaseSurface(back);
        SwFrame::TearDown();
    }
    uint8_t Back(int x, int y) const { return back->pixels[y * back->pitch + x]; }
};

TEST_F(SwPresent, FullSizeCopiesRowsOrSmoothsThemAcrossRowEnds) {
    gSwSmooth = 0;
    PresentSoftwareFrame(back);
    EXPECT_EQ(Back(0, 0), Px(0, 0));
    EXPECT_EQ(Back(638, 479), Px(638, 479));
    // This has to be checked before the smoothed copy, which does write column 639.
    EXPECT_EQ(Back(639, 10), 0xAA) << "the plain copy leaves the last column";
    gSwSmooth = 1;
    PresentSoftwareFrame(back);
    EXPECT_EQ(Back(5, 7), Px(5, 7) ^ Px(6, 7));
    EXPECT_EQ(Back(639, 10), Px(639, 10) ^ Px(0, 11)) << "against the next row's first pixel";
    EXPECT_EQ(Back(639, 479), 0) << "the very last pixel against itself";
}

TEST_F(SwPresent, HalfSizeDoublesEveryPixel) {
    gSwDisplayScale = 0.5;
    for (uint8_t smooth : {0, 1}) {
        gSwSmooth = smooth;
        PresentSoftwareFrame(back);
        for (int y : {0, 17, 239})
            for (int x : {0, 100, 319}) {
                // At x = 319 the smoothing partner is column 320, outside the half-size picture,
                // which works out here because SetUp fills the whole buffer.
                const uint8_t c = smooth ? uint8_t(Px(x, y) ^ Px(x + 1, y)) : Px(x, y);
                for (int d = 0; d < 4; d++) EXPECT_EQ(Back(2 * x + d % 2, 2 * y + d / 2), c) << x << " " << y;
            }
    }
}

TEST_F(SwPresent, TheDeviceModeCopiesNothing) {
    gRenderMode = 0;
    PresentSoftwareFrame(back);
    for (uint8_t b : back->pixels) ASSERT_EQ(b, 0xAA);
}

TEST_F(SwFrame, PanoramaCopiesTheWorkedRows) {
    std::vector<uint8_t> picture(640 * 480);
    // 640 modulo 251 is 138, so the same column of the next row holds another value and a wrong
    // row shift is caught.
    for (int i = 0; i < 640 * 480; i++) picture[i] = uint8_t(1 + i % 251);
    struct Case {
        double s;
        uint32_t offset;
        int firstDest, lastDest, rowShift, xo, bytes;  // rowShift: source row = dest row - shift
    } cases[] = {
        {0.4875, 100, 4, 237, 0, 5, 312},
        {0.975, 100, 7, 473, 1, 9, 624},
        {0.55, 100, 109, 371, 1, 144, 352},
        {0.975, 640, 7, 473, 1, 9, 624},  // a whole row later
        {0.975, 300, 7, 473, 1, 9, 624},  // runs on into the next source row
    };
    for (const Case& c : cases) {
        SetUp();
        gSwDisplayScale = c.s;
        // The backdrop copies take no arguments: destination, source and offset go in through
        // these globals. In the first case pixel (5, 4) must show picture texel 4 x 640 + 5 + 100
        // = 2665.
        gSwDest = gSwFrameBuffer;
        gSwTexels = picture.data();
        gSwPanoramaOffset = c.offset;
        if (SwFullSize())
            SwCopyBackdropFull();
        else
            SwCopyBackdropHalf();
        EXPECT_EQ(Box(), (std::vector<int>{c.xo, c.firstDest, c.xo + c.bytes - 1, c.lastDest})) << c.s;
        for (int y = c.firstDest; y <= c.lastDest; y += 37)
            for (int i = 0; i < c.bytes; i += 13)
                ASSERT_EQ(Px(c.xo + i, y), picture[(y - c.rowShift) * 640 + c.xo + c.offset + i]) << c.s;
    }
}

// The values fit 640 less the whole steps turned, at 640 steps to a full turn: 3.0 gives 305
// steps. A yaw of -0.01 gives -1, which as unsigned 32 bits is 4294967295, and that modulo 640 is
// 255.
TEST_F(SwFrame, PanoramaOffsetFollowsTheYaw) {
    struct Case {
        float yaw;
        uint32_t offset;
    } cases[] = {{0.0f, 640}, {3.0f, 640 - 305}, {6.2829f, 1}, {-0.01f, 640 - 255}};  // a negative turn wraps as unsigned
    for (const Case& c : cases) EXPECT_EQ(SwPanoramaOffset(c.yaw), c.offset) << c.yaw;
}

// The surface argument may be null here, since the lock gives out the one global buffer at 640
// bytes a row.
TEST_F(SwFrame, TheLockHandsOutTheFrameBuffer) {
    DDSurfaceDesc desc{};
    EXPECT_EQ(LockSoftwareBuffer(nullptr, &desc, 0, nullptr), DD_OK);
    EXPECT_EQ(desc.surface, gSwFrameBuffer);
    EXPECT_EQ(desc.pitch, 640);
}

}  // namespace
