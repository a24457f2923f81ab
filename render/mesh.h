// The mesh pipeline's depth planes and fog band, which the sprites share.
#pragma once
#include <cstdint>

extern float gNearZ, gFarZ, gViewDepthBias;
extern float gFogStartZ, gFogEndZ;
