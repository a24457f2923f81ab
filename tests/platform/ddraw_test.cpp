// Our DirectDraw: fills, blits, colour keys, locks, palettes and the refusals.
#include <gtest/gtest.h>

#include "platform/ddraw.h"
#include "support/flip_pair.h"

namespace {

// Creates in-memory surfaces, runs fills, blits, locks, palette changes and a flip on them, and
// compares the raw bytes or the result codes with what is expected. Surfaces owns one DDraw and
// releases what Make created when it goes out of scope, so a test that stops at a failed ASSERT
// still frees its surfaces. The pixel tests read and write the pixels vector directly, stepping
// from row to row by the pitch in bytes. The palette test works on a FlipPair instead and follows
// one colour index from the back buffer through the flip to the presented frame.
struct Surfaces {
    DDraw dd{};
    std::vector<DDSurface*> made;
    DDSurface* Make(uint32_t w, uint32_t h, DDFormat f) {
        DDSurface* s = nullptr;
        EXPECT_EQ(DDCreateSurfaceOfFormat(&dd, 0, w, h, f, &s), DD_OK);
        made.push_back(s);
        return s;
    }
    ~Surfaces() {
        for (DDSurface* s : made) DDReleaseSurface(s);
    }
};

// Works on 16-bit formats only, since x is scaled by two bytes. The low byte comes first: bytes
// 0x1F, 0x7C read back as 0x7C1F.
uint16_t At(const DDSurface* s, int x, int y) {
    const uint8_t* p = s->pixels.data() + y * s->pitch + x * 2;
    return uint16_t(p[0] | p[1] << 8);
}

TEST(DirectDraw, FillsAndKeyedStretchBlits) {
    Surfaces k;
    DDSurface* src = k.Make(2, 2, kFmt565);
    DDSurface* dst = k.Make(4, 4, kFmt565);
    // Right and bottom are exclusive: the part covers x and y of 1 and 2, so (2, 2) takes the
    // second fill while (0, 0) and (3, 3) keep the first.
    DDRect part = {1, 1, 3, 3};
    ASSERT_EQ(DDBlt(dst, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0x1111), DD_OK);
    ASSERT_EQ(DDBlt(dst, &part, nullptr, nullptr, DDBLT_COLORFILL, 0x2222), DD_OK);
    EXPECT_EQ(At(dst, 0, 0), 0x1111);
    EXPECT_EQ(At(dst, 2, 2), 0x2222);
    EXPECT_EQ(At(dst, 3, 3), 0x1111);
    // Source texels 0xAAAA, key, key, 0xBBBB stretched onto the whole 4 x 4.
    src->pixels = {0xAA, 0xAA, 0x1F, 0x7C, 0x1F, 0x7C, 0xBB, 0xBB};
    // The key is a range from low to high; equal ends make it the single colour 0x7C1F.
    ASSERT_EQ(DDSetColorKey(src, DDCKEY_SRCBLT, 0x7C1F, 0x7C1F), DD_OK);
    // Null rectangles mean the whole surface, so each source texel covers a 2 x 2 block. Target
    // (1, 1) comes from texel (0, 0), (3, 0) from the keyed texel (1, 0) and (2, 2) from texel (1,
    // 1). The keyed block still shows 0x1111 because the smaller fill above never reached (3, 0).
    ASSERT_EQ(DDBlt(dst, nullptr, src, nullptr, DDBLT_KEYSRC, 0), DD_OK);
    EXPECT_EQ(At(dst, 1, 1), 0xAAAA);
    EXPECT_EQ(At(dst, 3, 0), 0x1111) << "keyed pixels leave the target";
    EXPECT_EQ(At(dst, 2, 2), 0xBBBB);
    // Unkeyed, the key colour is copied like any other.
    ASSERT_EQ(DDBlt(dst, nullptr, src, nullptr, 0, 0), DD_OK);
    EXPECT_EQ(At(dst, 3, 0), 0x7C1F);
    DDSurface* z = k.Make(4, 4, kFmtZ16);
    // The fill value is 32 bits wide but a z-buffer texel holds 16, so the low half, 0xFFFF, is
    // what must arrive.
    ASSERT_EQ(DDBlt(z, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, 0xFFFFFFFF), DD_OK);
    EXPECT_EQ(At(z, 3, 3), 0xFFFF);
}

// Fills of every kind the frame end and the menus use: two-byte values laid down little-endian,
// values whose bytes match, 8-bit surfaces, whole surfaces and parts; nothing outside the rectangle.
TEST(DirectDraw, FillsTouchOnlyTheirRectangle) {
    // rect is filled in even when whole is set: the call then gets a null rectangle, but the byte
    // check below still takes its bounds from rect.
    struct Case {
        DDFormat format;
        DDRect rect;
        bool whole;
        uint32_t value;
    } cases[] = {
        {kFmt565, {0, 0, 7, 5}, true, 0x1234},  {kFmt565, {0, 0, 7, 5}, true, 0x0000},
        {kFmt565, {2, 1, 6, 4}, false, 0xABCD}, {kFmt565, {0, 2, 7, 3}, false, 0x5555},
        {kFmtZ16, {0, 0, 7, 5}, true, 0xFFFF},  {kFmtZ16, {1, 1, 2, 5}, false, 0x00FF},
        {kFmtPal8, {0, 0, 7, 5}, true, 0x1FE},  {kFmtPal8, {3, 0, 7, 2}, false, 0x77},
    };
    for (const Case& c : cases) {
        Surfaces k;
        DDSurface* s = k.Make(7, 5, c.format);
        // Neighbouring bytes differ before the fill, so a byte written outside the rectangle or a
        // shifted row shows up against the saved copy.
        for (size_t i = 0; i < s->pixels.size(); i++) s->pixels[i] = uint8_t(0x40 + i);
        const std::vector<uint8_t> before = s->pixels;
        const uint32_t flags = c.format == kFmtZ16 ? DDBLT_DEPTHFILL : DDBLT_COLORFILL;
        ASSERT_EQ(DDBlt(s, c.whole ? nullptr : &c.rect, nullptr, nullptr, flags, c.value), DD_OK);
        const int bpp = c.format == kFmtPal8 ? 1 : 2;
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7 * bpp; x++) {
                const size_t i = size_t(y) * size_t(s->pitch) + size_t(x);
                // The rectangle is in pixels while x counts bytes, hence the scaling by bpp. For
                // {2, 1, 6, 4} at two bytes a pixel, bytes 4 to 11 of rows 1 to 3 are inside.
                const bool inside = y >= c.rect.top && y < c.rect.bottom && x >= c.rect.left * bpp &&
                                    x < c.rect.right * bpp;
                // Picks the byte of the value that belongs at this position: 0xABCD gives 0xCD at
                // even x and 0xAB at odd x. With one byte a pixel the shift is zero, so 0x1FE is
                // expected as 0xFE.
                const uint8_t want = !inside ? before[i] : uint8_t(c.value >> (8 * (x % bpp)));
                EXPECT_EQ(s->pixels[i], want) << "value " << c.value << " at " << x << "," << y;
            }
    }
}

TEST(DirectDraw, Refusals) {
    Surfaces k;
    DDSurface* a = k.Make(4, 4, kFmt565);
    DDSurface* b = k.Make(4, 4, kFmt1555);
    DDSurface* z = k.Make(4, 4, kFmtZ16);
    // The first rectangle's right edge, 5, passes the width of 4. The second has left equal to
    // right and so holds no pixels.
    DDRect outside = {2, 2, 5, 3}, empty = {1, 1, 1, 2};
    DDSurfaceDesc lock{};
    // The calls run while the table is being initialised, in the order listed, and the loop only
    // compares the stored results. The order matters: the refused DDLock must leave the surface
    // unlocked, or the later DDUnlock entry would not report DDERR_NOTLOCKED.
    struct Case {
        const char* what;
        HRESULT got, want;
    } cases[] = {
        {"blit across formats", DDBlt(a, nullptr, b, nullptr, 0, 0), DDERR_INVALIDPIXELFORMAT},
        {"keyed blit without a key", DDBlt(a, nullptr, a, nullptr, DDBLT_KEYSRC, 0), DDERR_COLORKEYNOTSET},
        {"rectangle outside", DDBlt(a, &outside, nullptr, nullptr, DDBLT_COLORFILL, 0), DDERR_INVALIDRECT},
        {"empty rectangle", DDLock(a, &empty, &lock, 0), DDERR_INVALIDRECT},
        {"depth fill of a colour surface", DDBlt(a, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, 0),
         DDERR_INVALIDSURFACETYPE},
        {"colour fill of a z-buffer", DDBlt(z, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0),
         DDERR_INVALIDSURFACETYPE},
        {"unlock without a lock", DDUnlock(a), DDERR_NOTLOCKED},
        {"palette on a 16-bit surface", DDSetPalette(a, nullptr), DDERR_NOTPALETTIZED},
        {"flip of a plain surface", DDFlip(a, DDFLIP_WAIT), DDERR_NOTFLIPPABLE},
        {"mode 800 x 600", DDSetDisplayMode(&k.dd, 800, 600, 16), DDERR_NOEXCLUSIVEMODE},
        {"inverted key range", DDSetColorKey(a, DDCKEY_SRCBLT, 9, 8), DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // A locked surface is busy until unlocked.
    ASSERT_EQ(DDLock(a, nullptr, &lock, DDLOCK_WAIT), DD_OK);
    // While the lock is held, both a second lock and a fill of the same surface are turned away,
    // and the first lock stays valid for the unlock that follows.
    EXPECT_EQ(DDLock(a, nullptr, &lock, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(DDBlt(a, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(DDUnlock(a), DD_OK);
    DDSurface* tooWide = nullptr;
    EXPECT_EQ(DDCreateSurfaceOfFormat(&k.dd, 0, 5000, 4, kFmt565, &tooWide), DDERR_TOOBIGWIDTH);
    EXPECT_EQ(DDCreateSurfaceOfFormat(&k.dd, 0, 0, 4, kFmt565, &tooWide), DDERR_INVALIDPARAMS);
    // Neither refused creation may leave a pointer behind for the caller to use or release.
    EXPECT_EQ(tooWide, nullptr);
    EXPECT_EQ(DDResultText(-1), nullptr);
}

TEST(DirectDraw, EightBitDisplayPresentsThroughItsPalette) {
    FlipPair d(8);
    ASSERT_TRUE(d.primary && d.back);
    EXPECT_EQ(d.back->format, kFmtPal8);
    // The display already has its primary surface from FlipPair, so asking for another one must
    // fail.
    DDSurfaceDesc second{};
    second.flags = DDSD_CAPS;
    second.caps = DDSCAPS_PRIMARYSURFACE;
    DDSurface* other = nullptr;
    EXPECT_EQ(DDCreateSurface(&d.dd, &second, &other), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDPalette* palette = nullptr;
    ASSERT_EQ(DDCreatePalette(&d.dd, nullptr, &palette), DD_OK);
    const DDPaletteEntry orange = {255, 128, 0, 0};
    ASSERT_EQ(DDSetPaletteEntries(palette, 7, 1, &orange), DD_OK);
    // Entries 250 to 256 would be needed, one past the last index of a 256-colour palette, so the
    // range is refused.
    EXPECT_EQ(DDSetPaletteEntries(palette, 250, 7, &orange), DDERR_INVALIDPARAMS);
    // The palette is set on the primary alone; the check at the end expects the back buffer to
    // report the same one.
    ASSERT_EQ(DDSetPalette(d.primary, palette), DD_OK);
    ASSERT_EQ(DDBlt(d.back, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 7), DD_OK);
    ASSERT_EQ(DDFlip(d.primary, DDFLIP_WAIT), DD_OK);
    PresentedFrame f{};
    ASSERT_TRUE(DDCopyPresentedFrame(&f));
    // The whole back buffer was filled with index 7, so any pixel serves. Red 255, green 128 and
    // blue 0 pack to 0xFF8000.
    EXPECT_EQ(f.rgb[12345], 0xFF8000u);
    EXPECT_EQ(d.back->palette, palette) << "the back buffer shares the display's palette";
    DDReleasePalette(palette);
}

}  // namespace
