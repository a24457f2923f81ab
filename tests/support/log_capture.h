// Sends the debug log to a temporary file for the length of a test and reads it back.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

struct LogCapture {
    std::string path;
    uint8_t wasEnabled;
    LogCapture() : wasEnabled(gLogEnabled) {
        char name[] = "/tmp/brisko_log_XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
        SetLogPath(path.c_str());
        gLogEnabled = 1;
    }
    ~LogCapture() {
        gLogEnabled = wasEnabled;
        SetLogPath("c:\\brisko.log");
        unlink(path.c_str());
    }
    std::string Text() const {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void Clear() const { fclose(fopen(path.c_str(), "w")); }
    bool Contains(const std::string& needle) const { return Text().find(needle) != std::string::npos; }
};
