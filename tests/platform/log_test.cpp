// The platform's log lines reach the debug log exactly as the core's own would.
#include "platform/plat_log.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "platform/pe_module.h"
#include "support/log_capture.h"

namespace {

TEST(PlatformLog, LinesAreTheDebugLogsOwnByteForByte) {
    const std::string longWord(1500, 'x');  // past the log's line length: cut the same way
    struct Case {
        const char* what;
        const char* format;
        const char* word;
    } cases[] = {
        {"plain", "Sound output unavailable (%s), mixing to nowhere", "none"},
        {"own newline", "Module %s refused: no PE header\n", "bank.dll"},
        {"percent in the argument", "Could not create '%s'", "100%s done"},
        {"over-long", "start %s end", longWord.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        DebugPrintf(c.format, c.word);
        std::string core = log.Text();
        log.Clear();
        PlatLog(c.format, c.word);
        EXPECT_FALSE(core.empty());
        EXPECT_EQ(log.Text(), core);
    }
}

// The sink holds without any start-up: a module refused by a plain test still logs.
TEST(PlatformLog, TheSinkIsInForceWithoutStartUp) {
    LogCapture log;
    const uint8_t junk[64] = {'N', 'O'};
    EXPECT_EQ(PeLoadModuleFromMemory(junk, sizeof junk, "junk.dll"), nullptr);
    EXPECT_EQ(log.Text(), "Module junk.dll refused: not a Windows module\n\n");
}

}  // namespace
