// Writers of the texture-bank format (big-endian records), of uncompressed BMP pictures, and of
// the software modes' palette picture and lookup tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One texture as the bank stores it.
struct TexSource {
    std::string name;  // file name whose hash finds it, e.g. "water.bmp"
    uint16_t width = 0, height = 0;
    uint16_t imageFormat = 0;  // 3 intensity-alpha
    uint16_t texelSize = 1;    // 0 4-bit, 1 8-bit, 2 16-bit
    std::vector<uint8_t> texels;     // packed as the bank stores them
    std::vector<uint16_t> palette;   // 5-5-5-1 colours; empty for direct colour
    uint8_t cycleFirst = 0, cycleLast = 0;
    uint16_t flags = 0;  // 0x4 cycled
    int16_t cycleSpeed = 0;
};

// The bank image: u32 count, then each record (header, texels, palette).
std::vector<uint8_t> WriteTextureBank(const std::vector<TexSource>& textures);

// 5-5-5-1 with red on top and alpha in bit 0.
uint16_t Pack5551(uint8_t r, uint8_t g, uint8_t b, bool opaque);

// A bottom-up BMP with a 40-byte information header: bits 1, 4 or 8 take indices and a colour
// table (RGB triplets), 24 takes RGB triplets.
std::vector<uint8_t> WriteBmp(int width, int height, int bits, const std::vector<uint8_t>& pixels,
                              const std::vector<uint8_t>& paletteRgb);

// The software modes' fixed 256 colours (RGB triplets): a 6 x 7 x 6 cube and greys.
std::vector<uint8_t> SoftwarePalette();
uint8_t NearestColour(const std::vector<uint8_t>& paletteRgb, uint8_t r, uint8_t g, uint8_t b);
// Four 64 KB tables; the second is the smoothing table: entry a + 256 b is the colour nearest
// to the mean of a and its right-hand neighbour b. The others map each index to itself.
std::vector<uint8_t> SoftwareTables(const std::vector<uint8_t>& paletteRgb);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Texture formats a manifest names.
enum TexFormat { kTexPal4, kTexPal8, kTexRgba5551, kTexIntensityAlpha };
bool ParseTexFormat(const std::string& word, TexFormat* out);
// An RGBA picture as a bank texture; false (with the reason) when its colours do not fit.
bool MakeTexture(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                 TexFormat format, TexSource* out, std::string* error);
// The software modes' form: 8-bit indices into the software palette, 255 where see-through.
TexSource MakeSoftwareTexture(const std::string& name, int width, int height,
                              const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& paletteRgb);
