// Object banks: turning a bank module into native records, and looking models up by hash.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/namehash.h"
#include "world/banks.h"

namespace {

// The demo install's GENERIC bank; run from <build>/bench, or set BRISKO_BANK to a module.
std::string GenericBank() {
    const char* env = getenv("BRISKO_BANK");
    return env ? env : "../demo/data/objects/GENERIC.O";
}

void BM_LoadGenericBank(benchmark::State& state) {
    gLogEnabled = 0;
    std::string path = GenericBank();
    for (auto _ : state) {
        if (!LoadObjectBankFile(path.c_str(), "GENERIC")) {
            state.SkipWithError("GENERIC.O not found");
            break;
        }
        FreeObjectBanks();
    }
}
BENCHMARK(BM_LoadGenericBank);

// The last model of the fifth bank: the longest search.
void BM_FindObjectWorstCase(benchmark::State& state) {
    gLogEnabled = 0;
    std::string path = GenericBank();
    for (int i = 0; i < kObjectBankSlots; i++)
        if (!LoadObjectBankFile(path.c_str(), "GENERIC")) {
            state.SkipWithError("GENERIC.O not found");
            FreeObjectBanks();
            return;
        }
    uint32_t missing = NameHash("nowhere.ndo");
    ObjectModel* m;
    for (auto _ : state) {
        FindObject(&m, missing, "nowhere.ndo", 0);
        benchmark::DoNotOptimize(m);
    }
    FreeObjectBanks();
}
BENCHMARK(BM_FindObjectWorstCase);

}  // namespace
