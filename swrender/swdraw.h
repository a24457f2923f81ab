// The software modes' triangle drawer and frame buffers.
#pragma once
#include <cstdint>

#include "platform/d3d.h"

constexpr int kSwWidth = 640, kSwHeight = 480;
extern uint8_t gSwFrameBuffer[kSwWidth * kSwHeight];  // palette indices
extern float gSwDepthBuffer[kSwWidth * kSwHeight];

void SwDrawIndexedTriangles(uint32_t primitive, uint32_t vertexType, const D3DTLVERTEX* vertices,
                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                            uint32_t flags);
