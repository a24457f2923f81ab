// The safe write of a whole file: what each failing disk step leaves behind.
#include "platform/plat_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Writes files through PlatWriteFileSafely with a hook that can make a chosen disk step fail, then
// checks which of the old file, the new file and the ".tmp" file is on disk. FaultAt has no
// argument for test data, so it takes its orders from the global gFault and records there each
// step it is asked about. A test therefore assigns gFault before it writes with FaultAt, which
// also empties the list of steps seen. Tests that need other answers pass small static functions
// of their own.
struct Fault {
    PlatFileStep step;
    int error;
    std::vector<PlatFileStep> seen;
};
Fault gFault;

// Zero lets the real step run and a positive errno value makes it fail with that error. The step
// is recorded before the answer is chosen, so a failing step appears in the list too.
int FaultAt(PlatFileStep step, const char*) {
    gFault.seen.push_back(step);
    return step == gFault.step ? gFault.error : 0;
}

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// real text.
std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A null fault writes with no hook, which is how the tests lay down the old file.
bool Write(const std::string& path, const std::string& text, PlatFileFault fault) {
    return PlatWriteFileSafely(path.c_str(), (const uint8_t*)text.data(), text.size(), fault);
}

TEST(SafeWrite, ReplacesTheFileThroughEveryStep) {
    TempDir dir;
    const std::string path = dir / "table.001";
    EXPECT_TRUE(Write(path, "first", nullptr));
    // With error 0 the hook fails nothing, whichever step is named; it serves here only to record
    // the order of the steps.
    gFault = Fault{kPlatFileRemove, 0, {}};
    EXPECT_TRUE(Write(path, "second one", FaultAt));
    EXPECT_EQ(Read(path), "second one");
    EXPECT_FALSE(Exists(path + ".tmp"));
    // The folder's sync is the last step; its failure cannot lose the renamed file.
    EXPECT_EQ(gFault.seen, (std::vector<PlatFileStep>{kPlatFileOpen, kPlatFileWrite, kPlatFileSync,
                                                      kPlatFileRename, kPlatFileSync}));
}

TEST(SafeWrite, ASyncTakenAsDoneByTheHookStillReplacesTheFile) {
    TempDir dir;
    const std::string path = dir / "table.001";
    ASSERT_TRUE(Write(path, "old", nullptr));
    struct NoSync {
        // The answer -1 counts the step as done without failing it, unlike 0 or an errno value. It
        // applies to the file's sync and the folder's alike.
        static int Pass(PlatFileStep step, const char*) { return step == kPlatFileSync ? -1 : 0; }
    };
    EXPECT_TRUE(Write(path, "new", NoSync::Pass));
    EXPECT_EQ(Read(path), "new");
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(SafeWrite, AFailingStepKeepsTheOldFile) {
    struct Case {
        PlatFileStep step;
        int error;
        // A format for the expected log text, with the path going in at its one %s.
        const char* logged;
    } cases[] = {
        {kPlatFileOpen, EACCES, "Could not create '%s.tmp': Permission denied\n\n"},
        {kPlatFileWrite, ENOSPC, "Could not write '%s.tmp': No space left on device; the old file is kept\n\n"},
        {kPlatFileSync, EIO, "Could not sync '%s.tmp': Input/output error; the old file is kept\n\n"},
        {kPlatFileRename, EXDEV, "Could not rename '%s.tmp': Invalid cross-device link; the old file is kept\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        TempDir dir;
        const std::string path = dir / "table.001";
        ASSERT_TRUE(Write(path, "old", nullptr));
        // Starts after the old file has been written, so the captured text belongs to the failing
        // write alone.
        LogCapture log;
        gFault = Fault{c.step, c.error, {}};
        EXPECT_FALSE(Write(path, "new", FaultAt));
        EXPECT_EQ(Read(path), "old");
        // The hook fails one step and lets the removal run, so the temporary file must be gone.
        EXPECT_FALSE(Exists(path + ".tmp"));
        char expected[600];
        snprintf(expected, sizeof expected, c.logged, path.c_str());
        EXPECT_EQ(log.Text(), expected);
    }
}

TEST(SafeWrite, ACrashBeforeTheCleanUpLeavesOnlyTheTemporaryFile) {
    TempDir dir;
    const std::string path = dir / "table.001";
    ASSERT_TRUE(Write(path, "old", nullptr));
    struct Both {
        static int Fail(PlatFileStep step, const char*) {
            // Failing the removal as well as the rename leaves the disk as a crash between the two
            // would: the old file untouched and the complete new text beside it.
            return step == kPlatFileRename || step == kPlatFileRemove ? EIO : 0;
        }
    };
    EXPECT_FALSE(Write(path, "new", Both::Fail));
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Read(path + ".tmp"), "new");
}

TEST(SafeWrite, APathTooLongIsRefusedBeforeTheDisk) {
    LogCapture log;
    const std::string path = "/tmp/" + std::string(600, 'a');
    gFault = Fault{kPlatFileRemove, 0, {}};
    EXPECT_FALSE(Write(path, "x", FaultAt));
    // An empty list shows that the length was refused before the first step, and not by the disk
    // when it was asked to open the name.
    EXPECT_TRUE(gFault.seen.empty());
    EXPECT_TRUE(log.Contains("Save path too long"));
}

}  // namespace
