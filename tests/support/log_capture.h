// Sends the debug log to a temporary file for the length of a test and reads it back.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"
#include "support/temp_dir.h"

// Construction points the log at a new empty file and switches logging on; destruction puts the
// earlier on/off flag back and deletes the file. Text() rereads the whole file at each call, so
// Contains() searches what has reached it by then.
struct LogCapture {
    std::string path;
    uint8_t wasEnabled;
    LogCapture() : wasEnabled(gLogEnabled) {
        std::string name = (std::filesystem::temp_directory_path() / "brisko_log_XXXXXX").string();
        // mkstemp fills in the Xs in place, so name must be writable; only the file is wanted, not
        // its descriptor.
        int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        path = name;
        RemoveAtExit(path);
        SetLogPath(path.c_str());
        gLogEnabled = 1;
    }
    ~LogCapture() {
        gLogEnabled = wasEnabled;
        SetLogPath("c:\\brisko.log");
        RemoveNow(path);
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
