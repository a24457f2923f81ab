// Bringing the display and the device up and down, the surface helpers, the error texts and
// the timer panel (drawn on the render thread).
#include "render/display.h"
#include "core/timers.h"

#include "platform/plat_clock.h"

#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/log.h"
#include "render/device.h"

// Brings up a fixed 640 by 480 full-screen DirectDraw display and, when gRenderMode is 0, a
// Direct3D device that draws into its back buffer. CreateDisplay runs the helpers in order of
// dependency, keeps their results in the globals and returns null or the text of the step that
// failed. ReleaseDisplay works from the same globals and takes down whatever exists, so it also
// serves after a set-up that stopped part way. The texture helper works on the objects its caller
// passes in, and the timer panel keeps two clock values from one frame to the next.
uint8_t gPixel565 = 1;

DDraw* gDirectDraw = nullptr;
D3DObject* gDirect3D = nullptr;
DDSurface* gPrimarySurface = nullptr;
DDSurface* gBackBuffer = nullptr;
DDSurface* gZBuffer = nullptr;
DDClipper* gClipper = nullptr;
D3DDevice* gD3DDevice = nullptr;
D3DViewport* gViewport = nullptr;

// CreateDisplay sets the mode and the buffers with its own 640 and 480, so a change of width or
// height here does not change the display mode. The depth is read there, and is set to 8 first
// when gRenderMode is not 0.
int32_t gScreenWidth = 640, gScreenHeight = 480, gScreenBpp = 16;

DisplayDriver gDisplayDrivers[kMaxDisplayDrivers];
int32_t gDisplayDriverCount = 0;
int32_t gChosenDriver = 0;
DDCaps gDisplayCaps;

// Indexed by SurfaceFormatIndex, so the order must stay that of the enum. The masks are red,
// green, blue and alpha: 1555 has one alpha bit on top, 4444 has four. The last entry has no masks
// because CreateSurface gives no pixel format for it; its name still serves the log.
const SurfaceFormat gSurfaceFormats[3] = {
    {"SRF_1555", 0x7C00, 0x03E0, 0x001F, 0x8000},
    {"SRF_4444", 0x0F00, 0x00F0, 0x000F, 0xF000},
    {"SRF_NORMAL", 0, 0, 0, 0},
};

// Left and top are the first column and row inside. The software glyph copy takes right and bottom
// as exclusive, so with these values the last pixel it writes is at 639, 479.
float gClipLeft = 0.0f, gClipRight = 640.0f, gClipTop = 0.0f, gClipBottom = 480.0f;

namespace {

// The copy belongs to the caller; the driver table's copies are freed in ReleaseDisplay. A null
// text becomes an empty string, and null comes back only when memory runs out.
char* CopyText(const char* text) {
    size_t n = strlen(text ? text : "") + 1;
    char* c = static_cast<char*>(malloc(n));
    if (c) memcpy(c, text ? text : "", n);
    return c;
}

// Runs once for a driver found by DDEnumerate, and returns true on every path so that one driver
// that fails does not end the search. A temporary DirectDraw object is made just to read the
// capabilities that ChooseDriver later looks at.
bool EnumDriverCallback(const uint8_t* guid, const char* description, const char* name, void*) {
    DDraw* dd = nullptr;
    if (DDCreate(guid, &dd) != DD_OK) return true;
    DDCaps caps{};
    HRESULT r = DDGetCaps(dd, &caps);
    if (r != DD_OK) {
        DDErrorText(r);
        DDRelease(dd);
        return true;
    }
    // The table holds 100; further drivers are not stored.
    if (gDisplayDriverCount < kMaxDisplayDrivers) {
        // Drivers are appended at the count, so the table keeps the order of enumeration and a
        // second enumeration adds to the first unless ReleaseDisplay has set the count back to
        // zero.
        DisplayDriver* d = &gDisplayDrivers[gDisplayDriverCount];
        d->description = CopyText(description);
        d->name = CopyText(name);
        d->caps = caps;
        // A null guid stands for the primary display driver and must stay null, because
        // CreateDirectDraw hands it on to DDCreate as it is. Other guids are copied, 16 bytes
        // each, so that the table does not depend on the enumeration's memory.
        d->guid = nullptr;
        if (guid) {
            d->guid = static_cast<uint8_t*>(malloc(16));
            if (d->guid) memcpy(d->guid, guid, 16);
        }
        gDisplayDriverCount++;
    }
    DDRelease(dd);
    return true;
}

// Called back by FindD3DDevice; context points to the depth flag on that function's stack.
// Returning true asks for the next device: one that cannot render at the wanted depth is passed
// over, and a software device does not stop the search.
bool DeviceEnumCallback(bool hardware, uint32_t renderDepths, void* context) {
    uint32_t want = *static_cast<uint32_t*>(context);
    if (!(renderDepths & want)) return true;
    return !hardware;  // a hardware device ends the search
}

}  // namespace

// A known code is logged here as well as returned, so a caller that wants just the log line can
// drop the result, as EnumDriverCallback does. An unknown code is returned as a fixed text without
// being logged.
const char* DDErrorText(HRESULT code) {
    const char* text = DDResultText(code);
    if (!text) return "Unknown error.";
    DebugPrintf("%s", text);
    return text;
}

// The flags are separate bits, so the result can be tested against a mask of supported depths. A
// depth without a flag gives 0, which matches no device in DeviceEnumCallback.
uint32_t DDBitDepthFlag(int bits) {
    switch (bits) {
        case 1: return DDBD_1;
        case 2: return DDBD_2;
        case 4: return DDBD_4;
        case 8: return DDBD_8;
        case 16: return DDBD_16;
        case 24: return DDBD_24;
        case 32: return DDBD_32;
        default: return 0;
    }
}

void LogDisplayCaps() {
    struct Bit {
        // The member pointer lets one table cover bits kept in different fields of DDCaps: the
        // last row tests colorKeyCaps, the others caps.
        uint32_t DDCaps::*member;
        uint32_t bit;
        const char* text;
    };
    static const Bit kBits[] = {
        {&DDCaps::caps, DDCAPS_3D, "Display hardware has 3D acceleration."},
        {&DDCaps::caps, DDCAPS_BLT, "Display hardware is capable of blit operations."},
        {&DDCaps::caps, DDCAPS_BLTCOLORFILL, "Display hardware can fill a surface with a colour."},
        {&DDCaps::caps, DDCAPS_BLTDEPTHFILL, "Display hardware can fill a z-buffer with a depth."},
        {&DDCaps::caps, DDCAPS_BLTSTRETCH, "Display hardware can stretch while blitting."},
        {&DDCaps::caps, DDCAPS_COLORKEY, "Display hardware supports some form of colour key."},
        {&DDCaps::caps, DDCAPS_PALETTE, "Display hardware can make palettes for surfaces."},
        {&DDCaps::colorKeyCaps, DDCKEYCAPS_SRCBLT,
         "Blits can use a source colour key that removes the key colour."},
    };
    for (const Bit& b : kBits)
        if (gDisplayCaps.*(b.member) & b.bit) DebugPrintf("%s", b.text);
    static const struct {
        uint32_t flag;
        const char* name;
    } kDepths[] = {{DDBD_1, "DDBD_1"},   {DDBD_2, "DDBD_2"},   {DDBD_4, "DDBD_4"}, {DDBD_8, "DDBD_8"},
                   {DDBD_16, "DDBD_16"}, {DDBD_24, "DDBD_24"}, {DDBD_32, "DDBD_32"}};
    for (const auto& d : kDepths)
        if (gDisplayCaps.zBufferBitDepths & d.flag) DebugPrintf("ZBufferBitDepths = %s", d.name);
    DebugPrintf("%lu total video memory", (unsigned long)gDisplayCaps.videoMemoryTotal);
    DebugPrintf("%lu free video memory", (unsigned long)gDisplayCaps.videoMemoryFree);
}

bool EnumerateDrivers() { return DDEnumerate(EnumDriverCallback, nullptr) == DD_OK; }

// Needs the table that EnumerateDrivers filled. In the software modes, or with a single driver,
// entry 0 is taken without a look at its 3D capability; the driver count is therefore checked for
// zero before the call.
bool ChooseDriver() {
    if (gRenderMode != 0 || gDisplayDriverCount == 1) {
        gChosenDriver = 0;
        return true;
    }
    bool found = false;
    // The loop does not stop at the first match, so the last driver with 3D wins: with 3D on
    // entries 0 and 2, entry 2 is chosen. This favours a separate 3D card listed after the primary
    // display.
    for (int i = 0; i < gDisplayDriverCount; i++)
        if (gDisplayDrivers[i].caps.caps & DDCAPS_3D) gChosenDriver = i, found = true;
    return found;
}

DDraw* CreateDirectDraw(PlatWindow window, int32_t width, int32_t height, int32_t bpp,
                        uint32_t flags) {
    DDraw* dd = nullptr;
    // An index outside the table falls back to a null guid, the primary display driver.
    const uint8_t* guid = gChosenDriver >= 0 && gChosenDriver < gDisplayDriverCount
                              ? gDisplayDrivers[gChosenDriver].guid
                              : nullptr;
    if (DDCreate(guid, &dd) != DD_OK) return nullptr;
    // The cooperative level comes before the mode, since DirectDraw lets a full-screen exclusive
    // owner change the display mode. A failure in either step releases the object, so the caller
    // gets a working one or null.
    if (DDSetCooperativeLevel(dd, window, flags) != DD_OK) {
        DDRelease(dd);
        return nullptr;
    }
    DebugPrintf("%lu", (unsigned long)bpp);
    if (DDSetDisplayMode(dd, width, height, bpp) != DD_OK) {
        DDRelease(dd);
        return nullptr;
    }
    return dd;
}

DDSurface* CreateSurface(DDraw* dd, uint32_t caps, uint32_t flags, const uint32_t* size,
                         uint32_t zBitDepth, int format) {
    DDSurfaceDesc desc{};
    // DDSD_CAPS is added here, but the other flags are the caller's: DirectDraw reads the size,
    // the depth and the pixel format from the description only where the matching flag is set.
    desc.flags = flags | DDSD_CAPS;
    desc.caps = caps;
    if (size) desc.width = size[0], desc.height = size[1];
    desc.zBufferBitDepth = zBitDepth;
    // SRF_NORMAL leaves the pixel format out, and the surface then takes the format of the
    // display.
    if (format == SRF_1555 || format == SRF_4444) {
        const SurfaceFormat& f = gSurfaceFormats[format];
        desc.pixelFormat = {DDPF_RGB | DDPF_ALPHAPIXELS, 16, f.red, f.green, f.blue, f.alpha};
    }
    DDSurface* s = nullptr;
    HRESULT r = DDCreateSurface(dd, &desc, &s);
    if (r != DD_OK) {
        DebugPrintf("%s", DDErrorText(r));
        return nullptr;
    }
    return s;
}

DDClipper* CreateDisplayClipper(PlatWindow window, DDSurface* primary, DDraw* dd) {
    DDClipper* c = nullptr;
    if (DDCreateClipper(dd, &c) != DD_OK) return nullptr;
    // The clipper is tied to the window first and then to the primary surface. If either fails it
    // is released here, so that the caller has nothing to clean up.
    if (DDClipperSetWindow(c, window) != DD_OK || DDSetClipper(primary, c) != DD_OK) {
        DDReleaseClipper(c);
        return nullptr;
    }
    return c;
}

D3DObject* QueryDirect3D(DDraw* dd) {
    D3DObject* d3d = nullptr;
    return D3DCreate(dd, &d3d) == DD_OK ? d3d : nullptr;
}

// The flag's address is handed to the callback and is used only while the enumeration runs, so a
// local is enough.
bool FindD3DDevice(D3DObject* d3d, int32_t bpp) {
    uint32_t flag = DDBitDepthFlag(bpp);
    return D3DEnumDevices(d3d, DeviceEnumCallback, &flag) == DD_OK;
}

D3DDevice* CreateD3DDevice(D3DObject* d3d, DDSurface* target) {
    D3DDevice* device = nullptr;
    return D3DCreateDevice(d3d, target, &device) == DD_OK ? device : nullptr;
}

D3DViewport* CreateViewport(D3DObject* d3d, D3DDevice* device, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
    D3DViewport* vp = nullptr;
    // The viewport joins the device before its values are set and before it becomes current, which
    // is the order Direct3D asks for. From here on each failure logs its own line and releases the
    // viewport.
    if (D3DCreateViewport(d3d, &vp) != DD_OK || D3DAddViewport(device, vp) != DD_OK) {
        DebugPrintf("Error creating the viewport.");
        D3DReleaseViewport(vp);
        return nullptr;
    }
    // Vertices come transformed, so the depth range shapes nothing.
    D3DViewport values = {left, top, right - left, bottom - top, 31500.0f, 333.0f};
    if (D3DSetViewport(vp, &values) != DD_OK) {
        DebugPrintf("Error setting the viewport.");
        D3DReleaseViewport(vp);
        return nullptr;
    }
    if (D3DSetCurrentViewport(device, vp) != DD_OK) {
        DebugPrintf("Error setting the current viewport.");
        D3DReleaseViewport(vp);
        return nullptr;
    }
    return vp;
}

bool ColourFill(DDSurface* surface, uint32_t bltFlags, uint32_t value) {
    if (!surface) return false;
    HRESULT r;
    // DirectDraw answers DDERR_WASSTILLDRAWING while the blitter is busy, so the fill is tried
    // again until it is accepted or fails for another reason. bltFlags decides whether value is a
    // colour or a depth.
    do r = DDBlt(surface, nullptr, nullptr, nullptr, bltFlags, value);
    while (r == DDERR_WASSTILLDRAWING);
    return r == DD_OK;
}

// Makes a texture from 16-bit pixels packed without gaps and returns its handle, or 0 on failure.
// On success the texture and its surface belong to the caller, who must release both. The pixels
// must already be in the format chosen below, since they are copied without conversion.
uint32_t CreateTextureSurface(DDraw* dd, D3DDevice* device, D3DTexture** outTexture,
                              DDSurface** outSurface, const uint16_t* pixels, uint32_t width,
                              uint32_t height, uint16_t colourKey, int alpha) {
    // Both results are cleared before any check, so after a failure the caller holds nulls and not
    // stale pointers.
    if (outSurface) *outSurface = nullptr;
    if (outTexture) *outTexture = nullptr;
    if (gRenderMode != 0) return 0;
    if (!pixels || !outSurface || !outTexture) {
        DebugPrintf("Error creating texture surface for texture");
        return 0;
    }
    int format = alpha ? SRF_4444 : SRF_1555;
    uint32_t flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // Without 1555 textures the surface takes the display's own format, and the alpha choice made
    // above no longer applies. Callers must convert their pixels to match, as MakeGlyphTexture
    // does for 5-6-5.
    if (!gTexture1555) format = SRF_NORMAL, flags = DDSD_WIDTH | DDSD_HEIGHT;
    uint32_t size[2] = {width, height};
    DDSurface* tex = CreateSurface(dd, DDSCAPS_VIDEOMEMORY | DDSCAPS_TEXTURE, flags, size, 0, format);
    if (!tex) {
        DebugPrintf("Error creating texture surface for texture");
        if (alpha) DebugPrintf("Alpha failed");
        return 0;
    }
    // With gTextureStaging on, the pixels are written to a system-memory surface of the same size
    // and format and then blitted to video memory; otherwise the texture surface is locked and
    // written directly.
    DDSurface* staging = nullptr;
    if (gTextureStaging) {
        staging = CreateSurface(dd, DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE, flags, size, 0, format);
        if (!staging) {
            DebugPrintf("Error creating plain surface for texture copying - %s, %lux%lu <- dxObject %lx",
                        gSurfaceFormats[format].name, (unsigned long)width, (unsigned long)height,
                        (unsigned long)(uintptr_t)dd);
            DDReleaseSurface(tex);
            return 0;
        }
    }
    // The shared way out for the steps after both surfaces exist: it logs, releases them and gives
    // the 0 that callers take as failure.
    auto fail = [&](const char* line) -> uint32_t {
        DebugPrintf("%s", line);
        DDReleaseSurface(staging);
        DDReleaseSurface(tex);
        return 0;
    };
    // A key of 0 means no colour key, so black cannot be made transparent this way. The range has
    // the same low and high end, and so matches exactly one colour.
    if (colourKey && DDSetColorKey(tex, DDCKEY_SRCBLT, colourKey, colourKey) != DD_OK)
        return fail("Error setting texture color key");
    DDSurface* write = staging ? staging : tex;
    DDSurfaceDesc lock{};
    if (DDLock(write, nullptr, &lock, 0) != DD_OK) return fail("Error locking texture..");
    // Rows are copied one at a time because the surface's pitch may be wider than the picture:
    // with a width of 100 a source row is 200 bytes, while the next surface row starts pitch bytes
    // further on.
    for (uint32_t y = 0; y < height; y++)
        memcpy(static_cast<uint8_t*>(lock.surface) + size_t(y) * size_t(lock.pitch),
               pixels + size_t(y) * width, size_t(width) * 2);
    if (DDUnlock(write) != DD_OK) return fail("Error unlocking texture..");
    if (staging) {
        HRESULT r = DDBlt(tex, nullptr, staging, nullptr, 0, 0);
        if (r != DD_OK) {
            DebugPrintf("Error: %s", DDErrorText(r));
            return fail("Error blitting temporary surface to texture");
        }
        DDReleaseSurface(staging);
        // Cleared so that a later failure does not release the staging surface a second time.
        staging = nullptr;
    }
    D3DTexture* texture = nullptr;
    if (D3DQueryTexture(tex, &texture) != DD_OK)
        return fail("Error querying Interface IID_IDirect3DTexture2");
    uint32_t handle = 0;
    HRESULT r = D3DGetTextureHandle(texture, device, &handle);
    if (r != DD_OK) {
        DDErrorText(r);
        // The texture interface is released here because fail knows only the surfaces. The two
        // results are written after this last check, so the caller gets both or neither.
        D3DReleaseTexture(texture);
        return fail("Error getting texture handle.");
    }
    *outTexture = texture;
    *outSurface = tex;
    return handle;
}

namespace {
PlatWindow gDisplayWindow = 0;  // the window the display was made for
}  // namespace

// Returns null on success or a text naming the step that failed. A failure leaves the objects made
// so far in the globals, and ReleaseDisplay is what takes them down.
const char* CreateDisplay(PlatWindow window) {
    gDisplayWindow = window;
    bool d3d = gRenderMode == 0;
    DebugPrintf("Enumerate gfx cards...");
    if (!EnumerateDrivers()) return "Could not enumerate graphics cards.";
    DebugPrintf("... %i devices were found", gDisplayDriverCount);
    if (gDisplayDriverCount == 0) return "There are no graphics cards installed. (huh?)";
    DebugPrintf("Choosing device.");
    if (!ChooseDriver()) return "None of the enumerated device drivers support 3D.";
    DebugPrintf("Creating DD Object.");
    // The software modes draw 8-bit pixels, so the depth must change before the display mode is
    // set from it.
    if (!d3d) gScreenBpp = 8;
    gDirectDraw = CreateDirectDraw(window, 640, 480, gScreenBpp,
                                   DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    if (!gDirectDraw) return "Could not create DirectDraw object.";
    DebugPrintf("Retreiving DD Object caps.");
    gDisplayCaps = DDCaps{};
    if (DDGetCaps(gDirectDraw, &gDisplayCaps) != DD_OK) return "Could not get capabilitys.";
    LogDisplayCaps();
    if (d3d) {
        DebugPrintf("Creating D3D Object.");
        gDirect3D = QueryDirect3D(gDirectDraw);
        if (!gDirect3D) return "Could not create interface to Direct3D.";
    }
    DebugPrintf("Creating frontbuffer.");
    gPrimarySurface = CreateSurface(gDirectDraw, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER, 0,
                                    nullptr, 0, SRF_NORMAL);
    if (!gPrimarySurface) return "Could not create primary surface.";
    DebugPrintf("Creating DXClipper.");
    gClipper = CreateDisplayClipper(window, gPrimarySurface, gDirectDraw);
    if (!gClipper) return "Could not create DirectDraw Clipper.";
    if (d3d) {
        DebugPrintf("Finding 3D device.");
        if (!FindD3DDevice(gDirect3D, gScreenBpp)) return "Could not find a Direct3D device (ooer).";
    }
    static const uint32_t kScreen[2] = {640, 480};
    DebugPrintf("Creating backbuffer...");
    gBackBuffer = CreateSurface(gDirectDraw, DDSCAPS_3DDEVICE | DDSCAPS_BACKBUFFER,
                                DDSD_WIDTH | DDSD_HEIGHT, kScreen, 0, SRF_NORMAL);
    if (!gBackBuffer) return "Could not create hidden surface.";
    DebugPrintf("... and attaching it.");
    // The back buffer is attached to the primary surface so that the two can be flipped.
    if (DDAddAttachedSurface(gPrimarySurface, gBackBuffer) != DD_OK)
        return "Could not attach primary surface to the backbuffer";
    if (d3d) {
        DebugPrintf("Creating Z-Buffer...");
        gZBuffer = CreateSurface(gDirectDraw, DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY,
                                 DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH, kScreen, 16,
                                 SRF_NORMAL);
        if (!gZBuffer) return "Could not create z-buffer surface.";
        DebugPrintf("... and attaching it.");
        // The z-buffer must hang on the back buffer before the device is created from that
        // surface, or the device would have no depth buffer to use. Both have the same size.
        if (DDAddAttachedSurface(gBackBuffer, gZBuffer) != DD_OK)
            return "Could not attach the z-buffer surface to the render surface.";
        DebugPrintf("Creating D3D device from surface.");
        gD3DDevice = CreateD3DDevice(gDirect3D, gBackBuffer);
        if (!gD3DDevice) return "Could not create an instance of the found Direct3D device.";
        DebugPrintf("Creating viewport.");
        gViewport = CreateViewport(gDirect3D, gD3DDevice, 0, 0, 640, 480);
        if (!gViewport) return "Could not create a viewport.";
        DebugPrintf("Rendering init frame.");
        if (!InitRenderStates(gD3DDevice)) return "Could not initialise rendering states.";
    }
    DebugPrintf("Clearing primary.");
    // The buffers are cleared before the present hook is set, so that what they held at creation
    // is not the first picture shown.
    if (!ColourFill(gPrimarySurface, DDBLT_COLORFILL, 0)) return "Could not clear primary surface,";
    DebugPrintf("Clearing backbuffer.");
    if (!ColourFill(gBackBuffer, DDBLT_COLORFILL, 0)) return "Could not clear hidden surface,";
    if (d3d) {
        DebugPrintf("Clearing z-buffer.");
        // All bits set is the largest depth the buffer can hold.
        if (!ColourFill(gZBuffer, DDBLT_DEPTHFILL, 0xFFFFFFFF)) return "Could not clear z buffer surface,";
    }
    gPlatPresentHook = DDPresentToWindow;
    return nullptr;
}

const char* InitDisplay(int mode, PlatWindow window) {
    if (mode != 2) return "That mode of operation is not supported.";
    return CreateDisplay(window);
}

const char* ReleaseDisplay() {
    // Leaving exclusive mode comes first, while the window and the DirectDraw object are still
    // valid. If it fails, the function returns before anything is released and the globals stay as
    // they were.
    if (gDirectDraw && DDSetCooperativeLevel(gDirectDraw, gDisplayWindow, DDSCL_NORMAL) != DD_OK)
        return "Couldn't restore the cooperative level";
    // The hook is taken away before the surfaces go, and only if it is still the one CreateDisplay
    // set.
    if (gPlatPresentHook == DDPresentToWindow) gPlatPresentHook = nullptr;
    DDShutdownPresenter();
    // Every object that exists is released, so that a display whose set-up stopped part way
    // (or the software modes' display, which has no device) leaves nothing behind.
    bool missing = !gD3DDevice || !gZBuffer || !gBackBuffer || !gClipper || !gPrimarySurface ||
                   !gDirect3D || !gDirectDraw;
    // The order runs from the dependent objects to those they rest on: device and viewport,
    // z-buffer, back buffer, clipper, primary surface, Direct3D and last DirectDraw. Each global
    // is nulled so that a second call or a new set-up finds no dead pointer.
    D3DReleaseDevice(gD3DDevice), gD3DDevice = nullptr;
    D3DReleaseViewport(gViewport), gViewport = nullptr;
    DDReleaseSurface(gZBuffer), gZBuffer = nullptr;
    DDReleaseSurface(gBackBuffer), gBackBuffer = nullptr;
    DDReleaseClipper(gClipper), gClipper = nullptr;
    DDReleaseSurface(gPrimarySurface), gPrimarySurface = nullptr;
    D3DRelease(gDirect3D), gDirect3D = nullptr;
    if (gDirectDraw) {
        // The display mode is restored through the DirectDraw object, so this has to come before
        // its release.
        DDRestoreDisplayMode(gDirectDraw);
        DDRelease(gDirectDraw), gDirectDraw = nullptr;
    }
    // The driver table goes too, so a later set-up (tests) enumerates afresh.
    for (int i = 0; i < gDisplayDriverCount; i++) {
        free(gDisplayDrivers[i].guid), free(gDisplayDrivers[i].description), free(gDisplayDrivers[i].name);
        gDisplayDrivers[i] = DisplayDriver{};
    }
    gDisplayDriverCount = 0;
    // The text says only that some object was not there at the start. All that did exist has been
    // released by now, and in the software modes, which have no device, this is the usual result.
    if (missing) return "The direct draw object was not initialised and hence could not be freed.";
    return nullptr;
}

void ChoosePixelFormatFromPrimary() {
    DDPixelFormat pf{};
    if (!gPrimarySurface || DDGetPixelFormat(gPrimarySurface, &pf) != DD_OK) return;
    // Green mask 0x07E0 has six bits and means 5-6-5; a mask such as 0x03E0 has five and gives 0.
    // If the format cannot be read, the earlier value stays. Glyph textures are converted by this
    // flag, so it must be settled before the fonts load.
    gPixel565 = pf.greenMask == 0x07E0 ? 1 : 0;
}

namespace {
uint64_t gLastPanelDraw = 0;
uint64_t gPanelDrawTime = 0;
}  // namespace

// Render thread: the timer panel of this frame, when Ctrl+T shows it in the device mode.
void DrawTimers() {
    if ((gRenderMode & 0xFF) != 0 || !TimersActive()) return;
    uint64_t start = PlatQueryCounter();
    // Measured from the start of one panel to the start of the next, so it covers a whole frame,
    // panel included. The first value after start-up, or after the panel was hidden, covers the
    // entire time since the last draw and is no real frame time.
    uint64_t frameTime = start - gLastPanelDraw;
    gLastPanelDraw = start;
    BuildTimerPanel(&gTimerPanel, frameTime, gPanelDrawTime);
    DrawTimerPanel(&gTimerPanel);
    // The cost of building and drawing the panel is known only afterwards, so the panel shows the
    // cost of the one before it.
    gPanelDrawTime = PlatQueryCounter() - start;
}

