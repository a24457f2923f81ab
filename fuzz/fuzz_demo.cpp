// Fuzzes demo input records: loading one and playing it back through the pad.
#include <cstdint>

#include "core/gamestate.h"
#include "core/pads.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPool();
    FuzzWrite("data/records/FUZZ.moo", data, size);
    gDemoBuffer = LoadRecording("FUZZ");
    if (!gDemoBuffer) return 0;
    gDemoMode = 2;
    gGameState = GS_PLAY;
    for (uint32_t tick = 0; tick < 400 && gDemoMode == 2; tick++) {
        gFrameCount = tick;
        UpdatePad(0);
    }
    StopDemo();
    gGameState = 0;
    gFrameCount = 0;
    return 0;
}
