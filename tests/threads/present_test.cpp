// The flipped picture crosses threads: flips on one, presenting and reading on another.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ddraw.h"

TEST(PresentHandOff, FlipsOnOneThreadPresentOnAnother) {
    DDraw dd{};
    ASSERT_EQ(DDSetCooperativeLevel(&dd, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(DDSetDisplayMode(&dd, 640, 480, 16), DD_OK);
    DDSurfaceDesc p{};
    p.flags = DDSD_CAPS;
    p.caps = DDSCAPS_PRIMARYSURFACE;
    DDSurface* primary = nullptr;
    ASSERT_EQ(DDCreateSurface(&dd, &p, &primary), DD_OK);
    DDSurfaceDesc b{};
    b.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    b.caps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE;
    b.width = 640, b.height = 480;
    DDSurface* back = nullptr;
    ASSERT_EQ(DDCreateSurface(&dd, &b, &back), DD_OK);
    ASSERT_EQ(DDAddAttachedSurface(primary, back), DD_OK);
    PresentedFrame start{};
    DDCopyPresentedFrame(&start);
    // Each frame is one flat colour, so a torn copy would show two.
    std::thread renderer([&] {
        for (uint32_t i = 1; i <= 30; i++) {
            DDBlt(back, nullptr, nullptr, nullptr, DDBLT_COLORFILL, i);
            DDFlip(primary, DDFLIP_WAIT);
        }
    });
    for (int i = 0; i < 30; i++) {
        PresentedFrame f{};
        DDPresentToWindow();
        if (DDCopyPresentedFrame(&f) && f.serial > start.serial) {
            for (uint32_t px : f.rgb) ASSERT_EQ(px, f.rgb[0]);
        }
    }
    renderer.join();
    PresentedFrame last{};
    ASSERT_TRUE(DDCopyPresentedFrame(&last));
    EXPECT_EQ(last.serial, start.serial + 30);
    EXPECT_EQ(last.rgb[0], DDPixelToRGB(kFmt565, 30));
    DDReleaseSurface(back);
    DDReleaseSurface(primary);
}
