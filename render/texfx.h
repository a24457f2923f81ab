// Textures that change while the game runs: palette re-uploads, the two bubbling blur
// textures, and the colour transform of the level's fog colour.
#pragma once
#include <cstdint>

#include "platform/ddraw.h"

struct TextureRecord;

constexpr int kBlurDrift = 2;

// [0] "restart.bmp", [1] "bubble.bmp"; set by the level set-up.
extern TextureRecord* gBlurTextures[2];

HRESULT UploadPalettedTexture(DDSurface* upload, DDSurface* texture, const uint8_t* palette,
                              TextureRecord* record);
void AnimateBlurTexture(int which);
void TintColour(uint8_t* r, uint8_t* g, uint8_t* b);
