// Fuzzes sizing and unpacking FLA2 file images.
#include <cstdint>
#include <vector>

#include "core/fileimage.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPool();
    uint32_t unpacked = DMAGetSize(data, size);
    if (unpacked > (64u << 20)) return 0;  // the loaders refuse what the pool cannot hold
    std::vector<uint8_t> out(unpacked);
    std::vector<uint8_t> in(data, data + size);  // exact size, so the sanitizer sees a stray read
    DMAMemory(out.data(), unpacked, in.data(), in.data() + in.size());
    return 0;
}
