// The safe write of a whole file over POSIX calls, each step open to an injected fault.
#include "platform/plat_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/plat_log.h"
#include "platform/plat_path.h"

// Resolves the game path, writes everything to a ".tmp" neighbour, and renames that over the
// target only once write, sync and close have all succeeded. The first failure is kept in failed
// and err; later steps are skipped, but the descriptor is still closed and the temporary file
// removed. After the rename the new file is in place, so a failed folder sync does not change the
// result.
bool PlatWriteFileSafely(const char* gamePath, const uint8_t* bytes, size_t length, PlatFileFault fault) {
    auto Fault = [fault](PlatFileStep step, const char* path) { return fault ? fault(step, path) : 0; };
    char host[512], temp[520];
    if (!PlatResolvePath(gamePath, host, sizeof host) ||
        snprintf(temp, sizeof temp, "%s.tmp", host) >= (int)sizeof temp) {
        PlatLog("Save path too long: '%s'\n", gamePath);
        return false;
    }
    int err = Fault(kPlatFileOpen, temp);
    int fd = -1;
    if (!err) {
        fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) err = errno;
    }
    if (err) {
        PlatLog("Could not create '%s': %s\n", temp, strerror(err));
        return false;
    }
    const char* failed = nullptr;
    size_t done = 0;
    while (!failed && done < length) {
        err = Fault(kPlatFileWrite, temp);
        ssize_t n = -1;
        if (!err) {
            // A write may take only part of the bytes, so done moves on by n and the loop sends
            // the rest. An interrupted call is simply retried.
            n = write(fd, bytes + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            // Zero bytes taken counts as a full disk; otherwise the loop would never end.
            if (n == 0) err = ENOSPC;
        }
        if (err) failed = "write";
        else done += (size_t)n;
    }
    if (!failed) {
        err = Fault(kPlatFileSync, temp);
        if (err < 0) err = 0;
        else if (!err && fsync(fd) != 0) err = errno;
        if (err) failed = "sync";
    }
    // Closing can report a write error that was held back until now. An earlier failure keeps its
    // own errno.
    if (close(fd) != 0 && !failed) {
        err = errno;
        failed = "close";
    }
    if (!failed && ((err = Fault(kPlatFileRename, host)) || (rename(temp, host) != 0 && (err = errno))))
        failed = "rename";
    if (failed) {
        PlatLog("Could not %s '%s': %s; the old file is kept\n", failed, temp, strerror(err));
        if (!Fault(kPlatFileRemove, temp)) unlink(temp);
        return false;
    }
    // The rename reaches the disk with its folder.
    char folder[512];
    snprintf(folder, sizeof folder, "%s", host);
    char* slash = strrchr(folder, '/');
    if (slash) *slash = 0;
    // "/a.sav" leaves an empty folder name, meaning the root; a name without any slash lies in the
    // current folder.
    int dfd = open(slash ? (folder[0] ? folder : "/") : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (!Fault(kPlatFileSync, host)) fsync(dfd);
        close(dfd);
    }
    PlatFlushPathCache();
    return true;
}
