// Palette cycling, the blur textures' bubbling and the fog-colour transform of textures.
#include "render/texfx.h"

#include <cstring>

#include "core/config.h"
#include "core/log.h"
#include "render/display.h"
#include "render/texbank.h"

// Converts a texture's paletted texels to 16-bit pixels in an upload surface and copies them into
// the device texture. AnimateBlurTexture first changes the texels themselves, then hands them to
// UploadPalettedTexture, which holds gD3DTexelMutex from the conversion to the end of the copy.
// TintColour stands apart and works on a single colour.
TextureRecord* gBlurTextures[2] = {nullptr, nullptr};

HRESULT UploadPalettedTexture(DDSurface* upload, DDSurface* texture, const uint8_t* palette,
                              TextureRecord* record) {
    if (!upload || !texture || !palette || !record) return DDERR_INVALIDPARAMS;
    if (upload->width != record->width || upload->height != record->height) return DDERR_INVALIDPARAMS;
    // The render thread may be drawing with this texture right now.
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    DDSurfaceDesc lock{};
    HRESULT r = DDLock(upload, nullptr, &lock, DDLOCK_WAIT | DDLOCK_NOSYSLOCK);
    if (r != DD_OK) {
        DDErrorText(r);
        return r;
    }
    uint32_t w = record->width, h = record->height;
    ConvertTexels(TextureTexels(record), palette, record->texelSize == 0 ? 4 : 8, w, h, lock.surface);
    if (gTextureBlitUpload) {
        // The upload surface must be unlocked before it can be the source of a blit.
        DDUnlock(upload);
        do r = DDBlt(texture, nullptr, upload, nullptr, DDBLT_WAIT, 0);
        while (r == DDERR_WASSTILLDRAWING);
        if (r != DD_OK) DDErrorText(r);
        return r;
    }
    DDSurfaceDesc dest{};
    r = DDLock(texture, nullptr, &dest, DDLOCK_WAIT | DDLOCK_NOSYSLOCK);
    if (r != DD_OK) {
        DDErrorText(r);
        DDUnlock(upload);
        return r;
    }
    if (texture->width == upload->width && texture->height == upload->height && texture->pitch == upload->pitch)
        memcpy(dest.surface, lock.surface, size_t(w) * h * 2);
    DDUnlock(texture);
    DDUnlock(upload);
    return DD_OK;
}

void AnimateBlurTexture(int which) {
    if (gRenderMode != 0 || which < 0 || which > 1) return;
    TextureRecord* rec = gBlurTextures[which];
    RememberedTexture* t = which == 0 ? &gRestartTexture : &gBubbleTexture;
    // Only a square 8-bit texture can be blurred in place.
    if (!rec || rec->texelSize != 1 || rec->width != rec->height || rec->width == 0) return;
    uint8_t* tex = TextureTexels(rec);
    int32_t w = rec->width, h = rec->height, n = w * h;
    // Each texel becomes the mean of its right, left, lower and upper neighbours plus kBlurDrift;
    // 10, 20, 30 and 40 give 25 + 2 = 27. The modulo wraps neighbours round the edges, and the
    // byte wraps past 255. Working in place, later texels already see the new values of earlier
    // ones.
    for (int32_t k = 0; k < w * w; k++) {
        int sum = tex[(k + 1) % n] + tex[(k - 1 + n) % n] + tex[(k + h) % n] + tex[(k - h + n) % n];
        tex[k] = uint8_t((sum >> 2) + kBlurDrift);
    }
    UploadPalettedTexture(t->upload, t->node ? t->node->surface : nullptr, t->palette, rec);
}

// Lowers red and blue and raises green, by more the darker the channel is; 255 stays as it is. A
// grey of 128 in all three becomes 122, 130, 124.
void TintColour(uint8_t* r, uint8_t* g, uint8_t* b) {
    auto q = [](uint8_t c) { return 1.0f - float(c) * (1.0f / 255.0f); };
    float nr = float(*r) / (1.0f + 0.086f * q(*r));
    float ng = float(*g) * (1.0f + 0.04f * q(*g));
    float nb = float(*b) / (1.0f + 0.06f * q(*b));
    *r = uint8_t(nr > 255.0f ? 255.0f : nr);
    *g = uint8_t(ng > 255.0f ? 255.0f : ng);
    *b = uint8_t(nb > 255.0f ? 255.0f : nb);
}
