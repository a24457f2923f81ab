// Full-screen pictures (logo, loading screen, exit slides) shown with drawing stopped, and the
// pause picture the render thread copies.
#include "render/pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/log.h"
#include "core/drawsync.h"
#include "core/install.h"
#include "platform/plat_path.h"
#include "render/device.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/screenpass.h"
#include "render/tuvo.h"

// Each picture is loaded through the image library into a heap record, copied row by row into the
// locked back buffer and released by FreePicture. ShowScreenPicture runs that whole course in one
// call, adds a caption and the fade pass, flips, and leaves flipping disabled. The pause picture
// is split in two: LoadPauseScreen keeps it in gPauseScreen, and DrawPauseScreen copies it
// whenever called. gRenderMode picks the pixel size at loading and again at copying, so a picture
// must be copied in the kind of mode it was loaded for.
Picture* gPauseScreen = nullptr;

// Indexed by language in the same order as the captions below; index 0 also serves a language out
// of range.
const char* const kLanguageSuffixes[7] = {".eng", ".fre", ".ger", ".ita", ".dut", ".spa", ".swe"};
const char* const kLoadingCaptions[7] = {"LOADING",       "CHARGEMENT", "LADE",  "CARICAMENTO IN CORSO",
                                         "WORDT GELADEN", "CARGANDO",   "LADDAR"};

namespace {

bool CanOpen(const char* path) {
    FILE* f = PlatFopen(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// Copies a picture into the locked back buffer, row r to row r, only what both have.
void CopyPicture(const Picture* p, const DDSurfaceDesc* lock) {
    // A loaded record can have no pixels when the library returned none; the surface is then left
    // as it was.
    if (!p || !p->pixels) return;
    uint32_t bytes = gRenderMode != 0 ? 1 : 2;
    uint32_t w = p->width < uint32_t(gBackBuffer->width) ? p->width : uint32_t(gBackBuffer->width);
    uint32_t h = p->height < uint32_t(gBackBuffer->height) ? p->height : uint32_t(gBackBuffer->height);
    if (w > 640) w = 640;
    // A picture loaded for the other pixel size is not copied.
    if (uint32_t(gBackBuffer->pitch) < w * bytes) return;
    // Source rows are packed while surface rows lie a pitch apart: with 640 two-byte pixels, row 2
    // starts at source byte 2560.
    for (uint32_t r = 0; r < h; r++)
        memcpy(static_cast<uint8_t*>(lock->surface) + size_t(r) * size_t(lock->pitch),
               static_cast<const uint8_t*>(p->pixels) + size_t(r) * p->width * bytes, size_t(w) * bytes);
}

}  // namespace

void FreePicture(Picture* p) {
    if (!p) return;
    // The pixels belong to the library and the record to calloc, so each goes back its own way.
    if (p->pixels) TUVO_Free(p->pixels);
    free(p);
}

Picture* LoadScreenPicture(const char* path) {
    Picture* p = static_cast<Picture*>(calloc(1, sizeof(Picture)));
    if (!p) return nullptr;
    int format = gRenderMode != 0 ? TUVO_INDEX8 : gPixel565 ? TUVO_RGB565 : TUVO_RGB555;
    void* none = kTuvoNoPalette;
    p->pixels = TUVO_LoadBMP(path, nullptr, &none, &p->width, &p->height, nullptr, format, 0);
    return p;
}

Picture* LoadPalettedBitmapFile(const char* path) {
    if (!CanOpen(path)) {
        DebugPrintf("Could not open bitmap file %s!", path);
        return nullptr;
    }
    Picture* p = static_cast<Picture*>(calloc(1, sizeof(Picture)));
    if (!p) return nullptr;
    void* colours = nullptr;
    p->pixels = TUVO_LoadBMP(path, nullptr, &colours, &p->width, &p->height, nullptr, TUVO_INDEX8, 0);
    if (colours) {
        // 256 colours of three bytes fill the 768-byte palette; a shorter list leaves the rest at
        // calloc's zeros.
        uint32_t n = gTuvoColours < 256 ? gTuvoColours : 256;
        memcpy(p->palette, colours, n * 3);
        TUVO_Free(colours);
    }
    return p;
}

int ShowScreenPicture(char* path, size_t pathSize, uint32_t caption) {
    if (gRenderMode != 0) {
        size_t n = strnlen(path, pathSize);
        // The four bytes are ".sw" and its terminator: in a 16-byte buffer a 12-character path
        // just fits and 13 is refused.
        if (n + 4 > pathSize) {
            DebugPrintf("filename: %.*s.sw", int(n), path);
            return 0;
        }
        memcpy(path + n, ".sw", 4);
    }
    if (!CanOpen(path)) {
        DebugPrintf("filename: %s", path);
        return 0;
    }
    Picture* p = LoadScreenPicture(path);
    if (!p) return 0;
    DDSurfaceDesc lock{};
    // A missing back buffer takes the same failure path as a refused lock, so the picture is freed
    // once in either case.
    HRESULT r = gBackBuffer ? DDLock(gBackBuffer, nullptr, &lock, 0) : DDERR_NOTINITIALIZED;
    if (r != DD_OK) {
        DebugPrintf("%s", DDErrorText(r));
        FreePicture(p);
        return 0;
    }
    CopyPicture(p, &lock);
    DDUnlock(gBackBuffer);
    if (caption) {
        int lang = gLanguage >= 0 && gLanguage < kLanguages ? gLanguage : 0;
        const char* text = kLoadingCaptions[lang];
        // The caption at index 3 is the longest and is drawn smaller.
        float scale = lang == 3 ? 0.85f : 1.0f;
        DrawString(320 - TextWidth(text, scale, scale, gFontBig), 400, text, gBackBuffer, gFontBig, 1, scale,
                   scale, 0xFFFFFFFF);
    }
    // 1 is the lowest level DrawFade acts on: in the software modes 0 would leave the palette
    // unwritten, while 1 writes it almost unchanged, 200 becoming 199. A second level of 0 keeps
    // the star away.
    gFadeLevel = 1;
    gFade2Level = 0;
    SetTint(0, 0, 0);
    DrawScreenPass();
    FlipPicture();
    gFadeLevel = 1;
    gFade2Level = 0;
    SetTint(0, 0, 0);
    DrawScreenPass();
    // The render thread must not flip over the picture until drawing starts again.
    gFlipEnabled = 0;
    FreePicture(p);
    return 1;
}

void LoadPauseScreen() {
    int lang = gLanguage >= 0 && gLanguage < kLanguages ? gLanguage : 0;
    char relative[64], path[300];
    // Language 2 in a software mode gives pausescr.bmp.ger.sw.
    snprintf(relative, sizeof relative, "data\\textures\\pausescr.bmp%s%s", kLanguageSuffixes[lang],
             gRenderMode != 0 ? ".sw" : "");
    if (!InstallPath(path, sizeof path, relative) || !CanOpen(path)) {
        DebugPrintf("filename: %s", path);
        return;
    }
    Picture* p = LoadScreenPicture(path);
    // The old picture goes only once a new record exists, so an earlier failure keeps it.
    if (p) FreePicture(gPauseScreen), gPauseScreen = p;
}

void DrawPauseScreen() {
    // Nothing to copy before the picture exists; the frame keeps its cleared screen.
    if (!gPauseScreen || !gBackBuffer) return;
    DDSurfaceDesc lock{};
    HRESULT r;
    do r = DDLock(gBackBuffer, nullptr, &lock, DDLOCK_WAIT);
    while (r == DDERR_WASSTILLDRAWING);
    if (r != DD_OK) {
        DebugPrintf("%s", DDErrorText(r));
        return;
    }
    CopyPicture(gPauseScreen, &lock);
    DDUnlock(gBackBuffer);
}
