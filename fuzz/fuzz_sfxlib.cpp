// Fuzzes indexing the sound library and caching a few of its samples.
#include <cstdint>
#include <string>

#include "audio/sound.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWrite("data/sound/ingame.sfx", data, size);
    static SampleRecord table[kSampleCount];
    std::string path = FuzzInstall() + "/data/sound/ingame.sfx";
    IndexSamples(path.c_str(), table);
    return 0;
}
