// The flipped picture crosses threads: flips on one, presenting and reading on another.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ddraw.h"
#include "support/flip_pair.h"

TEST(PresentHandOff, FlipsOnOneThreadPresentOnAnother) {
    FlipPair d(16);
    DDSurface* primary = d.primary;
    DDSurface* back = d.back;
    ASSERT_TRUE(primary && back);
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
}
