// Fuzzes loading a texture bank, in the device mode and, by the first byte, a software mode or
// with alpha textures off (the replacement pictures).
#include <cstdint>

#include "core/config.h"
#include "fuzz/fuzz_support.h"
#include "render/display.h"
#include "render/pictures.h"
#include "render/texbank.h"
#include "render/tuvo.h"
#include "tests/support/texture_reset.h"
#include "world/banks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzLinkDemo("data/textures/water.bmp");
    FuzzLinkDemo("data/textures/glass.bmp");
    FuzzLinkDemo("data/textures/frame.bmp");
    FuzzPool(16u << 20);
    TUVO_Init();
    InitBankServices();
    gRenderMode = data[0] & 1 ? 1 : 0;
    gAlphaTextures = data[0] & 2 ? 0 : 1;
    gTexture1555 = data[0] >> 2 & 1;
    if (InitDisplay(2) != nullptr) return 0;
    FuzzWrite(gRenderMode ? "data/textures/atlantis.fla.sw" : "data/textures/atlantis.fla", data + 1, size - 1);
    LoadTextureBank(3);
    ReleaseTexturesAndDisplay();
    gRenderMode = 0;
    gAlphaTextures = 1;
    gScreenBpp = 16;
    return 0;
}
