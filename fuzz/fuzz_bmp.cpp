// Fuzzes the BMP reader in every storage format (the first byte picks it).
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "render/tuvo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    TUVO_Init();
    FuzzWrite("data/textures/fuzz.bmp", data + 1, size - 1);
    std::string path = FuzzInstall() + "/data/textures/fuzz.bmp";
    void* palette = nullptr;
    uint32_t w, h, bits;
    void* pixels = TUVO_LoadBMP(path.c_str(), nullptr, &palette, &w, &h, &bits, data[0] % 10, data[0] >> 7);
    if (pixels) TUVO_Free(pixels);
    if (palette) TUVO_Free(palette);
    return 0;
}
