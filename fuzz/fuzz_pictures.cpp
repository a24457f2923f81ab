// Fuzzes the full-screen pictures: the display-format loader and the software palette picture.
#include <cstdint>
#include <string>

#include "core/config.h"
#include "fuzz/fuzz_support.h"
#include "render/display.h"
#include "render/pictures.h"
#include "render/tuvo.h"

// Writes the input after its first byte as loadscr.bmp and loads it: bit 0 of that byte sets
// gRenderMode and bit 1 picks the loader, so 3 means mode 1 with LoadPalettedBitmapFile. The
// globals are put back for the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzPool(16u << 20);
    TUVO_Init();
    gRenderMode = data[0] & 1;
    if (InitDisplay(2) != nullptr) return 0;
    FuzzWrite("data/textures/loadscr.bmp", data + 1, size - 1);
    std::string path = FuzzInstall() + "/data/textures/loadscr.bmp";
    FreePicture(data[0] & 2 ? LoadPalettedBitmapFile(path.c_str()) : LoadScreenPicture(path.c_str()));
    ReleaseDisplay();
    gRenderMode = 0;
    gScreenBpp = 16;
    return 0;
}
