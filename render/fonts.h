// Bitmap fonts: one picture per glyph under data\fonts\<font>\, drawn a quad per glyph (the
// 3D device) or copied scaled into the back buffer (the software modes).
#pragma once
#include <cstdint>

#include "platform/d3d.h"
#include "platform/ddraw.h"

struct FontGlyph {
    uint8_t code;  // the Windows-1252 character
    int32_t width;   // 0 until loaded; preset for a glyph without a picture
    int32_t height;
    int32_t advance;  // added to the width when stepping on
    int32_t yAdjust;
    char file[52];  // empty: no picture
    DDSurface* surface;
    D3DTexture* texture;
    uint32_t handle;  // 0 until loaded
};

struct SwGlyph {
    int32_t width, height;
    uint8_t* pixels;  // 8-bit, 255 transparent
};

struct Font {
    char name[52];  // the folder under data\fonts\, and the font's name
    FontGlyph* glyphs;
    int32_t glyphCount;
    SwGlyph* sw;
    uint32_t charMap[256];  // code -> glyph; 0 until loaded
};

extern Font* gFontBig;    // "BriskoBig"
extern Font* gFontSmall;  // "BriskoSmall"
extern Font* gFontFixedSys;
extern char gFontMissingFile[300];  // the glyph picture the last failed load could not read

// Loads "BriskoBig" and "BriskoSmall" (fatal on failure) and then the developer font.
const char* LoadFonts();
const char* LoadFont(Font* font);
// Releases every glyph and puts the tables back as before loading.
void FreeFonts();
const FontGlyph* GlyphOf(const Font* font, uint8_t code);
const char* DrawString(int32_t x, int32_t y, const char* text, DDSurface* surface, const Font* font,
                       int32_t alpha, float scaleX, float scaleY, uint32_t colour);
// Width in 320 x 240 units.
int16_t TextWidth(const char* text, float scale, float ignored, const Font* font);
int32_t CharWidth(const char* c, float scale, const Font* font);
