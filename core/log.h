// The debug log (only with the command line "log"), the crash line and the error report.
#pragma once
#include <cstdint>

extern uint8_t gLogEnabled;

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CrashReport(const char* label);
// kind 0 fatal: logs and ends the process; kind 1 warning: logs; null text does nothing.
void ErrorBox(const char* text, int kind);

// Where the log goes ("c:\brisko.log" unless a test points it elsewhere).
void SetLogPath(const char* gamePath);
