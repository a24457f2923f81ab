// The scratch install folder and the pool of the harnesses.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/install.h"
#include "core/jalloc.h"
#include "platform/plat_path.h"

namespace fs = std::filesystem;

namespace {
// Gives the harnesses a temporary install folder and a memory pool. The first FuzzInstall call
// makes the folder, points gInstallDir at it and registers its removal at exit; FuzzWrite and
// FuzzLinkDemo go through that call, so they need no set-up, and flush the path cache after
// changing the folder.
std::string gScratch;

void RemoveScratch() {
    std::error_code ec;
    if (!gScratch.empty()) fs::remove_all(gScratch, ec);
}
}  // namespace

const std::string& FuzzInstall() {
    if (gScratch.empty()) {
        std::string pattern = (fs::temp_directory_path() / "brisko-fuzz-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs a writable copy ending in a zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (!mkdtemp(name.data())) abort();
        gScratch = name.data();
        atexit(RemoveScratch);
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", gScratch.c_str());
        PlatFlushPathCache();
    }
    return gScratch;
}

void FuzzWrite(const std::string& relative, const uint8_t* data, size_t size) {
    fs::path path = fs::path(FuzzInstall()) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    PlatFlushPathCache();
}

void FuzzPool(uint32_t bytes) {
    static std::vector<uint8_t> pool;
    // Storage is kept between inputs of one size and its old bytes stay; JallocInit starts the
    // pool anew over them.
    if (pool.size() != bytes) pool.assign(bytes, 0);
    JallocInit(pool.data(), bytes);
}

void FuzzLinkDemo(const std::string& relative) {
    fs::path link = fs::path(FuzzInstall()) / relative;
    std::error_code ec;
    if (fs::exists(link, ec)) return;
    fs::create_directories(link.parent_path(), ec);
    fs::create_symlink(fs::path(BRISKO_DEMO_DIR) / relative, link, ec);
    PlatFlushPathCache();
}
