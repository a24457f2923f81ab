// Formatting of the platform layer's log lines and their hand-over to the sink.
#include "platform/plat_log.h"

#include <cstdarg>
#include <cstdio>

// Weak: the core's definition, with its writer, replaces this one wherever the core is linked.
__attribute__((weak)) PlatLogSink gPlatLogSink = nullptr;

void PlatLog(const char* format, ...) {
    PlatLogSink sink = gPlatLogSink;
    if (!sink) return;
    // At least as long as a line of the debug log, which cuts over-long lines itself.
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}
