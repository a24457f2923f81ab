// Drops every texture bank, the software palette and the display, as between two levels' loads;
// shared by the texture tests and the texture-bank fuzz harness.
#pragma once
#include "platform/ddraw.h"
#include "render/display.h"
#include "render/pictures.h"
#include "render/texbank.h"

inline void ReleaseTexturesAndDisplay() {
    FreeTextureBanks();
    FreePicture(gSwPalettePicture);
    gSwPalettePicture = nullptr;
    gSwPaletteColours = nullptr;
    gMaxTextureHandle = 0;
    ReleaseDisplay();
    if (gSwPalette) DDReleasePalette(gSwPalette), gSwPalette = nullptr;
}
