// Log lines appended to the log file and copied to standard error, and the error boxes.
#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/exit.h"
#include "platform/plat_log.h"
#include "platform/plat_path.h"
#include "platform/plat_window.h"

uint8_t gLogEnabled = 0;

namespace {
char gLogPath[260] = "c:\\brisko.log";
constexpr size_t kLineSize = 1024;
const char kNoFile[] = " -=[ Could not open debug file ]=-";
}  // namespace

void SetLogPath(const char* gamePath) { snprintf(gLogPath, sizeof gLogPath, "%s", gamePath); }

void DebugPrintf(const char* format, ...) {
    if (!gLogEnabled) return;
    // Room for the line, its newline and the marker added when the file will not open.
    char line[kLineSize + sizeof kNoFile];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, kLineSize - 1, format, args);
    va_end(args);
    size_t len = n < 0 ? 0 : (size_t)n;
    if (len > kLineSize - 2) len = kLineSize - 2;  // an over-long line is cut to fit
    line[len++] = '\n';
    line[len] = 0;

    if (FILE* f = PlatFopen(gLogPath, "a")) {
        fprintf(f, "%s", line);
        fclose(f);
    } else {
        memcpy(line + len, kNoFile, sizeof kNoFile);
    }
    // The debugger's copy of the line goes to standard error.
    fprintf(stderr, "QEB: %s", line);
    if (line[strlen(line) - 1] != '\n') fputc('\n', stderr);
}

namespace {
void WritePlatformLine(const char* line) { DebugPrintf("%s", line); }
}  // namespace

// The platform's lines join this log. A constant initial value, not an install at start-up, so
// that it holds from the first instruction in the game, every test program, tool and benchmark.
PlatLogSink gPlatLogSink = WritePlatformLine;

void CrashReport(const char* label) { DebugPrintf("\n\nCRASHED %s!!!!!!!!!!!!!!!\n", label); }

void ErrorBox(const char* text, int kind) {
    if (!text) return;
    if (kind == 0) {
        DebugPrintf("%s", text);
        // Without the log nobody would learn why the game ended.
        if (!gLogEnabled) PlatMessageBox(text, "Fatal Program Error");
        // A fatal error is a failure: the process ends with a non-zero code.
        GameExit(kExitFatal);
    } else if (kind == 1) {
        DebugPrintf("%s", text);
    }
}
