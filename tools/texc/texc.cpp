// texc: a texture manifest -> the demo install's texture banks (optionally FLA2-packed, and in
// their software-mode form with palette picture and tables) and its full-screen pictures.
//
// Manifest lines ('#' starts a comment):
//   bank <file> [packed] [sw] [panorama <source>]   following textures go into data\textures\<file>
//   tex <name> <source> <format> [cycle <first> <last> <speed>] [sw <source>]
//   picture <file> <source> [bits] [sw]    a BMP of 4, 8 or 24 bits (4 by default)
// A source is png:<path relative to the manifest> or gen:<pattern>:<w>x<h>:<rrggbb>:<rrggbb>
// with the patterns solid, check, stripes, rings, disc (alpha falls off), noise, gradient, frame,
// horizon (sky over hills).
// Formats: pal4, pal8 (palette textures), rgba (5-5-5-1), ia (intensity-alpha).
// The software modes' bank takes each texture's picture, or the one after "sw" (the meshes' 64-wide
// textures, the front end's 640 x 480 backdrops); a bank's panorama is the 640 x 480 picture its
// palette picture shows behind the software modes' levels (a grid of its colours without one).
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/fla2pack.h"
#include "tools/lib/texwrite.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

bool Colour(const std::string& hex, uint8_t out[3]) {
    if (hex.size() != 6) return false;
    unsigned long v = strtoul(hex.c_str(), nullptr, 16);
    out[0] = uint8_t(v >> 16), out[1] = uint8_t(v >> 8), out[2] = uint8_t(v);
    return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) out.push_back(part);
    return out;
}

bool Generate(const std::string& pattern, Picture* p, std::string* error) {
    std::vector<std::string> f = Split(pattern, ':');
    uint8_t a[3], b[3];
    if (f.size() != 4 || sscanf(f[1].c_str(), "%dx%d", &p->w, &p->h) != 2 || p->w <= 0 || p->h <= 0 ||
        p->w > 4096 || p->h > 4096 || !Colour(f[2], a) || !Colour(f[3], b)) {
        *error = "bad generated source " + pattern;
        return false;
    }
    const std::string& pat = f[0];
    p->rgba.resize(size_t(p->w) * p->h * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < p->h; y++)
        for (int x = 0; x < p->w; x++) {
            float t = 0;  // 0 colour a .. 1 colour b
            uint8_t alpha = 255;
            float cx = (x + 0.5f) / p->w - 0.5f, cy = (y + 0.5f) / p->h - 0.5f;
            float r = std::sqrt(cx * cx + cy * cy) * 2;
            if (pat == "solid") t = 0;
            else if (pat == "check") t = ((x * 8 / p->w) + (y * 8 / p->h)) & 1;
            else if (pat == "stripes") t = (y * 8 / p->h) & 1;
            // A checker shaded top to bottom in eight steps: at most sixteen colours.
            else if (pat == "shadedcheck") t = 0.5f * float(((x * 8 / p->w) + (y * 8 / p->h)) & 1) + float(y * 8 / p->h) / 14.0f;
            else if (pat == "rings") t = int(r * 6) & 1;
            else if (pat == "gradient") t = float(y) / float(p->h > 1 ? p->h - 1 : 1);
            else if (pat == "frame") t = (x < p->w / 16 || y < p->h / 16 || x >= p->w - p->w / 16 || y >= p->h - p->h / 16 ||
                                          (std::fabs(cx) < 0.2f && std::fabs(cy) < 0.12f)) ? 1 : float(y) / float(p->h) * 0.3f;
            else if (pat == "disc") t = r, alpha = uint8_t(r >= 1 ? 0 : 255 * (1 - r));
            // A sky of colour a over hills of colour b, the sky's lower band a step toward the hills,
            // for the software modes' panoramas.
            else if (pat == "horizon") {
                const float hill = 0.62f + 0.06f * std::sin(6.2832f * 3.0f * float(x) / float(p->w)) +
                                   0.03f * std::sin(6.2832f * 7.0f * float(x) / float(p->w));
                const float fy = float(y) / float(p->h);
                t = fy >= hill ? 1.0f : fy >= 0.45f ? 0.25f : 0.0f;
            }
            else if (pat == "noise") seed = seed * 1103515245u + 12345u, t = float((seed >> 16) & 3) / 3.0f;
            else {
                *error = "unknown pattern " + pat;
                return false;
            }
            if (t > 1) t = 1;
            uint8_t* o = &p->rgba[(size_t(y) * p->w + x) * 4];
            for (int c = 0; c < 3; c++) o[c] = uint8_t(std::lround(a[c] + (b[c] - a[c]) * t));
            // Few colours, so the palette formats take any pattern.
            for (int c = 0; c < 3; c++) o[c] = uint8_t(o[c] & 0xF0);
            o[3] = alpha;
        }
    return true;
}

bool Source(const std::string& pattern, const std::string& dir, Picture* p, std::string* error) {
    if (pattern.rfind("gen:", 0) == 0) return Generate(pattern.substr(4), p, error);
    if (pattern.rfind("png:", 0) == 0) {
        std::string path = dir + "/" + pattern.substr(4);
        int n = 0;
        uint8_t* data = stbi_load(path.c_str(), &p->w, &p->h, &n, 4);
        if (!data) {
            *error = "cannot read " + path;
            return false;
        }
        p->rgba.assign(data, data + size_t(p->w) * p->h * 4);
        stbi_image_free(data);
        return true;
    }
    *error = "bad source " + pattern;
    return false;
}

struct Bank {
    std::string file;
    bool packed = false, sw = false;
    std::vector<TexSource> textures, software;
    Picture panorama;  // empty: the grid of the palette's colours
};

bool WriteBank(const Bank& b, const std::string& out, std::string* error) {
    auto emit = [&](const std::string& path, const std::vector<TexSource>& t) {
        std::vector<uint8_t> image = WriteTextureBank(t);
        if (b.packed) image = Fla2Pack(image.data(), image.size());
        return WriteFile(path, image);
    };
    std::string path = out + "/" + b.file;
    if (!emit(path, b.textures)) return *error = "cannot write " + path, false;
    if (!b.sw) return true;
    if (!emit(path + ".sw", b.software)) return *error = "cannot write " + path + ".sw", false;
    // The palette picture is also the level's panorama in the software modes: a full screen
    // showing its 256 colours as a 16 x 16 grid.
    std::vector<uint8_t> pal = SoftwarePalette(), pixels(640 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const size_t i = size_t(y) * 640 + x;
            const uint8_t* c = b.panorama.rgba.empty() ? nullptr : &b.panorama.rgba[4 * i];
            pixels[i] = c ? NearestColour(pal, c[0], c[1], c[2]) : uint8_t((y / 30) * 16 + x / 40);
        }
    if (!WriteFile(path + ".sw.bmp", WriteBmp(640, 480, 8, pixels, pal)) ||
        !WriteFile(path + ".sw.bmp.tab", SoftwareTables(pal)))
        return *error = "cannot write the palette of " + path, false;
    return true;
}

bool WritePicture(const std::string& file, const Picture& p, int bits, bool sw, const std::string& out,
                  std::string* error) {
    size_t n = size_t(p.w) * p.h;
    std::vector<uint8_t> pixels, pal;
    if (bits == 24) {
        for (size_t i = 0; i < n; i++) pixels.insert(pixels.end(), &p.rgba[4 * i], &p.rgba[4 * i + 3]);
    } else {
        size_t most = bits == 4 ? 16 : 256;
        for (size_t i = 0; i < n; i++) {
            const uint8_t* c = &p.rgba[4 * i];
            size_t k = 0;
            while (k < pal.size() / 3 && !(pal[3 * k] == c[0] && pal[3 * k + 1] == c[1] && pal[3 * k + 2] == c[2])) k++;
            if (k == pal.size() / 3) {
                if (k == most) return *error = file + ": too many colours", false;
                pal.insert(pal.end(), c, c + 3);
            }
            pixels.push_back(uint8_t(k));
        }
        pal.resize(most * 3, 0);
    }
    std::string path = out + "/" + file;
    if (!WriteFile(path, WriteBmp(p.w, p.h, bits, pixels, pal))) return *error = "cannot write " + path, false;
    if (sw) {
        std::vector<uint8_t> spal = SoftwarePalette(), idx;
        for (size_t i = 0; i < n; i++) idx.push_back(NearestColour(spal, p.rgba[4 * i], p.rgba[4 * i + 1], p.rgba[4 * i + 2]));
        if (!WriteFile(path + ".sw", WriteBmp(p.w, p.h, 8, idx, spal))) return *error = "cannot write " + path + ".sw", false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: texc <manifest> <output folder>\n");
        return 2;
    }
    std::string manifest = argv[1], out = argv[2];
    std::string dir = manifest.substr(0, manifest.find_last_of('/') == std::string::npos ? 0 : manifest.find_last_of('/'));
    if (dir.empty()) dir = ".";
    std::ifstream in(manifest);
    if (!in) {
        fprintf(stderr, "texc: cannot read %s\n", manifest.c_str());
        return 1;
    }
    std::vector<Bank> banks;
    std::string line, error;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        fprintf(stderr, "texc: %s:%d: %s\n", manifest.c_str(), lineNo, why.c_str());
        return 1;
    };
    const std::vector<uint8_t> swPalette = SoftwarePalette();
    while (std::getline(in, line)) {
        lineNo++;
        if (size_t h = line.find('#'); h != std::string::npos) line.resize(h);
        std::stringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w[0] == "bank" && w.size() >= 2) {
            Bank b;
            b.file = w[1];
            for (size_t i = 2; i < w.size(); i++) {
                if (w[i] == "packed") b.packed = true;
                else if (w[i] == "sw") b.sw = true;
                else if (w[i] == "panorama" && i + 1 < w.size()) {
                    if (!Source(w[++i], dir, &b.panorama, &error)) return fail(error);
                    if (b.panorama.w != 640 || b.panorama.h != 480) return fail("a panorama is 640x480");
                } else return fail("unknown bank option " + w[i]);
            }
            banks.push_back(b);
        } else if (w[0] == "tex" && w.size() >= 4) {
            if (banks.empty()) return fail("texture before any bank");
            TexFormat format;
            if (!ParseTexFormat(w[3], &format)) return fail("unknown format " + w[3]);
            Picture p;
            if (!Source(w[2], dir, &p, &error)) return fail(error);
            TexSource t;
            if (!MakeTexture(w[1], p.w, p.h, p.rgba, format, &t, &error)) return fail(error);
            size_t at = 4;
            if (w.size() >= 8 && w[4] == "cycle") {
                if (format == kTexRgba5551 || format == kTexIntensityAlpha) return fail("bad cycle");
                t.cycleFirst = uint8_t(std::stoi(w[5])), t.cycleLast = uint8_t(std::stoi(w[6]));
                t.cycleSpeed = int16_t(std::stoi(w[7]));
                t.flags |= 0x4;
                at = 8;
            }
            Picture soft = p;
            if (at + 2 == w.size() && w[at] == "sw") {
                if (!Source(w[at + 1], dir, &soft, &error)) return fail(error);
                at += 2;
            }
            if (at != w.size()) return fail("cannot read the line");
            banks.back().textures.push_back(t);
            banks.back().software.push_back(MakeSoftwareTexture(w[1], soft.w, soft.h, soft.rgba, swPalette));
        } else if (w[0] == "picture" && w.size() >= 3) {
            Picture p;
            if (!Source(w[2], dir, &p, &error)) return fail(error);
            int bits = 4;
            bool sw = false;
            for (size_t i = 3; i < w.size(); i++) {
                if (w[i] == "sw") sw = true;
                else bits = std::stoi(w[i]);
            }
            if (bits != 4 && bits != 8 && bits != 24) return fail("pictures are 4, 8 or 24 bits");
            if (!WritePicture(w[1], p, bits, sw, out, &error)) return fail(error);
        } else {
            return fail("cannot read the line");
        }
    }
    for (const Bank& b : banks)
        if (!WriteBank(b, out, &error)) return fail(error);
    return 0;
}
