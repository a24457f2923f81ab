// The software frame and depth buffers; the triangle drawer draws nothing yet. Runs on the render thread.
#include "swrender/swdraw.h"

uint8_t gSwFrameBuffer[kSwWidth * kSwHeight];
float gSwDepthBuffer[kSwWidth * kSwHeight];

void SwDrawIndexedTriangles(uint32_t, uint32_t, const D3DTLVERTEX*, uint32_t, const uint16_t*,
                            uint32_t, uint32_t) {}
