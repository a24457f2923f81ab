// Clean software frame and depth buffers and renderer settings for the software renderer's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/timers.h"
#include "swrender/swdraw.h"
#include "swrender/swframe.h"

struct SwBuffers : ::testing::Test {
    void SetUp() override {
        memset(gSwFrameBuffer, 0, sizeof gSwFrameBuffer);
        memset(gSwDepthBuffer, 0, sizeof gSwDepthBuffer);
        gSwDisplayScale = 1.0;
        gSwRasterFlags = 0;
        gSwMeshDraw = 0;
        gDrawingHandOrBall = 0;
        gSwQuality = 1;
    }
    void TearDown() override {
        gSwDisplayScale = 0.4875;
        gSwRasterFlags = 0;
        gSwMeshDraw = 0;
        gDrawingHandOrBall = 0;
        gSwTexture = {nullptr, 0, 0};
        gSwQuality = 1;
        gSwSmooth = 1;
        gSwPanoramaOffset = 640;
    }
    static uint8_t Px(int x, int y) { return gSwFrameBuffer[y * kSwWidth + x]; }
    // The depth of a pixel in the rows of a size mode (the one in force unless told).
    static float Depth(int x, int y, bool full) { return gSwDepthBuffer[y * (full ? 640 : 320) + x]; }
    static float Depth(int x, int y) { return Depth(x, y, SwFullSize()); }
};
