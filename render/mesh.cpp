#include "render/mesh.h"

float gNearZ = 30.0f, gFarZ = 3000.0f, gViewDepthBias = 10.0f;
float gFogStartZ = 0.0f, gFogEndZ = 3000.0f;
