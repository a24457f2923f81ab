// A full-screen display of the given depth with its primary and attached back buffer.
#pragma once
#include <gtest/gtest.h>

#include "platform/ddraw.h"

// Sets an exclusive 640x480 mode at the given depth, then makes the primary and the back buffer as
// two separate surfaces and attaches one to the other. The struct owns both, and its destructor
// releases both.
struct FlipPair {
    DDraw dd{};
    DDSurface* primary = nullptr;
    DDSurface* back = nullptr;
    explicit FlipPair(int bpp) {
        EXPECT_EQ(DDSetCooperativeLevel(&dd, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        EXPECT_EQ(DDSetDisplayMode(&dd, 640, 480, bpp), DD_OK);
        DDSurfaceDesc p{};
        p.flags = DDSD_CAPS;
        p.caps = DDSCAPS_PRIMARYSURFACE;
        EXPECT_EQ(DDCreateSurface(&dd, &p, &primary), DD_OK);
        DDSurfaceDesc b{};
        // The primary takes its size from the display mode; this surface has to state one, equal
        // to the mode's.
        b.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        b.caps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE;
        b.width = 640, b.height = 480;
        EXPECT_EQ(DDCreateSurface(&dd, &b, &back), DD_OK);
        EXPECT_EQ(DDAddAttachedSurface(primary, back), DD_OK);
    }
    ~FlipPair() {
        DDReleaseSurface(back);
        DDReleaseSurface(primary);
    }
};
