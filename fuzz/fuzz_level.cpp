// Fuzzes the level file parser over the assault course's object banks, then runs the level's
// puzzles, camera sequences, buzzers and vents for a few ticks over what it read.
#include <cstdint>
#include <vector>

#include "core/gamestate.h"
#include "fuzz/fuzz_support.h"
#include "level/buzzers.h"
#include "level/cameos.h"
#include "level/level.h"
#include "level/levelfile.h"
#include "level/puzzles.h"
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
    for (uint32_t tick = 1; tick <= 40 && gGameState != GS_ERROR; tick++) {
        gFrameCount = tick;
        UpdatePuzzles();
        BuzzersUpdate();
        VentsUpdate();
        if (AnyCameos()) UpdateCameos();
    }
    gFrameCount = 0;
    FreeObjectBanks();
    ResetWorld();
    gGameState = 0;
    return 0;
}
