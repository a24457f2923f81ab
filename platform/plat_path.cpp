// Resolving game paths component by component against cached listings of each folder.
#include "platform/plat_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Rebuilds a path one component at a time, replacing each name with its on-disk spelling so that
// paths written for a case-insensitive system open here. An exact name is tried first; only a miss
// consults the folder's listing, cached with the folder's modification time and read again when
// that changes. One mutex guards the cache. PlatFopen opens the resolved result, and
// PlatFlushPathCache forces fresh listings.
struct DirListing {
    struct timespec mtime;
    std::vector<std::string> names;
};

std::mutex gPathMutex;
std::unordered_map<std::string, DirListing> gDirCache;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The on-disk spelling of name inside dir, or empty when there is none.
std::string MatchComponent(const std::string& dir, const std::string& name) {
    std::string probe = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    // An exact match wins over other spellings and needs no listing. lstat also accepts a link
    // whose target is missing.
    if (lstat(probe.c_str(), &st) == 0) return name;

    const std::string key = dir.empty() ? "." : dir;
    struct stat dst;
    if (stat(key.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return {};

    // Held until return, because the search below walks names stored inside the cache.
    std::lock_guard<std::mutex> lock(gPathMutex);
    auto it = gDirCache.find(key);
    if (it == gDirCache.end() || !SameTime(it->second.mtime, dst.st_mtim)) {
        DirListing listing{dst.st_mtim, {}};
        if (DIR* d = opendir(key.c_str())) {
            while (struct dirent* e = readdir(d)) listing.names.emplace_back(e->d_name);
            closedir(d);
        }
        it = gDirCache.insert_or_assign(key, std::move(listing)).first;
    }
    for (const std::string& n : it->second.names)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return n;
    return {};
}

}  // namespace

// A name that isn't on disk is no failure: it and everything after it keep the given spelling, so
// a file about to be created resolves too. With a folder "data" on disk, "Data\New.sav" gives
// "data/New.sav". False means a null path or too small a buffer, and out is then an empty string
// if it has any room.
bool PlatResolvePath(const char* gamePath, char* out, size_t outSize) {
    if (outSize == 0) return false;
    out[0] = 0;
    if (!gamePath) return false;

    std::string p(gamePath);
    for (char& c : p)
        if (c == '\\') c = '/';
    // A drive letter stands for the current folder.
    if (p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
        // The slashes after the drive go too, so "C:\save\a" becomes the relative "save/a".
        p.erase(0, 2);
        while (!p.empty() && p[0] == '/') p.erase(0, 1);
    }

    const bool absolute = !p.empty() && p[0] == '/';
    std::string result = absolute ? "/" : "";
    std::string dir = absolute ? "/" : "";
    // Once a component is missing, nothing below it can exist, so the disk is not asked again.
    bool onDisk = true;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        if (slash == std::string::npos) slash = p.size();
        std::string comp = p.substr(pos, slash - pos);
        pos = slash + 1;
        // Repeated slashes collapse into one; a trailing slash is put back after the loop.
        if (comp.empty()) {
            if (slash == p.size()) break;
            continue;
        }
        std::string actual = comp;
        if (onDisk && comp != "." && comp != "..") {
            std::string found = MatchComponent(dir, comp);
            if (found.empty())
                onDisk = false;
            else
                actual = found;
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += actual;
        dir = result;
        if (slash == p.size()) break;
    }
    if (!p.empty() && p.back() == '/' && !result.empty() && result.back() != '/') result += '/';

    if (result.size() + 1 > outSize) return false;
    memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

FILE* PlatFopen(const char* gamePath, const char* mode) {
    char host[4096];
    // An empty result would name no file, so it is turned away along with a failed resolve.
    if (!PlatResolvePath(gamePath, host, sizeof host) || host[0] == 0) return nullptr;
    return fopen(host, mode);
}

void PlatFlushPathCache() {
    std::lock_guard<std::mutex> lock(gPathMutex);
    gDirCache.clear();
}
