// The install folder and bounded data paths inside it.
#include "core/install.h"

#include <cstdio>

#include "core/log.h"

char gInstallDir[260];

bool InstallPath(char* out, unsigned outSize, const char* relative) {
    int n = snprintf(out, outSize, "%s%s", gInstallDir, relative ? relative : "");
    if (n < 0 || (unsigned)n >= outSize) {
        if (outSize) out[0] = 0;
        DebugPrintf("Path too long: %s%s", gInstallDir, relative ? relative : "");
        return false;
    }
    return true;
}
