// The texture bank's records, 5551 packing, BMP files, and the software palette with its
// nearest-colour tables.
#include "tools/lib/texwrite.h"

#include <cstdio>

#include "core/namehash.h"

namespace {
// Turns RGBA pictures into the byte layouts of the texture bank and the software modes.
// MakeTexture and MakeSoftwareTexture each fill a TexSource, whose texels are already in stored
// form, and WriteTextureBank only puts headers around them. The software path depends on one
// convention shared by several functions: palette index 255 means see-through, so NearestColour
// must not hand it out for a visible colour. The bank is big-endian and the BMP little-endian,
// hence the two sets of append helpers.
void Be32(std::vector<uint8_t>* o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o->push_back(uint8_t(v >> s));
}
void Be16(std::vector<uint8_t>* o, uint32_t v) { o->push_back(uint8_t(v >> 8)), o->push_back(uint8_t(v)); }
void Le32(std::vector<uint8_t>* o, uint32_t v) {
    for (int s = 0; s < 32; s += 8) o->push_back(uint8_t(v >> s));
}
void Le16(std::vector<uint8_t>* o, uint32_t v) { o->push_back(uint8_t(v)), o->push_back(uint8_t(v >> 8)); }
}  // namespace

std::vector<uint8_t> WriteTextureBank(const std::vector<TexSource>& textures) {
    std::vector<uint8_t> out;
    Be32(&out, uint32_t(textures.size()));
    for (const TexSource& t : textures) {
        // Counted from the start of the record, past the 36-byte header; 0 marks a texture without
        // a palette. A 32 x 32 8-bit texture with 256 colours has its palette at 36 + 1024 = 1060
        // and a length of 1060 + 512 = 1572.
        uint32_t paletteAt = t.palette.empty() ? 0 : uint32_t(36 + t.texels.size());
        uint32_t length = uint32_t(36 + t.texels.size() + 2 * t.palette.size());
        // Only the hash of the name is stored, not the name itself.
        Be32(&out, NameHash(t.name.c_str()));
        out.push_back(t.cycleFirst), out.push_back(t.cycleLast);
        Be16(&out, t.flags);
        Be16(&out, uint16_t(t.cycleSpeed));
        Be16(&out, 0);
        Be16(&out, t.width), Be16(&out, t.height);
        Be16(&out, 0), Be16(&out, 0);
        Be32(&out, length);
        Be16(&out, t.imageFormat), Be16(&out, t.texelSize);
        Be32(&out, 0);
        Be32(&out, paletteAt);
        out.insert(out.end(), t.texels.begin(), t.texels.end());
        // Palette colours are swapped to big-endian here, whereas 16-bit texels must already be in
        // that order in t.texels.
        for (uint16_t c : t.palette) Be16(&out, c);
    }
    return out;
}

// Drops the low three bits of each channel, so nearby colours can pack alike. Opaque pure red
// becomes 31 << 11 | 1 = 0xF801.
uint16_t Pack5551(uint8_t r, uint8_t g, uint8_t b, bool opaque) {
    return uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (opaque ? 1 : 0));
}

std::vector<uint8_t> WriteBmp(int width, int height, int bits, const std::vector<uint8_t>& pixels,
                              const std::vector<uint8_t>& paletteRgb) {
    uint32_t colours = bits <= 8 ? uint32_t(paletteRgb.size() / 3) : 0;
    // Rows are rounded up to whole 4-byte words: 5 pixels at 24 bits are 120 bits, which gives
    // (151 / 32) * 4 = 16 bytes.
    uint32_t row = ((uint32_t(bits) * uint32_t(width) + 31) / 32) * 4;
    // The file header (14 bytes) and information header (40) come before the colour table, which
    // takes 4 bytes a colour.
    uint32_t dataAt = 54 + colours * 4;
    std::vector<uint8_t> out = {'B', 'M'};
    Le32(&out, dataAt + row * uint32_t(height));
    Le32(&out, 0);
    Le32(&out, dataAt);
    Le32(&out, 40);
    Le32(&out, uint32_t(width)), Le32(&out, uint32_t(height));
    Le16(&out, 1), Le16(&out, uint32_t(bits));
    Le32(&out, 0), Le32(&out, row * uint32_t(height));
    Le32(&out, 2835), Le32(&out, 2835);
    Le32(&out, colours), Le32(&out, 0);
    for (uint32_t i = 0; i < colours; i++)
        out.push_back(paletteRgb[3 * i + 2]), out.push_back(paletteRgb[3 * i + 1]),
            out.push_back(paletteRgb[3 * i]), out.push_back(0);
    // The input has its top row first and the file its bottom row first, so rows are taken from
    // the last to the first.
    for (int y = height - 1; y >= 0; y--) {
        std::vector<uint8_t> r(row, 0);
        for (int x = 0; x < width; x++) {
            size_t i = size_t(y) * size_t(width) + size_t(x);
            if (bits == 24) {
                // BMP stores blue, green, red, the reverse of the input order.
                r[3 * x] = pixels[3 * i + 2], r[3 * x + 1] = pixels[3 * i + 1], r[3 * x + 2] = pixels[3 * i];
            } else if (bits == 8) {
                r[x] = pixels[i];
            } else if (bits == 4) {
                // The left pixel of each pair goes in the high four bits.
                r[x / 2] |= uint8_t((pixels[i] & 15) << ((x & 1) ? 0 : 4));
            } else if (bits == 1) {
                // The leftmost of eight pixels goes in the highest bit.
                r[x / 8] |= uint8_t((pixels[i] & 1) << (7 - x % 8));
            }
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The cube fills entries 0 to 251, with colour (r, g, b) at 42 r + 6 g + b. Green has seven
// levels, so its step is 255 / 6 rounded down for each level.
std::vector<uint8_t> SoftwarePalette() {
    std::vector<uint8_t> p;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 7; g++)
            for (int b = 0; b < 6; b++)
                p.push_back(uint8_t(r * 51)), p.push_back(uint8_t(g * 255 / 6)), p.push_back(uint8_t(b * 51));
    while (p.size() < 768) {
        // Entries 252 to 255 come out as 0, 85, 170 and 255; the last is then replaced by the
        // see-through colour.
        uint8_t v = uint8_t((p.size() / 3 - 252) * 255 / 3);
        p.push_back(v), p.push_back(v), p.push_back(v);
    }
    // Index 255 is the see-through texel: magenta, which no stand-in picture uses.
    p[765] = 255, p[766] = 0, p[767] = 255;
    return p;
}

// Picks the smallest squared RGB distance; on a tie the lowest index wins, so black gives 0 and
// not the grey at 252. With SoftwarePalette, pure magenta gives the cube's own entry 5 * 42 + 5 =
// 215.
uint8_t NearestColour(const std::vector<uint8_t>& pal, uint8_t r, uint8_t g, uint8_t b) {
    int best = 0, bestD = 1 << 30;
    // Stops at 255 entries to leave out the see-through index.
    int n = int(pal.size() / 3) < 255 ? int(pal.size() / 3) : 255;
    for (int i = 0; i < n; i++) {
        int dr = pal[3 * i] - r, dg = pal[3 * i + 1] - g, db = pal[3 * i + 2] - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = i;
    }
    return uint8_t(best);
}

// Needs a full palette of 768 bytes, as all 256 indices are looked up. Each of the 65536 pairs
// costs a search of the palette.
std::vector<uint8_t> SoftwareTables(const std::vector<uint8_t>& pal) {
    std::vector<uint8_t> t(262144);
    for (int b = 0; b < 256; b++)
        for (int a = 0; a < 256; a++) {
            size_t i = size_t(a) + 256 * size_t(b);
            // The tables at 0, 131072 and 196608 ignore b.
            t[i] = t[131072 + i] = t[196608 + i] = uint8_t(a);
            t[65536 + i] = NearestColour(pal, uint8_t((pal[3 * a] + pal[3 * b]) / 2),
                                         uint8_t((pal[3 * a + 1] + pal[3 * b + 1]) / 2),
                                         uint8_t((pal[3 * a + 2] + pal[3 * b + 2]) / 2));
        }
    return t;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Matches the exact lower-case word; on an unknown word *out is left as it was.
bool ParseTexFormat(const std::string& w, TexFormat* out) {
    if (w == "pal4") *out = kTexPal4;
    else if (w == "pal8") *out = kTexPal8;
    else if (w == "rgba") *out = kTexRgba5551;
    else if (w == "ia") *out = kTexIntensityAlpha;
    else return false;
    return true;
}

bool MakeTexture(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                 TexFormat format, TexSource* out, std::string* error) {
    size_t n = size_t(width) * size_t(height);
    // The size is tested before any pixel is read; 0xFFFF is the most the 16-bit size fields can
    // hold.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || rgba.size() != n * 4) {
        *error = name + ": bad picture size";
        return false;
    }
    *out = TexSource{};
    out->name = name;
    out->width = uint16_t(width), out->height = uint16_t(height);
    if (format == kTexRgba5551 || format == kTexIntensityAlpha) {
        out->texelSize = 2;
        out->imageFormat = format == kTexIntensityAlpha ? 3 : 0;
        for (size_t i = 0; i < n; i++) {
            const uint8_t* p = &rgba[4 * i];
            if (format == kTexIntensityAlpha) {
                out->texels.push_back(uint8_t((p[0] + p[1] + p[2]) / 3));
                out->texels.push_back(p[3]);
            } else {
                // Alpha shrinks to one bit, with 128 and above opaque. The high byte goes first
                // because the bank copies texels unchanged.
                uint16_t c = Pack5551(p[0], p[1], p[2], p[3] >= 128);
                out->texels.push_back(uint8_t(c >> 8)), out->texels.push_back(uint8_t(c));
            }
        }
        return true;
    }
    size_t most = format == kTexPal4 ? 16 : 256;
    std::vector<uint8_t> indices(n);
    for (size_t i = 0; i < n; i++) {
        const uint8_t* p = &rgba[4 * i];
        // Colours are compared after packing, so shades that differ only in their low three bits
        // share one entry. Entries are numbered in order of first appearance.
        uint16_t c = Pack5551(p[0], p[1], p[2], p[3] >= 128);
        size_t k = 0;
        while (k < out->palette.size() && out->palette[k] != c) k++;
        if (k == out->palette.size()) {
            if (k == most) {
                *error = name + ": more than " + std::to_string(most) + " colours";
                return false;
            }
            out->palette.push_back(c);
        }
        indices[i] = uint8_t(k);
    }
    // Pads the palette with zeros to 16 or 256 entries, so its stored size depends on the format
    // and not on the picture.
    out->palette.resize(most, 0);
    out->texelSize = format == kTexPal4 ? 0 : 1;
    if (format == kTexPal8) {
        out->texels = indices;
    } else {
        // Pixels are packed as one run with no row padding: a 3 x 3 picture takes 5 bytes, and its
        // second row starts in the low half of byte 1. Indices 3 and 10 share the byte 0x3A.
        out->texels.assign((n + 1) / 2, 0);
        for (size_t i = 0; i < n; i++) out->texels[i / 2] |= uint8_t(indices[i] << ((i & 1) ? 0 : 4));
    }
    return true;
}

// Leaves the texture's own palette empty, so the bank records palette offset 0; the indices refer
// to pal. The picture must hold 4 bytes for each of its width x height pixels.
TexSource MakeSoftwareTexture(const std::string& name, int width, int height,
                              const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& pal) {
    TexSource t;
    t.name = name;
    t.width = uint16_t(width), t.height = uint16_t(height);
    t.texelSize = 1;
    for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
        const uint8_t* p = &rgba[4 * i];
        t.texels.push_back(p[3] < 128 ? 255 : NearestColour(pal, p[0], p[1], p[2]));
    }
    return t;
}
