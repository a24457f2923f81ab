// Points the install folder somewhere else for one test, screenshot numbers from 0.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include "core/install.h"
#include "platform/plat_path.h"
#include "render/device.h"

// Swaps two globals for its lifetime and puts them back on destruction, flushing the path cache
// after each change of folder so no path found under the other one is reused.
struct InstallFolder {
    char saved[sizeof gInstallDir];
    // Read before the constructor body runs, so it holds the number from before the reset.
    uint32_t savedNumber = gScreenshotNumber;
    explicit InstallFolder(const std::string& dir) {
        memcpy(saved, gInstallDir, sizeof saved);
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
        PlatFlushPathCache();
        gScreenshotNumber = 0;
    }
    ~InstallFolder() {
        memcpy(gInstallDir, saved, sizeof saved);
        gScreenshotNumber = savedNumber;
        PlatFlushPathCache();
    }
};
