#include "render/mesh.h"

// Raised as textures are made; a handle above it names no texture.
uint32_t gMaxTextureHandle = 0;

uint32_t MaxTextureHandle() { return gMaxTextureHandle; }
