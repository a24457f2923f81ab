// The platform layer's log lines: each is formatted here and handed to the sink that the core's
// debug log provides, so the platform never includes anything above it.
#pragma once

// Receives one formatted line, as the platform wrote it. Null: lines are dropped.
using PlatLogSink = void (*)(const char* line);
// The core's log defines this with its writer as the initial value, so the sink holds before
// any code runs; the platform's own null definition counts only where the core is not linked.
extern PlatLogSink gPlatLogSink;

void PlatLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
