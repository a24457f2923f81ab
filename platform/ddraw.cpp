// Surfaces, locks, fills, blits, palettes and the flip (from the render thread or the game thread),
// and the presenter that shows the last flipped picture in the window.
#include "platform/ddraw.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/plat_window.h"

// Emulates DirectDraw in plain memory: every surface is a byte vector, and locks, fills and copies
// work on it with the CPU. Calls build on each other: cooperative level, then display mode, then a
// primary surface, then a back buffer attached to it for the flip. The flip swaps the two pixel
// stores and copies the new front picture into a shared frame guarded by a mutex. The presenter
// and the frame reader take that frame, convert it to 32-bit colour and, in the presenter's case,
// draw it through SDL. A serial number tells them whether there is a picture at all and whether it
// is new.
bool gDDDisplay555 = false;

namespace {

// Pairs a result code with its log sentence; the text is a literal, so pointers handed out by
// DDResultText stay valid for the whole run.
struct ResultRow {
    HRESULT code;
    const char* text;
};

// An explanation of every code, each ending in a blank as the log has always shown them; the
// common ones keep the exact sentences players and logs have always shown.
const ResultRow kResults[] = {
    {DD_OK, "The request completed successfully. "},
    {DDERR_UNSUPPORTED, "The operation is not supported. "},
    {DDERR_GENERIC, "There is an undefined error condition. "},
    {DDERR_NOTINITIALIZED, "The object was used before it was initialised. "},
    {DDERR_OUTOFMEMORY, "There is not enough memory for the operation. "},
    {DDERR_INVALIDPARAMS, "One or more parameters were not valid. "},
    {DDERR_ALREADYINITIALIZED, "The object has already been initialised. "},
    {DDERR_CANNOTATTACHSURFACE, "This surface cannot be attached to the requested surface. "},
    {DDERR_CANNOTDETACHSURFACE, "This surface cannot be detached from the requested surface. "},
    {DDERR_CURRENTLYNOTAVAIL, "No support is currently available for this operation. "},
    {DDERR_EXCEPTION, "An exception was met while performing the operation. "},
    {DDERR_HEIGHTALIGN, "The height of the rectangle is not a multiple of the required alignment. "},
    {DDERR_INCOMPATIBLEPRIMARY, "The primary surface does not match the requested one. "},
    {DDERR_INVALIDCAPS, "The capabilities asked for are not valid. "},
    {DDERR_INVALIDCLIPLIST, "The clip list is not valid. "},
    {DDERR_INVALIDMODE, "The display mode asked for is not available. "},
    {DDERR_INVALIDOBJECT, "The object passed is not a valid one. "},
    {DDERR_INVALIDPIXELFORMAT, "The pixel format is not valid. "},
    {DDERR_INVALIDRECT, "The rectangle is not valid. "},
    {DDERR_LOCKEDSURFACES, "Surfaces are locked and stop the operation. "},
    {DDERR_NO3D, "No 3-D hardware or emulation is present. "},
    {DDERR_NOALPHAHW, "There is no alpha hardware or emulation. "},
    {DDERR_NOCLIPLIST, "There is no clip list. "},
    {DDERR_NOCOLORCONVHW, "There is no colour conversion hardware or emulation. "},
    {DDERR_NOCOOPERATIVELEVELSET, "The cooperative level has not been set. "},
    {DDERR_NOCOLORKEY, "The surface has no colour key. "},
    {DDERR_NOCOLORKEYHW, "There is no colour key hardware. "},
    {DDERR_NODIRECTDRAWSUPPORT, "This display driver does not support DirectDraw. "},
    {DDERR_NOEXCLUSIVEMODE, "The operation needs the exclusive mode. "},
    {DDERR_NOFLIPHW, "Flipping visible surfaces is not supported. "},
    {DDERR_NOGDI, "There is no GDI. "},
    {DDERR_NOMIRRORHW, "There is no mirroring hardware or emulation. "},
    {DDERR_NOTFOUND, "The item asked for was not found. "},
    {DDERR_NOOVERLAYHW, "There is no overlay hardware or emulation. "},
    {DDERR_NORASTEROPHW, "There is no raster operation hardware. "},
    {DDERR_NOROTATIONHW, "There is no rotation hardware or emulation. "},
    {DDERR_NOSTRETCHHW, "There is no stretching hardware or emulation. "},
    {DDERR_NOT4BITCOLOR, "The operation needs a 4-bit palettised surface. "},
    {DDERR_NOT4BITCOLORINDEX, "The operation needs a 4-bit colour index surface. "},
    {DDERR_NOT8BITCOLOR, "The operation needs an 8-bit palettised surface. "},
    {DDERR_NOTEXTUREHW, "There is no texture mapping hardware or emulation. "},
    {DDERR_NOVSYNCHW, "Waiting for the vertical blank is not supported. "},
    {DDERR_NOZBUFFERHW, "There is no z-buffer hardware or emulation. "},
    {DDERR_NOZOVERLAYHW, "Overlays cannot be ordered in z. "},
    {DDERR_OUTOFCAPS, "The hardware needed is already in use. "},
    {DDERR_OUTOFVIDEOMEMORY, "DirectDraw does not have enough display memory to perform the operation. "},
    {DDERR_OVERLAYCANTCLIP, "The overlay cannot be clipped. "},
    {DDERR_OVERLAYCOLORKEYONLYONEACTIVE, "Only one colour key can be active on an overlay. "},
    {DDERR_PALETTEBUSY, "The palette is locked by another thread. "},
    {DDERR_COLORKEYNOTSET, "No source colour key has been set. "},
    {DDERR_SURFACEALREADYATTACHED, "The surface is already attached. "},
    {DDERR_SURFACEALREADYDEPENDENT, "The surface already depends on another. "},
    {DDERR_SURFACEBUSY, "The surface is locked by another thread. "},
    {DDERR_CANTLOCKSURFACE, "The surface cannot be locked. "},
    {DDERR_SURFACEISOBSCURED, "The surface is hidden. "},
    {DDERR_SURFACELOST, "The memory of the surface is gone and must be restored. "},
    {DDERR_SURFACENOTATTACHED, "The surface is not attached. "},
    {DDERR_TOOBIGHEIGHT, "The height asked for is too large. "},
    {DDERR_TOOBIGSIZE, "The size asked for is too large. "},
    {DDERR_TOOBIGWIDTH, "The width asked for is too large. "},
    {DDERR_UNSUPPORTEDFORMAT, "The format asked for is not supported. "},
    {DDERR_UNSUPPORTEDMASK, "The colour masks asked for are not supported. "},
    {DDERR_VERTICALBLANKINPROGRESS, "A vertical blank is in progress. "},
    {DDERR_WASSTILLDRAWING, "The previous blit operation that is transferring information to or from this surface is incomplete. "},
    {DDERR_XALIGN, "The rectangle is not horizontally aligned as required. "},
    {DDERR_INVALIDDIRECTDRAWGUID, "The driver identifier is not a known one. "},
    {DDERR_DIRECTDRAWALREADYCREATED, "A DirectDraw object already exists for this process. "},
    {DDERR_NODIRECTDRAWHW, "There is no DirectDraw hardware. "},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "A primary surface already exists. "},
    {DDERR_NOEMULATION, "Software emulation is not available. "},
    {DDERR_REGIONTOOSMALL, "The region passed is too small. "},
    {DDERR_CLIPPERISUSINGHWND, "The clipper already follows a window. "},
    {DDERR_NOCLIPPERATTACHED, "No clipper is attached to the surface. "},
    {DDERR_NOHWND, "No window has been given. "},
    {DDERR_HWNDSUBCLASSED, "The window has been subclassed. "},
    {DDERR_HWNDALREADYSET, "The window has already been set. "},
    {DDERR_NOPALETTEATTACHED, "No palette is attached to the surface. "},
    {DDERR_NOPALETTEHW, "There is no hardware for 16 or 256 colour palettes. "},
    {DDERR_BLTFASTCANTCLIP, "A fast blit cannot be clipped. "},
    {DDERR_NOBLTHW, "There is no blitter hardware. "},
    {DDERR_NODDROPSHW, "There is no raster operation hardware. "},
    {DDERR_OVERLAYNOTVISIBLE, "The overlay is hidden. "},
    {DDERR_NOOVERLAYDEST, "The overlay has no destination yet. "},
    {DDERR_INVALIDPOSITION, "The overlay position is not valid. "},
    {DDERR_NOTAOVERLAYSURFACE, "The surface is not an overlay. "},
    {DDERR_EXCLUSIVEMODEALREADYSET, "Another program already holds the exclusive mode. "},
    {DDERR_NOTFLIPPABLE, "The surface cannot be flipped. "},
    {DDERR_CANTDUPLICATE, "This surface cannot be duplicated. "},
    {DDERR_NOTLOCKED, "The surface is not locked. "},
    {DDERR_CANTCREATEDC, "No device context can be made for the surface. "},
    {DDERR_NODC, "No device context exists for the surface. "},
    {DDERR_WRONGMODE, "The surface was made in another display mode. "},
    {DDERR_IMPLICITLYCREATED, "The surface was made with another and cannot be restored alone. "},
    {DDERR_NOTPALETTIZED, "The surface is not palettised. "},
    {DDERR_UNSUPPORTEDMODE, "The display is currently in an unsupported mode. "},
    {DDERR_NOMIPMAPHW, "There is no mipmap hardware or emulation. "},
    {DDERR_INVALIDSURFACETYPE, "The surface is of the wrong kind for the operation. "},
    {DDERR_NOOPTIMIZEHW, "Optimised surfaces are not supported. "},
    {DDERR_NOTLOADED, "The optimised surface has no memory yet. "},
    {DDERR_DCALREADYCREATED, "A device context already exists for the surface. "},
    {DDERR_NONONLOCALVIDMEM, "Non-local display memory is not supported. "},
    {DDERR_CANTPAGELOCK, "The surface memory cannot be locked in place. "},
    {DDERR_CANTPAGEUNLOCK, "The surface memory cannot be unlocked. "},
    {DDERR_NOTPAGELOCKED, "The surface memory was not locked in place. "},
    {DDERR_MOREDATA, "There is more data than the buffer holds. "},
    {DDERR_VIDEONOTACTIVE, "The video port is not active. "},
    {DDERR_DEVICEDOESNTOWNSURFACE, "The surface belongs to another device. "},
    {D3DERR_INVALIDRAMPTEXTURE, "A ramp texture was used outside the ramp mode. "},
};
// Adding or removing a row breaks the build until this count is changed to match.
static_assert(sizeof(kResults) / sizeof(kResults[0]) == 108);

// Longest side of a surface that is not the primary; at 2 bytes a pixel the largest one takes 4096
// * 4096 * 2 bytes, or 32 MiB.
constexpr int32_t kMaxSurfaceSide = 4096;

// Every format but the palettised one takes 2 bytes, the depth format included.
int BytesPerPixel(DDFormat f) { return f == kFmtPal8 ? 1 : 2; }

// Right and bottom are exclusive, so on a 640x480 surface {0, 0, 640, 480} is valid and {0, 0,
// 641, 480} is not. Empty and inverted rectangles fail too. Callers refuse what fails here instead
// of clipping it, and the pixel loops rely on that for their bounds.
bool ValidRect(const DDSurface* s, const DDRect* r) {
    return r->left >= 0 && r->top >= 0 && r->right <= s->width && r->bottom <= s->height &&
           r->left < r->right && r->top < r->bottom;
}

// The pointer leads into the surface's vector. A flip swaps the vectors, so a pointer kept across
// it then leads into the other surface's picture.
uint8_t* Row(DDSurface* s, int y) { return s->pixels.data() + size_t(y) * size_t(s->pitch); }

// A fill is the frame end's largest cost: a value whose two bytes match (black, the cleared depth)
// is one memset per row, or one for the whole surface; any other value is laid down once, in
// little-endian bytes, and its row copied to the others.
void FillRect(DDSurface* dest, const DDRect& d, int bpp, uint32_t fillValue) {
    // Needs a rectangle already checked against the surface, as DDBlt does; nothing below tests
    // the bounds again.
    const size_t rowBytes = size_t(d.right - d.left) * size_t(bpp);
    if (rowBytes == 0 || d.bottom <= d.top) return;
    const uint8_t lo = uint8_t(fillValue), hi = uint8_t(fillValue >> 8);
    // With no gap between rows the rectangle is one run of bytes, even if it covers only some
    // rows: rows 100 to 199 of a 640-wide 16-bit surface are 100 * 1280 = 128000 bytes in one
    // memset.
    const bool whole = d.left == 0 && size_t(dest->pitch) == rowBytes;
    // An 8-bit surface uses only the low byte of the value, so its high byte does not matter here.
    if (bpp == 1 || lo == hi) {
        if (whole) {
            memset(Row(dest, d.top), lo, rowBytes * size_t(d.bottom - d.top));
            return;
        }
        for (int y = d.top; y < d.bottom; y++) memset(Row(dest, y) + d.left * bpp, lo, rowBytes);
        return;
    }
    uint8_t* first = Row(dest, d.top) + d.left * bpp;
    // Only 2-byte formats get this far, so the row length is even and the pairs fit exactly. For
    // 0xF81F the bytes run 1F F8 1F F8.
    for (size_t i = 0; i < rowBytes; i += 2) first[i] = lo, first[i + 1] = hi;
    for (int y = d.top + 1; y < d.bottom; y++) memcpy(Row(dest, y) + d.left * bpp, first, rowBytes);
}

// The published picture: the flip copies under the lock, the main thread converts it.
std::mutex gFrameMutex;
// Holds its own copy of the pixels and palette, so the game can draw on its surfaces while the
// picture is being converted.
struct RawFrame {
    int32_t width = 0, height = 0;
    DDFormat format = kFmt565;
    // The stride is width times bytes per pixel, whatever the pitch of the surface it came from;
    // ToRgb depends on this to index by pixel number alone.
    std::vector<uint8_t> pixels;  // tightly packed rows
    DDPaletteEntry palette[256] = {};
    // Goes up by one with each publish, so 0 means that nothing has been flipped yet.
    uint64_t serial = 0;
} gFrame;

// The window of the last cooperative level set: the one the picture is shown in.
std::atomic<uintptr_t> gCooperativeWindow{0};

// What the presenter keeps between calls. No lock guards it as a whole, so DDPresentToWindow and
// DDShutdownPresenter must not run at the same time.
struct WindowPresenter {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    void* window = nullptr;
    // Serial of the last frame taken for display; a frame with the same serial is not drawn again.
    uint64_t shown = 0;
    std::vector<uint32_t> rgb;
} gPresenter;

// Writes one 0x00RRGGBB value per pixel. It takes no lock itself: callers hold gFrameMutex so that
// a flip cannot change the size or pixels midway.
void ToRgb(const RawFrame& f, std::vector<uint32_t>* out) {
    out->resize(size_t(f.width) * size_t(f.height));
    for (size_t i = 0; i < out->size(); i++) {
        if (f.format == kFmtPal8) {
            const DDPaletteEntry& e = f.palette[f.pixels[i]];
            (*out)[i] = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
        } else {
            // Puts the pixel together from its low byte first, the order in which FillRect and
            // DDBlt store it.
            uint16_t p = uint16_t(f.pixels[2 * i] | f.pixels[2 * i + 1] << 8);
            (*out)[i] = DDPixelToRGB(f.format, p);
        }
    }
}

// Runs inside the flip, so the flipping thread waits here while another thread is converting the
// previous frame.
void Publish(DDSurface* s) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    gFrame.width = s->width;
    gFrame.height = s->height;
    gFrame.format = s->format;
    size_t rowBytes = size_t(s->width) * BytesPerPixel(s->format);
    gFrame.pixels.resize(rowBytes * size_t(s->height));
    for (int y = 0; y < s->height; y++) memcpy(&gFrame.pixels[rowBytes * y], Row(s, y), rowBytes);
    // The palette is copied along with the pixels, so later changes to its entries reach the shown
    // picture only with the next flip. Without a palette the entries of the earlier frame stay.
    if (s->palette) memcpy(gFrame.palette, s->palette->entries, sizeof gFrame.palette);
    gFrame.serial++;
}

}  // namespace

// Searches the table from the top and gives null for a code it does not hold, so the caller has to
// test the result before printing it.
const char* DDResultText(HRESULT code) {
    for (const ResultRow& r : kResults)
        if (r.code == code) return r.text;
    return nullptr;
}

// Widens each channel to 8 bits by repeating its top bits in the low ones, so that full intensity
// gives 255 and not 248. A 5-bit 31 becomes 248 | 7 = 255, and a 5-bit 16 becomes 128 | 4 = 132.
uint32_t DDPixelToRGB(DDFormat format, uint16_t p) {
    uint32_t r, g, b;
    if (format == kFmt565) {
        r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        // Green has 6 bits in this format, so it moves up by 2 and takes its top 2 bits again: 32
        // becomes 128 | 2 = 130.
        g = g << 2 | g >> 4;
    } else {
        // The mask on red drops bit 15, so the alpha bit of a 1555 pixel has no effect on the
        // colour.
        r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        g = g << 3 | g >> 2;
    }
    r = r << 3 | r >> 2;
    b = b << 3 | b >> 2;
    return r << 16 | g << 8 | b;
}

// Reports a single driver with a null identifier, the only identifier DDCreate accepts. What the
// callback returns is not looked at, as there is no second driver to go on to.
HRESULT DDEnumerate(DDEnumCallback callback, void* context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    callback(nullptr, "Primary Display Driver", "display", context);
    return DD_OK;
}

HRESULT DDCreate(const uint8_t* guid, DDraw** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The output has been cleared by now, so a refused identifier leaves the caller with null and
    // not a stale pointer.
    if (guid) return DDERR_INVALIDDIRECTDRAWGUID;
    *out = new DDraw{};
    return DD_OK;
}

HRESULT DDGetCaps(DDraw* dd, DDCaps* caps) {
    if (!dd || !caps) return DDERR_INVALIDPARAMS;
    *caps = DDCaps{};
    caps->caps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTDEPTHFILL |
                 DDCAPS_COLORKEY | DDCAPS_PALETTE | DDCAPS_BLTSTRETCH;
    caps->colorKeyCaps = DDCKEYCAPS_SRCBLT;
    caps->zBufferBitDepths = DDBD_16;
    // Fixed figures of 64 MiB: surfaces live in ordinary memory and creating them does not lower
    // the free amount.
    caps->videoMemoryTotal = 64u << 20;
    caps->videoMemoryFree = 64u << 20;
    return DD_OK;
}

HRESULT DDSetCooperativeLevel(DDraw* dd, uintptr_t window, uint32_t flags) {
    if (!dd) return DDERR_INVALIDOBJECT;
    // Exclusive mode is accepted only together with the fullscreen flag.
    if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
    dd->cooperativeFlags = flags;
    // The presenter reads this on each call, so setting the level with another window moves the
    // picture there from the next new frame on.
    gCooperativeWindow = window;
    return DD_OK;
}

// Only records the mode; the real display is not touched. It needs an exclusive cooperative level
// set earlier, and accepts 640x480 at 8 or 16 bits and nothing else.
HRESULT DDSetDisplayMode(DDraw* dd, int32_t width, int32_t height, int32_t bpp) {
    if (!dd) return DDERR_INVALIDOBJECT;
    if (!(dd->cooperativeFlags & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    if (width != 640 || height != 480 || (bpp != 8 && bpp != 16)) return DDERR_INVALIDMODE;
    dd->width = width, dd->height = height, dd->bpp = bpp;
    dd->modeSet = true;
    return DD_OK;
}

HRESULT DDRestoreDisplayMode(DDraw* dd) {
    if (!dd) return DDERR_INVALIDOBJECT;
    // Size and depth stay recorded, but with the flag down a new primary surface, or one that
    // relies on the display's format, is refused until a mode is set again.
    dd->modeSet = false;
    return DD_OK;
}

// The primary surface points back to this object and DDReleaseSurface follows that pointer, so the
// primary has to be released first.
void DDRelease(DDraw* dd) {
    delete dd;
}

// Settles the size, then the format, and allocates only when every check has passed, so a failure
// leaves null in the output and nothing to free. The caller owns the result and gives it back
// through DDReleaseSurface.
HRESULT DDCreateSurface(DDraw* dd, const DDSurfaceDesc* desc, DDSurface** out) {
    if (!dd || !desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    uint32_t caps = desc->caps;
    DDFormat format = kFmtZ16;
    int32_t width = dd->width, height = dd->height;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (!dd->modeSet) return DDERR_NOEXCLUSIVEMODE;
        if (dd->primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        // The primary always takes the size of the display mode, so a description that brings its
        // own is refused.
        if (desc->flags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    } else {
        if (!(desc->flags & DDSD_WIDTH) || !(desc->flags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        if (desc->width == 0 || desc->height == 0) return DDERR_INVALIDPARAMS;
        // Compared while still unsigned, so a huge value cannot turn negative in the conversion to
        // int32_t below.
        if (desc->width > uint32_t(kMaxSurfaceSide)) return DDERR_TOOBIGWIDTH;
        if (desc->height > uint32_t(kMaxSurfaceSide)) return DDERR_TOOBIGHEIGHT;
        width = int32_t(desc->width), height = int32_t(desc->height);
    }
    // The depth capability comes before any pixel format: with it set, the colour masks are not
    // read and only 16 bits are accepted.
    if (caps & DDSCAPS_ZBUFFER) {
        if (!(desc->flags & DDSD_ZBUFFERBITDEPTH) || desc->zBufferBitDepth != 16)
            return DDERR_INVALIDPIXELFORMAT;
        format = kFmtZ16;
    } else if (desc->flags & DDSD_PIXELFORMAT) {
        const DDPixelFormat& pf = desc->pixelFormat;
        // Tested before the RGB cases because a palettised description may carry the RGB flag as
        // well, as the one from DDGetPixelFormat does.
        if ((pf.flags & DDPF_PALETTEINDEXED8) && pf.bitCount == 8) format = kFmtPal8;
        else if (pf.bitCount != 16 || !(pf.flags & DDPF_RGB)) return DDERR_INVALIDPIXELFORMAT;
        else if (pf.redMask == 0xF800 && pf.greenMask == 0x07E0 && pf.blueMask == 0x001F)
            format = kFmt565;
        else if (pf.redMask == 0x7C00 && pf.greenMask == 0x03E0 && pf.blueMask == 0x001F)
            format = pf.alphaMask == 0x8000 ? kFmt1555 : kFmt555;
        else if (pf.redMask == 0x0F00 && pf.greenMask == 0x00F0 && pf.blueMask == 0x000F &&
                 pf.alphaMask == 0xF000)
            format = kFmt4444;
        else
            return DDERR_UNSUPPORTEDMASK;
    } else {
        // Without a format of its own the surface follows the display: 8 bits gives the palettised
        // format, 16 bits gives 555 or 565 according to gDDDisplay555.
        if (!dd->modeSet) return DDERR_NOCOOPERATIVELEVELSET;
        format = dd->bpp == 8 ? kFmtPal8 : (gDDDisplay555 ? kFmt555 : kFmt565);
    }
    DDSurface* s = new DDSurface{};
    s->caps = caps;
    s->width = width, s->height = height;
    s->format = format;
    s->pitch = width * BytesPerPixel(format);
    // New surfaces start with all bytes zero, and rows follow each other without padding.
    s->pixels.assign(size_t(s->pitch) * size_t(height), 0);
    // Only the primary gets an owner; releasing it uses that link to free the slot for a new one.
    if (caps & DDSCAPS_PRIMARYSURFACE) dd->primary = s, s->owner = dd;
    *out = s;
    return DD_OK;
}

// Turns a format into the description DDCreateSurface expects. It cannot make a primary surface,
// because it always gives a width and height, which are refused for one.
HRESULT DDCreateSurfaceOfFormat(DDraw* dd, uint32_t caps, uint32_t width, uint32_t height,
                                DDFormat format, DDSurface** out) {
    DDSurfaceDesc d{};
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = caps;
    d.width = width, d.height = height;
    switch (format) {
        case kFmt565: d.pixelFormat = {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0}; break;
        case kFmt555: d.pixelFormat = {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0}; break;
        case kFmt1555: d.pixelFormat = {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}; break;
        case kFmt4444: d.pixelFormat = {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}; break;
        case kFmtPal8: d.pixelFormat = {DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0}; break;
        case kFmtZ16:
            // Replaces the flags rather than adding to them, since a depth surface is described by
            // its bit depth and not by a pixel format.
            d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
            d.caps |= DDSCAPS_ZBUFFER;
            d.zBufferBitDepth = 16;
            break;
    }
    return DDCreateSurface(dd, &d, out);
}

void D3DForgetSurface(DDSurface* surface);

void DDReleaseSurface(DDSurface* s) {
    if (!s) return;
    // Has to come before the delete, while the pointer still leads to a live surface.
    D3DForgetSurface(s);
    // Clears the slot so that DDCreateSurface can make another primary. The palette, clipper and
    // attached surface are not freed here; each is released on its own.
    if (s->owner && s->owner->primary == s) s->owner->primary = nullptr;
    delete s;
}

HRESULT DDGetPixelFormat(const DDSurface* s, DDPixelFormat* out) {
    if (!s || !out) return DDERR_INVALIDPARAMS;
    *out = DDPixelFormat{};
    out->flags = DDPF_RGB;
    out->bitCount = 16;
    switch (s->format) {
        case kFmt565: out->redMask = 0xF800, out->greenMask = 0x07E0, out->blueMask = 0x1F; break;
        case kFmt555: out->redMask = 0x7C00, out->greenMask = 0x03E0, out->blueMask = 0x1F; break;
        case kFmt1555:
            *out = {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x1F, 0x8000};
            break;
        case kFmt4444:
            *out = {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x0F, 0xF000};
            break;
        // The RGB flag is added for the palettised format too; DDCreateSurface accepts the result
        // as it stands.
        case kFmtPal8: *out = {DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0}; break;
        case kFmtZ16: *out = {0, 16, 0, 0, 0, 0}; break;
    }
    return DD_OK;
}

// A surface has one slot for an attachment. A depth surface can go on any surface of equal size,
// while a colour surface can go only on the primary and must share its format, which is what lets
// DDFlip swap their pixels. Only the pointer is kept, so the attached surface must outlive its use
// here.
HRESULT DDAddAttachedSurface(DDSurface* s, DDSurface* attach) {
    if (!s || !attach || s == attach) return DDERR_INVALIDPARAMS;
    if (s->attached) return DDERR_SURFACEALREADYATTACHED;
    if (attach->width != s->width || attach->height != s->height) return DDERR_CANNOTATTACHSURFACE;
    bool zbuffer = attach->format == kFmtZ16;
    if (!zbuffer && (attach->format != s->format || !(s->caps & DDSCAPS_PRIMARYSURFACE)))
        return DDERR_CANNOTATTACHSURFACE;
    s->attached = attach;
    return DD_OK;
}

// Gives direct access to the pixels until DDUnlock. The lock covers the whole surface even when a
// rectangle is given, so a second lock elsewhere on it is refused, as are blits and flips that
// involve it.
HRESULT DDLock(DDSurface* s, const DDRect* rect, DDSurfaceDesc* out, uint32_t) {
    if (!s || !out) return DDERR_INVALIDPARAMS;
    if (s->locked) return DDERR_SURFACEBUSY;
    DDRect whole = {0, 0, s->width, s->height};
    if (!rect) rect = &whole;
    if (!ValidRect(s, rect)) return DDERR_INVALIDRECT;
    *out = DDSurfaceDesc{};
    out->flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    out->width = uint32_t(rect->right - rect->left);
    out->height = uint32_t(rect->bottom - rect->top);
    DDGetPixelFormat(s, &out->pixelFormat);
    // The step between rows is that of the whole surface, not of the locked rectangle, so callers
    // must advance by it and not by the width.
    out->pitch = s->pitch;
    // Points at the rectangle's top left pixel: for left 10 and top 20 on a 640-wide 16-bit
    // surface that is 20 * 1280 + 10 * 2 = 25620 bytes in.
    out->surface = Row(s, rect->top) + rect->left * BytesPerPixel(s->format);
    s->locked = true;
    // Counted here and again at the unlock, so a value read in between does not pass for the
    // finished picture.
    s->changes++;
    return DD_OK;
}

HRESULT DDUnlock(DDSurface* s) {
    if (!s) return DDERR_INVALIDPARAMS;
    if (!s->locked) return DDERR_NOTLOCKED;
    s->locked = false;
    s->changes++;  // written while locked
    return DD_OK;
}

// Both ends of the range belong to the key and are raw pixel values in the surface's own format.
// The key takes effect only in blits that ask for it with DDBLT_KEYSRC.
HRESULT DDSetColorKey(DDSurface* s, uint32_t flags, uint16_t low, uint16_t high) {
    if (!s) return DDERR_INVALIDPARAMS;
    if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
    if (low > high) return DDERR_INVALIDPARAMS;
    s->hasSrcKey = true;
    s->srcKeyLow = low, s->srcKeyHigh = high;
    s->changes++;
    return DD_OK;
}

// Either fills a rectangle or copies one, stretching it when the sizes differ. Formats must match,
// since pixels are moved without conversion, and rectangles that reach past an edge are refused
// and not clipped.
HRESULT DDBlt(DDSurface* dest, const DDRect* destRect, DDSurface* src, const DDRect* srcRect,
              uint32_t flags, uint32_t fillValue) {
    if (!dest) return DDERR_INVALIDPARAMS;
    if (dest->locked || (src && src->locked)) return DDERR_SURFACEBUSY;
    DDRect d = destRect ? *destRect : DDRect{0, 0, dest->width, dest->height};
    if (!ValidRect(dest, &d)) return DDERR_INVALIDRECT;
    int bpp = BytesPerPixel(dest->format);
    dest->changes++;
    // Fills are dealt with first because they need no source, which may be null here.
    if (flags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) {
        // Depth fills go only to depth surfaces and colour fills only to the others.
        if ((flags & DDBLT_DEPTHFILL) != 0 && dest->format != kFmtZ16) return DDERR_INVALIDSURFACETYPE;
        if ((flags & DDBLT_COLORFILL) != 0 && dest->format == kFmtZ16) return DDERR_INVALIDSURFACETYPE;
        FillRect(dest, d, bpp, fillValue);
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    if (src->format != dest->format) return DDERR_INVALIDPIXELFORMAT;
    DDRect s = srcRect ? *srcRect : DDRect{0, 0, src->width, src->height};
    if (!ValidRect(src, &s)) return DDERR_INVALIDRECT;
    bool keyed = (flags & DDBLT_KEYSRC) != 0;
    // A keyed copy without a key set is refused, as there is no range to compare with.
    if (keyed && !src->hasSrcKey) return DDERR_COLORKEYNOTSET;
    int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    // A copy to the same surface goes through a snapshot of the source.
    std::vector<uint8_t> copy;
    const uint8_t* base = src->pixels.data();
    if (src == dest) {
        copy = src->pixels;
        base = copy.data();
    }
    for (int y = 0; y < dh; y++) {
        // Picks the nearest earlier source row, with no blending. Doubling 100 rows to 200 takes
        // row 1 for y = 3, and halving 200 to 100 takes row 6. As y stays below dh, the result
        // stays inside the source rectangle.
        int sy = s.top + int(int64_t(y) * sh / dh);
        const uint8_t* sr = base + size_t(sy) * size_t(src->pitch);
        uint8_t* dr = Row(dest, d.top + y);
        for (int x = 0; x < dw; x++) {
            int sx = s.left + int(int64_t(x) * sw / dw);
            uint32_t v = bpp == 1 ? sr[sx] : uint32_t(sr[2 * sx] | sr[2 * sx + 1] << 8);
            // Pixels inside the key range are skipped, so what the destination already held shows
            // through.
            if (keyed && v >= src->srcKeyLow && v <= src->srcKeyHigh) continue;
            uint8_t* dp = dr + (d.left + x) * bpp;
            dp[0] = uint8_t(v);
            if (bpp == 2) dp[1] = uint8_t(v >> 8);
        }
    }
    return DD_OK;
}

// Needs a surface attached to the primary beforehand, and neither of the two may be locked.
HRESULT DDFlip(DDSurface* primary, uint32_t) {
    if (!primary || !(primary->caps & DDSCAPS_PRIMARYSURFACE)) return DDERR_NOTFLIPPABLE;
    DDSurface* back = primary->attached;
    if (!back) return DDERR_NOTFLIPPABLE;
    if (primary->locked || back->locked) return DDERR_SURFACEBUSY;
    // Swaps the vectors' storage without copying pixels, so the back surface now holds the
    // previous front picture. Palettes and keys stay with their surfaces.
    std::swap(primary->pixels, back->pixels);
    primary->changes++, back->changes++;
    // Must follow the swap, or the old front picture would be published.
    Publish(primary);
    return DD_OK;
}

HRESULT DDCreateClipper(DDraw* dd, DDClipper** out) {
    if (!dd || !out) return DDERR_INVALIDPARAMS;
    *out = new DDClipper{};
    return DD_OK;
}

HRESULT DDClipperSetWindow(DDClipper* c, uintptr_t window) {
    if (!c) return DDERR_INVALIDPARAMS;
    c->window = window;
    return DD_OK;
}

HRESULT DDSetClipper(DDSurface* s, DDClipper* c) {
    if (!s) return DDERR_INVALIDPARAMS;
    // Only the pointer is stored; the blits here do not consult it, and the caller still has to
    // release the clipper.
    s->clipper = c;
    return DD_OK;
}

void DDReleaseClipper(DDClipper* c) { delete c; }

HRESULT DDCreatePalette(DDraw* dd, const DDPaletteEntry* entries, DDPalette** out) {
    if (!dd || !out) return DDERR_INVALIDPARAMS;
    DDPalette* p = new DDPalette{};
    if (entries) memcpy(p->entries, entries, sizeof p->entries);
    *out = p;
    return DD_OK;
}

HRESULT DDSetPaletteEntries(DDPalette* p, int start, int count, const DDPaletteEntry* entries) {
    // Comparing the count with 256 - start avoids a sum that could overflow. Start 250 with count
    // 10 fails because only 6 entries are left; start 256 with count 0 passes and copies nothing.
    if (!p || !entries || start < 0 || count < 0 || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    memcpy(p->entries + start, entries, size_t(count) * sizeof *entries);
    return DD_OK;
}

// The surface keeps the pointer and not a copy, so the palette must live as long as it is in use;
// null takes it off again.
HRESULT DDSetPalette(DDSurface* s, DDPalette* p) {
    if (!s) return DDERR_INVALIDPARAMS;
    if (s->format != kFmtPal8) return DDERR_NOTPALETTIZED;
    s->palette = p;
    // A back buffer attached by now gets the same palette; one attached later does not, and needs
    // its own call.
    if (s->attached && s->attached->format == kFmtPal8) s->attached->palette = p;
    return DD_OK;
}

void DDReleasePalette(DDPalette* p) { delete p; }

// Returns false and leaves the output alone until the first flip. The conversion runs under the
// lock, so size, serial and pixels belong to the same frame.
bool DDCopyPresentedFrame(PresentedFrame* out) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (!gFrame.serial) return false;
    out->width = gFrame.width, out->height = gFrame.height, out->serial = gFrame.serial;
    ToRgb(gFrame, &out->rgb);
    return true;
}

// Draws the latest flipped frame if it has not been drawn yet. Frames flipped between two calls
// are passed over, since only the newest is kept.
void DDPresentToWindow() {
    void* window = PlatSdlWindow(gCooperativeWindow);
    if (!window) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && strcmp(driver, "dummy") == 0) return;  // headless: the frame stays in memory
    int w, h;
    {
        // The lock covers only the conversion into the presenter's own buffer, so a flip does not
        // have to wait for the SDL calls below.
        std::lock_guard<std::mutex> lock(gFrameMutex);
        if (!gFrame.serial || gFrame.serial == gPresenter.shown) return;
        gPresenter.shown = gFrame.serial;
        ToRgb(gFrame, &gPresenter.rgb);
        w = gFrame.width, h = gFrame.height;
    }
    if (gPresenter.window != window) {
        // The texture belongs to the renderer and has to go first, because destroying the renderer
        // frees its textures too.
        if (gPresenter.texture) SDL_DestroyTexture(gPresenter.texture);
        if (gPresenter.renderer) SDL_DestroyRenderer(gPresenter.renderer);
        // The serial and the converted pixels are carried over, as this call still has to upload
        // that frame.
        gPresenter = WindowPresenter{nullptr, nullptr, window, gPresenter.shown, gPresenter.rgb};
        gPresenter.renderer = SDL_GetRenderer(static_cast<SDL_Window*>(window));  // made with the window
        if (!gPresenter.renderer) gPresenter.renderer = SDL_CreateRenderer(static_cast<SDL_Window*>(window), -1, 0);
        if (!gPresenter.renderer) return;
        SDL_RenderSetLogicalSize(gPresenter.renderer, w, h);  // scaled to fit, aspect kept
        // In SDL this format is 32 bits a pixel laid out as 0x00RRGGBB, the same as the values
        // from ToRgb.
        gPresenter.texture = SDL_CreateTexture(gPresenter.renderer, SDL_PIXELFORMAT_RGB888,
                                               SDL_TEXTUREACCESS_STREAMING, w, h);
    }
    if (!gPresenter.renderer || !gPresenter.texture) return;
    // The row length is in bytes, 4 for each pixel: 640 pixels make 2560.
    SDL_UpdateTexture(gPresenter.texture, nullptr, gPresenter.rgb.data(), w * 4);
    SDL_SetRenderDrawColor(gPresenter.renderer, 0, 0, 0, 255);
    // Paints the whole window black first, which leaves black bars where the scaled picture does
    // not reach.
    SDL_RenderClear(gPresenter.renderer);
    SDL_RenderCopy(gPresenter.renderer, gPresenter.texture, nullptr, nullptr);
    SDL_RenderPresent(gPresenter.renderer);
}

// Call it while SDL is still running. The shown serial goes back to 0, so a later present builds
// everything anew and draws the last frame again.
void DDShutdownPresenter() {
    if (gPresenter.texture) SDL_DestroyTexture(gPresenter.texture);
    if (gPresenter.renderer) SDL_DestroyRenderer(gPresenter.renderer);
    gPresenter = WindowPresenter{};
}
