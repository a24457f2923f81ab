// Writing a whole file so that no crash or full disk can lose the file it replaces: a temporary
// file beside it, checked writes, fsync, rename over the old one, then fsync of the folder.
#pragma once
#include <cstddef>
#include <cstdint>

// The disk steps of a safe write, in the order they are taken.
enum PlatFileStep { kPlatFileOpen, kPlatFileWrite, kPlatFileSync, kPlatFileRename, kPlatFileRemove };
// Asked before every step (tests put faults here); a positive result is the errno with which
// the step fails. A negative result on a sync step counts the sync as done without asking the
// disk (tests that crash a save at every step need the order of the steps, not the syncs).
using PlatFileFault = int (*)(PlatFileStep step, const char* hostPath);

// Writes length bytes to the game path; false (logged) when any step fails, leaving the old
// file as it was. fault may be null: no faults.
bool PlatWriteFileSafely(const char* gamePath, const uint8_t* bytes, size_t length, PlatFileFault fault);
