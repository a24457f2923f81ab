#pragma once
#include <cstdint>

struct Font;
struct DDSurface;

extern Font* gFontBig;  // "BriskoBig"

const char* LoadFonts();
const char* DrawString(int32_t x, int32_t y, const char* text, DDSurface* surface, const Font* font,
                       int32_t alpha, float scaleX, float scaleY, uint32_t colour);
// Width in 320 x 240 units.
int16_t TextWidth(const char* text, float scale, float ignored, const Font* font);
