// The device calls all drawing goes through, and the frame end: the flip and the clears, from
// the render copy on the render thread or from the live values under a picture.
#include "render/device.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "core/view.h"
#include "platform/plat_keys.h"
#include "platform/plat_path.h"
#include "render/display.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/mesh.h"
#include "render/texbank.h"
#include "swrender/swdraw.h"
#include "swrender/swframe.h"

// Routes state changes and triangles either to the Direct3D device or to the software rasteriser,
// depending on gRenderMode, and ends each frame. The frame end presents the back buffer, resets
// the counters and prepares the next frame's background and depth. Two entry points feed the same
// Flip: one takes its values from the render snapshot, the other from the live globals. Both pack
// them into a FrameEnd first, so the shared code reads the game's state from there.
uint32_t gBackdropTexture = 0;
// The number to try next. After a save it still holds the number just used, and the next call
// finds that file and moves on.
uint32_t gScreenshotNumber = 0;

namespace {

const float kBackdropUVs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Writes byte by byte, low byte first as BMP headers need, whatever the alignment of p.
void PutU16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void PutU32(uint8_t* p, uint32_t v) { PutU16(p, v), PutU16(p + 2, v >> 16); }

}  // namespace

// Calls the device directly, so it works without gD3DDevice or gRenderMode being set. The first
// state that is refused closes the scene and fails the whole setup.
bool InitRenderStates(D3DDevice* device) {
    if (D3DBeginScene(device) != DD_OK) return false;
    struct Row {
        uint32_t state, value;
        uint8_t* only;  // set only while this option is on
    };
    // The D3DCMP_GREATER depth test makes larger depth values nearer. It belongs together with the
    // depth clear to 0 in Flip and the near / z depths written by the clipper; changing one means
    // changing all.
    const Row rows[] = {
        {D3DRENDERSTATE_CULLMODE, D3DCULL_CW, nullptr},
        {D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_WRAP, nullptr},
        {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1, nullptr},
        {D3DRENDERSTATE_WRAPU, 0, nullptr},
        {D3DRENDERSTATE_WRAPV, 0, nullptr},
        {D3DRENDERSTATE_ZENABLE, 1, nullptr},
        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID, nullptr},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD, nullptr},
        {D3DRENDERSTATE_MONOENABLE, 0, nullptr},
        {D3DRENDERSTATE_ZWRITEENABLE, 1, nullptr},
        {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR, &gBilinearFilter},
        {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR, &gBilinearFilter},
        {D3DRENDERSTATE_DITHERENABLE, 0, nullptr},
        {D3DRENDERSTATE_FOGENABLE, 0, nullptr},
        {D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR, nullptr},
        {D3DRENDERSTATE_FOGTABLESTART, 0, nullptr},
        {D3DRENDERSTATE_FOGTABLEEND, 1, nullptr},
        {D3DRENDERSTATE_FOGTABLEDENSITY, 1, nullptr},
        {D3DRENDERSTATE_FOGCOLOR, 0x7F9999FF, nullptr},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA, nullptr},
        {D3DRENDERSTATE_COLORKEYENABLE, 1, nullptr},
        {D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER, nullptr},
        {D3DRENDERSTATE_ZBIAS, 3, nullptr},
        {D3DRENDERSTATE_BLENDENABLE, 1, &gAlphaTextures},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA, &gAlphaTextures},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA, &gAlphaTextures},
    };
    for (const Row& r : rows) {
        // A row whose option is off is not sent, so the device keeps the value it had.
        if (r.only && !*r.only) continue;
        if (D3DSetRenderState(device, r.state, r.value) != DD_OK) {
            D3DEndScene(device);
            return false;
        }
    }
    return D3DEndScene(device) == DD_OK;
}

// Does nothing in the software modes, so callers can set states without checking the mode.
void SetRenderState(uint32_t state, uint32_t value) {
    if (gRenderMode != 0) return;
    D3DSetRenderState(gD3DDevice, state, value);
    gStateChanges++;
}

void DrawIndexedTriangles(uint32_t primitive, uint32_t vertexType, const D3DTLVERTEX* vertices,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t flags) {
    if (vertexCount < 3 || indexCount == 0) return;
    if (gRenderMode == 0) {
        if (D3DDrawIndexedPrimitive(gD3DDevice, primitive, vertexType, vertices, vertexCount,
                                    indices, indexCount, flags) != DD_OK)
            DebugPrintf("DrawPrimitive Failure");
    } else {
        // The rasteriser takes its texture from gCurrentTexture, not from a render state. A handle
        // without a node draws with an empty texture.
        const TextureNode* node = TextureNodeOfHandle(gCurrentTexture);
        gSwTexture = node ? SwTexture{static_cast<const uint8_t*>(node->texels), node->width, node->height}
                          : SwTexture{nullptr, 0, 0};
        SwDrawIndexedTriangles(primitive, vertexType, vertices, vertexCount, indices, indexCount,
                               flags);
    }
    // Counted even when the device refused the call; 6 indices add 2.
    gTriangleCount += indexCount / 3;
}

void SetBackdropTexture(uint32_t handle) { gBackdropTexture = handle; }

// Stretches one texture over the whole 640 x 480 screen. Depth test and writes are off, so the
// picture neither hides behind nor blocks anything drawn later.
int DrawBackdrop() {
    D3DTLVERTEX v[4];
    const float pos[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    for (int i = 0; i < 4; i++)
        v[i] = {pos[i][0], pos[i][1], 1.0f, 1.0f, 0xFFFFFFFF, 0xFF000000, kBackdropUVs[i][0],
                kBackdropUVs[i][1]};
    static const uint16_t kIndices[6] = {2, 1, 0, 0, 3, 2};
    if (gRenderMode == 0 && D3DBeginScene(gD3DDevice) != DD_OK) return 0;
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, gBackdropTexture);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    // Clamped so that filtering at the borders does not blend in texels from the opposite edge;
    // the wrap that the other drawing expects is put back afterwards.
    SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_CLAMP);
    SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_CLAMP);
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, kIndices, 6,
                         D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_WRAP);
    SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_WRAP);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    if (gRenderMode == 0) D3DEndScene(gD3DDevice);
    return 0;
}

// Packs 0xRRGGBB into the display's 16-bit layout, ignoring the top byte and truncating each
// channel. 0x9999FF in 565 gives 18, 37 and 31, which is 0x94BF.
uint16_t BackgroundColour(uint32_t rgb) {
    float r = float((rgb >> 16) & 255), g = float((rgb >> 8) & 255), b = float(rgb & 255);
    uint32_t red, green, blue = uint32_t(b / 255.0f * 31.0f);
    if (gPixel565) {
        red = uint32_t(r / 255.0f * 31.0f) << 11;
        green = uint32_t(g / 255.0f * 63.0f) << 5;
    } else {
        red = uint32_t(r / 255.0f * 31.0f) << 10;
        green = uint32_t(g / 255.0f * 31.0f) << 5;
    }
    return uint16_t(red | green | blue);
}

// Writes the back buffer as a 24-bit BMP under the first free number. It returns 0 when the file
// or the surface cannot be opened; a failed write later on is logged but still returns 1.
int SaveScreenshot() {
    char path[300];
    for (;;) {
        char name[32];
        snprintf(name, sizeof name, "brisko%04u.bmp", gScreenshotNumber++ % 100000u);
        if (!InstallPath(path, sizeof path, name)) {
            DebugPrintf("cant open bitmap file %s", name);
            return 0;
        }
        // Opening for reading tests whether the name is taken; the first name that fails to open
        // is used.
        FILE* probe = PlatFopen(path, "r");
        if (!probe) break;
        fclose(probe);
    }
    gScreenshotNumber--;
    FILE* f = PlatFopen(path, "wb");
    if (!f) {
        DebugPrintf("cant open bitmap file %s", path);
        return 0;
    }
    DebugPrintf("saving bitmap %s", path);
    DDSurfaceDesc lock{};
    if (!gBackBuffer || DDLock(gBackBuffer, nullptr, &lock, DDLOCK_WAIT | DDLOCK_NOSYSLOCK) != DD_OK) {
        fclose(f);
        PlatFlushPathCache();
        return 0;
    }
    uint8_t header[54] = {'B', 'M'};
    // 54 header bytes plus 640 * 480 * 3 = 921600 bytes of pixels.
    PutU32(header + 2, 921654);
    PutU32(header + 10, 54);
    PutU32(header + 14, 40);
    PutU32(header + 18, 640);
    // A positive height means the rows are stored bottom up, which is why the loop below starts at
    // 479.
    PutU32(header + 22, 480);
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, 921600);
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    // The 8-bit display of the software modes is written through its palette.
    const DDPalette* palette = gBackBuffer->palette ? gBackBuffer->palette : gPrimarySurface->palette;
    bool eightBit = gBackBuffer->format == kFmtPal8;
    int32_t pitch = lock.pitch & ~1;
    // 640 * 3 bytes, already a multiple of 4, so the rows need no BMP padding.
    uint8_t row[1920];
    for (int y = 479; y >= 0 && ok; y--) {
        const uint8_t* src = static_cast<const uint8_t*>(lock.surface) + size_t(y) * size_t(pitch);
        for (int x = 0; x < 640; x++) {
            uint8_t* o = row + 3 * x;
            if (eightBit) {
                // Without a palette the picture comes out black instead of reading through null.
                DDPaletteEntry e = palette ? palette->entries[src[x]] : DDPaletteEntry{};
                o[0] = e.blue, o[1] = e.green, o[2] = e.red;
                continue;
            }
            uint32_t p = uint32_t(src[2 * x] | src[2 * x + 1] << 8);
            // Five bits times 8, so full intensity is saved as 248.
            o[0] = uint8_t((p & 31) * 8);
            if (gPixel565) {
                // Green has six bits here; shifting by 6 drops the lowest, so it scales like the
                // other two.
                o[1] = uint8_t(((p >> 6) & 31) * 8);
                o[2] = uint8_t((p >> 11) * 8);
            } else {
                o[1] = uint8_t(((p >> 5) & 31) * 8);
                o[2] = uint8_t(((p >> 10) & 31) * 8);
            }
        }
        ok = fwrite(row, 1, sizeof row, f) == sizeof row;
    }
    // Closing flushes the buffered data, so a failure here also means an incomplete file.
    if (fclose(f) != 0) ok = false;
    DDUnlock(gBackBuffer);
    PlatFlushPathCache();
    if (!ok) DebugPrintf("cant write bitmap file %s", path);
    return 1;
}

namespace {

// What a frame end decides by.
struct FrameEnd {
    // Both callers fill this struct by position, so a field added or moved here must be matched in
    // FlipAndClear and FlipPicture.
    int8_t gameState;
    uint8_t level;
    uint32_t fogColour;  // the background
    bool screenshot;
    double scale;                   // the software picture's size from now on
    float cameraYaw;                // where the panorama starts
    bool panoramaOn;                // the level has a panorama
    const TextureRecord* backdrop;  // the first listed backdrop, or null
};

// A software picture is copied whole only when it has the frame buffer's size; a wrong one is
// reported once while it stays.
const uint8_t* FullScreenTexels(const void* texels, uint32_t width, uint32_t height, const char* what) {
    static const void* sReported = nullptr;
    if (!texels) return nullptr;
    if (width == uint32_t(kSwWidth) && height == uint32_t(kSwHeight)) return static_cast<const uint8_t*>(texels);
    // Remembers the last texels reported, not every one: two wrong pictures taking turns are
    // logged each time.
    if (sReported != texels) DebugPrintf("%s is %ux%u, not 640x480 - not drawn", what, width, height);
    sReported = texels;
    return nullptr;
}

void SwCopyBackdropPicture(const TextureRecord* backdrop) {
    const TextureNode* node = TextureNodeOfHandle(backdrop->palette);
    const uint8_t* texels =
        node ? FullScreenTexels(node->texels, node->width, node->height, "Backdrop picture") : nullptr;
    if (!texels) return;
    DDSurfaceDesc desc{};
    HRESULT r = LockSoftwareBuffer(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (r != DD_OK) {
        DebugPrintf("%s", DDErrorText(r));
        return;
    }
    // Copied row by row, since the locked buffer's pitch may differ from the picture's width.
    for (int y = 0; y < kSwHeight; y++)
        memcpy(static_cast<uint8_t*>(desc.surface) + y * desc.pitch, texels + y * kSwWidth, kSwWidth);
}

// The software frame end: the depth buffer emptied and the next frame's picture laid down.
void PrepareSoftwareFrame(int panorama, const FrameEnd& e) {
    memset(gSwDepthBuffer, 0, sizeof gSwDepthBuffer);
    // Outside game state 4 a listed backdrop fills the frame; the panorama is for state 4 alone.
    if (e.gameState != 4 && e.backdrop) {
        SwCopyBackdropPicture(e.backdrop);
        return;
    }
    if (e.gameState != 4 || !panorama) {
        memset(gSwFrameBuffer, 0, sizeof gSwFrameBuffer);
        return;
    }
    const Picture* picture = gSwPalettePicture;
    // The copy routines called below take no arguments; the destination, texels and offset reach
    // them through these globals, which must be set first.
    gSwDest = gSwFrameBuffer;
    gSwTexels = picture ? static_cast<const uint8_t*>(picture->pixels) : nullptr;
    gSwPanoramaOffset = SwPanoramaOffset(e.cameraYaw);
    // Levels 10 and 25 start from palette index 15, the others from 0. Level 25 keeps this plain
    // fill, as does a level without a panorama or picture.
    memset(gSwFrameBuffer, (e.level == 10 || e.level == 25) ? 15 : 0, sizeof gSwFrameBuffer);
    if (!gSwTexels || !e.panoramaOn || e.level == 25) return;
    gSwTexels = FullScreenTexels(gSwTexels, picture->width, picture->height, "Panorama picture");
    if (!gSwTexels) return;
    if (SwFullSize())
        SwCopyBackdropFull();
    else
        SwCopyBackdropHalf();
}

// Returns null on success or a message when presenting fails. On failure the counters stay as they
// were and nothing is cleared.
const char* Flip(int panorama, const FrameEnd& e) {
    // F1 with the log on: the file shows the frame about to be presented.
    if (e.screenshot) SaveScreenshot();
    HRESULT r;
    // Asks again while the device reports that it is still drawing; any other result ends the
    // loop.
    do r = DDFlip(gPrimarySurface, DDFLIP_WAIT);
    while (r == DDERR_WASSTILLDRAWING);
    if (r != DD_OK) return "Could not page flip.";
    gStateChanges = 0;
    gTriangleCount = 0;
    StartTimer(kTimerClear, "CLEAR ZB BB");
    uint16_t background = BackgroundColour(e.fogColour);
    if (gRenderMode != 0) {
        PrepareSoftwareFrame(panorama, e);
    } else {
        // Depth 0 is the farthest value under the D3DCMP_GREATER test, so whatever has a positive
        // depth passes against it.
        ColourFill(gZBuffer, DDBLT_DEPTHFILL, 0);
        ColourFill(gBackBuffer, DDBLT_COLORFILL, background);
    }
    StopTimer(kTimerClear);
    return nullptr;
}

}  // namespace

// Samples the key and the settings on the game thread, so that FlipAndClear works from the values
// belonging to its frame.
void PublishFrameEnd(RenderSnapshot* stage) {
    stage->screenshotKey = gLogEnabled && gFKeyPressed[1] ? 1 : 0;
    stage->displayScaleSetting = gDisplayScaleSetting;
    stage->swPanoramaOn = gSwPanoramaOn;
}

void ApplyDisplayScale(const RenderHandover* handover) {
    // An unset handover leaves the current scale untouched.
    if (handover->displayScaleSet) gDisplayScale = handover->displayScale;
}

// With flipping disabled it returns null, the same as success, and leaves the buffers alone.
const char* FlipAndClear(int panorama) {
    if (gFlipEnabled.load() == 0) return nullptr;
    const RenderSnapshot& R = gRenderSnapshot;
    const double scale = R.gameState == 4 ? R.displayScaleSetting : 1.0;
    // The game-side gDisplayScale is not written here; the value is handed over and
    // ApplyDisplayScale stores it.
    HandoverDisplayScale(scale);
    gSwDisplayScale = scale;
    // The first published backdrop stands for the list; the count is tested first because entry 0
    // means nothing when none was published.
    return Flip(panorama, {R.gameState, R.level, R.scene.fogColour, R.screenshotKey != 0, scale, R.cameraYaw,
                           R.swPanoramaOn != 0, R.backdropCount ? R.backdrops[0].texture : nullptr});
}

// Reads and writes the live globals directly, so it must not run while the game thread is changing
// them. It passes 0 for the panorama, so in game state 4 the software modes start the next frame
// black.
const char* FlipPicture() {
    if (gFlipEnabled.load() == 0) return nullptr;
    gDisplayScale = gGameState == 4 ? gDisplayScaleSetting : 1.0;
    gSwDisplayScale = gDisplayScale;
    // An empty or uninitialised list has count 0, which keeps head.next from being followed.
    const TextureRecord* backdrop = gBackdrops.count ? gBackdrops.head.next->texture : nullptr;
    return Flip(0, {gGameState, gLevel, gFogColour, gLogEnabled && gFKeyPressed[1], gDisplayScale, gCameraYaw,
                    gSwPanoramaOn != 0, backdrop});
}
