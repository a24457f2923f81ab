// A scratch folder removed with the test, and at exit for a process that ends without unwinding
// (a death test's child calls exit).
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

struct ScratchPath {
    pid_t owner;  // a forked death-test child inherits the list but must leave its parent's paths
    std::string path;
};

// Paths made and not removed yet; never destroyed, so exit handlers can read it.
inline std::vector<ScratchPath>& ScratchPaths() {
    static auto* paths = new std::vector<ScratchPath>;
    return *paths;
}

inline void RemoveScratchAtExit() {
    std::error_code ec;
    for (const ScratchPath& p : ScratchPaths())
        if (p.owner == getpid()) std::filesystem::remove_all(p.path, ec);
}

inline void RemoveAtExit(const std::string& path) {
    static const bool registered = atexit(RemoveScratchAtExit) == 0;
    (void)registered;
    ScratchPaths().push_back({getpid(), path});
}

inline void RemoveNow(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    auto& paths = ScratchPaths();
    paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const ScratchPath& p) { return p.path == path; }),
                paths.end());
}

struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brisko_dir_XXXXXX").string();
        path = mkdtemp(pattern.data());
        RemoveAtExit(path);
    }
    ~TempDir() { RemoveNow(path); }
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
};
