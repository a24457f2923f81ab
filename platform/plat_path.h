// Game paths to host paths: backslashes become slashes, a drive letter names the current
// folder ("c:\brisko.log" is "brisko.log" here), and each component is matched without regard
// to case against what is on disk. Components that do not exist are kept as written, so new
// files can be created.
#pragma once
#include <cstddef>
#include <cstdio>

// False when the result does not fit; out is then empty.
bool PlatResolvePath(const char* gamePath, char* out, size_t outSize);
FILE* PlatFopen(const char* gamePath, const char* mode);
// Forget cached directory listings (tests that change the disk under the same names).
void PlatFlushPathCache();
