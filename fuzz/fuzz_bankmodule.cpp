// Fuzzes bank modules: the module reader over the bytes, then the object bank built from them.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/pe_module.h"
#include "world/banks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (PeModule* m = PeLoadModuleFromMemory(data, size, "fuzz")) PeFreeModule(m);
    FuzzPool();
    InitBankServices();
    FuzzWrite("data/objects/FUZZ.O", data, size);
    std::string path = FuzzInstall() + "/data\\objects\\FUZZ.O";
    LoadObjectBankFile(path.c_str(), "FUZZ");
    FreeObjectBanks();
    return 0;
}
