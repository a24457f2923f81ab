// Shared test helpers: a scratch install folder, the debug log captured to a file, a pool.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/jalloc.h"
#include "core/log.h"
#include "core/startup.h"
#include "platform/plat_path.h"

// A fresh folder as the install folder, with the log written inside it.
struct ScratchInstall {
    std::string dir;
    std::string logPath;
    ScratchInstall() {
        char tmpl[] = "/tmp/brisko_core_XXXXXX";
        dir = mkdtemp(tmpl);
        logPath = dir + "/test.log";
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
        SetLogPath(logPath.c_str());
        gLogEnabled = 1;
        PlatFlushPathCache();
    }
    ~ScratchInstall() {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) {}
        gInstallDir[0] = 0;
        gLogEnabled = 0;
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
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        PlatFlushPathCache();
    }
    std::string Log() const {
        std::string s;
        if (FILE* f = fopen(logPath.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
            fclose(f);
        }
        return s;
    }
    bool Logged(const char* text) const { return Log().find(text) != std::string::npos; }
    void ClearLog() const { remove(logPath.c_str()); }
};

// A small pool for the records the services take from it.
struct ScratchPool {
    std::vector<uint8_t> memory;
    explicit ScratchPool(size_t bytes = 4u << 20) : memory(bytes) { JallocInit(memory.data(), (uint32_t)bytes); }
};
