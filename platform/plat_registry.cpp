// Opening the install key and reading its one value from BRISKO_DIR.
#include "platform/plat_registry.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char* kInstallKey = "Software\\Quillmoor\\BskDem";
// Non-zero, so it differs from the 0 that a failed open leaves in outKey, and PlatRegQueryValue
// refuses a key that was never opened.
constexpr PlatRegKey kInstallHandle = 0x1001;

// The install folder as the game expects the value: backslashes and a trailing one.
std::string InstallValue(const char* dir) {
    std::string v(dir);
    for (char& c : v)
        if (c == '/') c = '\\';
    // Appended only when missing: "/opt/game" and "/opt/game/" both give "\opt\game\".
    if (v.empty() || v.back() != '\\') v += '\\';
    return v;
}
}  // namespace

int32_t PlatRegOpenKey(uintptr_t hive, const char* subKey, PlatRegKey* outKey) {
    *outKey = 0;
    if (hive != kRegLocalMachine || !subKey || strcasecmp(subKey, kInstallKey) != 0)
        return kRegFileNotFound;
    if (!getenv("BRISKO_DIR")) return kRegFileNotFound;
    *outKey = kInstallHandle;
    return kRegOk;
}

int32_t PlatRegQueryValue(PlatRegKey key, const char* valueName, char* data, uint32_t* size) {
    const char* dir = getenv("BRISKO_DIR");
    // The variable is read again at each query, so a set but empty BRISKO_DIR lets the key open
    // yet has no value.
    if (key != kInstallHandle || !dir || !dir[0] || !valueName ||
        strcasecmp(valueName, "whereami") != 0)
        return kRegFileNotFound;
    std::string v = InstallValue(dir);
    uint32_t need = (uint32_t)v.size() + 1;
    // A null or short buffer gets nothing copied, only the needed size: "\opt\game\" needs 11, ten
    // characters and the terminator.
    if (!size || !data || *size < need) {
        if (size) *size = need;
        return kRegMoreData;
    }
    memcpy(data, v.c_str(), need);
    *size = need;
    return kRegOk;
}

void PlatRegCloseKey(PlatRegKey) {}
