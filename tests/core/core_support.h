// Helpers of the core service tests: a scratch install folder with the log captured, a pool.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/jalloc.h"
#include "core/install.h"
#include "platform/plat_path.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

// A fresh folder as the install folder, with the debug log read back.
struct ScratchInstall {
    TempDir temp;
    LogCapture log;
    std::string dir = temp.path;
    ScratchInstall() {
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
        PlatFlushPathCache();
    }
    ~ScratchInstall() {
        gInstallDir[0] = 0;
        PlatFlushPathCache();
    }
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        std::string path = dir + "/" + rel;
        for (size_t i = dir.size() + 1; i < path.size(); i++)
            if (path[i] == '/') {
                path[i] = 0;
                mkdir(path.c_str(), 0755);
                path[i] = '/';
            }
        if (FILE* f = fopen(path.c_str(), "wb")) {
            if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        PlatFlushPathCache();
    }
    std::string Log() const { return log.Text(); }
    bool Logged(const char* text) const { return log.Contains(text); }
    void ClearLog() const { log.Clear(); }
};

// A small pool for the records the services take from it.
struct ScratchPool {
    std::vector<uint8_t> memory;
    explicit ScratchPool(size_t bytes = 4u << 20) : memory(bytes) { JallocInit(memory.data(), (uint32_t)bytes); }
};
