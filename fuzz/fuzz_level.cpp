// Fuzzes the level file parser over the assault course's object banks.
#include <cstdint>
#include <vector>

#include "core/gamestate.h"
#include "fuzz/fuzz_support.h"
#include "level/level.h"
#include "level/levelfile.h"
#include "world/banks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzLinkDemo("data/objects");
    FuzzPool();
    gGameState = 0;
    gErrorText[0] = 0;
    ResetWorld();
    LoadObjectBank(1);
    LoadObjectBank(11);
    std::vector<uint8_t> image(data, data + size);
    ParseLandscapeImage(image.data(), (uint32_t)image.size(), 9);
    FreeObjectBanks();
    ResetWorld();
    gGameState = 0;
    return 0;
}
