#include "render/fonts.h"

Font* gFontBig = nullptr;

const char* LoadFonts() { return nullptr; }

const char* DrawString(int32_t, int32_t, const char*, DDSurface*, const Font*, int32_t, float, float,
                       uint32_t) {
    return nullptr;
}

int16_t TextWidth(const char*, float, float, const Font*) { return 0; }
