// Fuzzes the save files: the input becomes one of the four files or its kept generation (the
// first byte picks which), then all are read and checked as at start-up.
#include <cerrno>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "frontend/savefiles.h"

namespace {
// Nothing is written to disk while fuzzing: every save step fails at once.
int NoDisk(SaveStep, const char*) { return EIO; }
const char* const kFiles[] = {"data/savegame.001", "data/hiscore.001",     "data/times.001",
                              "data/crc.001",      "data/savegame.001.bak", "data/hiscore.001.bak",
                              "data/times.001.bak", "data/crc.001.bak"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    gSaveFaultHook = NoDisk;
    const char* file = kFiles[data[0] % 8];
    FuzzWrite(file, data + 1, size - 1);
    ResetSaveTables();
    LoadSaveData();
    FuzzWrite(file, nullptr, 0);
    return 0;
}
