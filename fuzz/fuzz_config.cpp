// Fuzzes reading Brisko.cfg, the bytes and the file.
#include <cstdint>

#include "core/config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigValues v;
    ParseConfig(data, size, &v);
    FuzzWrite("Brisko.cfg", data, size);
    LoadConfig();
    return 0;
}
