// Tests of start-up: the "log" command line, the install folder, the log file and error boxes,
// and the message pump.
#include "loop/startup.h"
#include "core/exit.h"
#include "core/install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loop/gameloop.h"
#include "core/log.h"
#include "platform/plat_clock.h"
#include "platform/plat_path.h"
#include "render/fonts.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// The whole line is compared, case and spaces included, so even a trailing blank leaves the log
// off. A null line counts as off too.
TEST(CommandLine, OnlyExactlyLogTurnsTheLogOn) {
    struct Case {
        const char* line;
        bool on;
    } cases[] = {{"log", true}, {"LOG", false}, {"log ", false}, {"-log", false}, {"", false},
                 {"logs", false}, {nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(CommandLineIsLog(c.line), c.on) << (c.line ? c.line : "null");
}

// Both the environment variable and gInstallDir belong to the whole process, so they are cleared
// after each test, or a folder set here would change the paths of later ones.
struct Install : testing::Test {
    void TearDown() override {
        unsetenv("BRISKO_DIR");
        gInstallDir[0] = 0;
    }
};

TEST_F(Install, FolderComesFromTheEnvironment) {
    LogCapture log;
    setenv("BRISKO_DIR", "/games/brisko", 1);
    FindInstallFolder();
    // Slashes become backslashes and a closing one is added, so InstallPath can put a relative
    // path straight behind the folder.
    EXPECT_STREQ(gInstallDir, "\\games\\brisko\\");
    EXPECT_TRUE(log.Contains("RegOpenKeyEX OK\n"));
    EXPECT_TRUE(log.Contains("Brisko was found... installed to \\games\\brisko\\.\n"));
    char path[300];
    ASSERT_TRUE(InstallPath(path, sizeof path, "data\\textures\\logo.bmp"));
    EXPECT_STREQ(path, "\\games\\brisko\\data\\textures\\logo.bmp");
}

TEST_F(Install, WithoutTheKeyPathsAreRelative) {
    LogCapture log;
    unsetenv("BRISKO_DIR");
    FindInstallFolder();
    EXPECT_STREQ(gInstallDir, "");
    EXPECT_TRUE(log.Contains("RegOpenKeyEx FAILED\n"));
    // An empty value is a different case from a missing variable: the lookup is logged as OK, but
    // no install line follows and the folder stays empty.
    setenv("BRISKO_DIR", "", 1);  // the key without its value: no line
    log.Clear();
    FindInstallFolder();
    EXPECT_STREQ(gInstallDir, "");
    EXPECT_TRUE(log.Contains("RegOpenKeyEX OK\n"));
    EXPECT_FALSE(log.Contains("installed to"));
}

TEST_F(Install, AnOverlongFolderIsRefused) {
    LogCapture log;
    std::string longDir = "/" + std::string(300, 'x');
    setenv("BRISKO_DIR", longDir.c_str(), 1);
    FindInstallFolder();
    EXPECT_STREQ(gInstallDir, "");
    EXPECT_TRUE(log.Contains("Install folder too long"));
    // A folder that fits but whose paths would not is refused path by path.
    std::string nearlyFull = "/" + std::string(250, 'y');
    setenv("BRISKO_DIR", nearlyFull.c_str(), 1);
    FindInstallFolder();
    // One slash, 250 letters and the added backslash make 252 characters, which fit the folder
    // buffer. The relative path adds 22, and 274 do not fit the 260 bytes of path, so the call
    // fails and leaves an empty string rather than a cut-off path.
    ASSERT_EQ(strlen(gInstallDir), 252u);
    char path[260];
    EXPECT_FALSE(InstallPath(path, sizeof path, "data\\textures\\logo.bmp"));
    EXPECT_STREQ(path, "");
}

// A player without the install sees which file is missing and what to set.
TEST_F(Install, AMissingInstallNamesTheFileAndTheVariable) {
    TempDir empty;
    for (bool set : {true, false}) {
        // The two passes differ only in gInstallDir: first an existing folder with nothing in it,
        // then no folder at all. Both must give the full explanation, and just the second adds the
        // note that it is not set.
        snprintf(gInstallDir, sizeof gInstallDir, "%s", set ? (empty.path + "/").c_str() : "");
        // The folder changes between passes, so path lookups remembered from an earlier one must
        // not answer for this one.
        PlatFlushPathCache();
        const char* text = LoadFontsOrExplain();
        ASSERT_NE(text, nullptr);
        std::string t = text;
        // Searching backwards from position 0 can only match at the very start, so this checks how
        // the message begins.
        EXPECT_EQ(t.rfind("Could not open the file.\n", 0), 0u) << t;
        EXPECT_NE(t.find("data\\fonts\\BriskoBig\\"), std::string::npos) << t;
        EXPECT_NE(t.find("Set BRISKO_DIR to the folder the game is installed in"), std::string::npos) << t;
        EXPECT_EQ(t.find("(it is not set)") != std::string::npos, !set) << t;
        FreeFonts();
    }
    gInstallDir[0] = 0;
}

TEST(Log, OffWritesNothing) {
    LogCapture log;
    gLogEnabled = 0;
    DebugPrintf("hidden %d", 1);
    EXPECT_EQ(log.Text(), "");
}

TEST(Log, LinesAreBoundedAndCrashLinesShaped) {
    LogCapture log;
    std::string huge(5000, 'q');
    DebugPrintf("%s", huge.c_str());
    std::string t = log.Text();
    // A long line is cut to 1022 characters and still ends in a newline, so the next line in the
    // log starts on its own.
    EXPECT_EQ(t, std::string(1022, 'q') + "\n");
    log.Clear();
    CrashReport("JALLOC");
    EXPECT_EQ(log.Text(), "\n\nCRASHED JALLOC!!!!!!!!!!!!!!!\n\n");
    log.Clear();
    DebugPrintf("%s", "100% sure");  // a line is never a format
    EXPECT_EQ(log.Text(), "100% sure\n");
}

// Kind 0 is fatal only when it comes with a text; with null it returns, which lets a start-up step
// pass its result on directly. Kind 1 logs and carries on, and the unknown kind 7 logs nothing.
TEST(Log, ErrorBoxKinds) {
    LogCapture log;
    ErrorBox(nullptr, 0);  // success of a start-up step
    ErrorBox("careful", 1);
    ErrorBox("ignored", 7);
    EXPECT_EQ(log.Text(), "careful\n");
}

TEST(LogDeath, FatalErrorBoxEndsWithAFailureCode) {
    // The fast style forks and runs the statement at once, with this log capture already in place.
    // The threadsafe style would run the test again from its start in a new process.
    GTEST_FLAG_SET(death_test_style, "fast");
    LogCapture log;
    EXPECT_EXIT(ErrorBox("Could not create window.", 0), testing::ExitedWithCode(kExitFatal), "");
    EXPECT_TRUE(log.Contains("Could not create window.\n"));
    gLogEnabled = 0;
    // The last argument is matched against the child's standard error, so a fatal text must still
    // appear there when the log is off.
    EXPECT_EXIT(ErrorBox("silent", 0), testing::ExitedWithCode(kExitFatal), "silent");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

// The message pump and the window procedure, in memory.
std::vector<uint32_t> gSeen;
// Records a message before passing it on, so messages that WindowProc causes while handling it are
// listed after it.
int64_t SpyProc(PlatWindow w, uint32_t m, uint64_t wp, int64_t lp) {
    gSeen.push_back(m);
    return WindowProc(w, m, wp, lp);
}

// The message queue outlives a single test, so it is emptied on both sides: a quit left behind
// would end the next test's pump at once.
struct Pump : testing::Test {
    PlatWindow window = 0;
    void SetUp() override {
        gSeen.clear();
        PlatClearMessages();
        ASSERT_TRUE(PlatRegisterClass("spyClass", SpyProc));
        window = PlatCreateWindow("spyClass", "Brisko", 0, 0, 639, 479);
        ASSERT_NE(window, 0u);
    }
    void TearDown() override {
        PlatDestroyWindow(window);
        PlatClearMessages();
    }
};

TEST_F(Pump, DeactivationIsDroppedAndCloseSwallowed) {
    PlatPostMessage(window, WM_ACTIVATEAPP, 0, 0);
    PlatPostMessage(window, WM_ACTIVATEAPP, 1, 0);
    // The 2 sets one of the low four bits that Windows keeps for itself in the wParam of
    // WM_SYSCOMMAND.
    PlatPostMessage(window, WM_SYSCOMMAND, SC_CLOSE | 2, 0);
    PlatPostMessage(window, WM_CHAR, 'x', 0);
    EXPECT_TRUE(PumpMessages());
    // Two activation messages were posted but one arrives: the pump drops the one with wParam 0
    // before it reaches the window procedure.
    EXPECT_EQ(gSeen, (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_SYSCOMMAND, WM_CHAR}));
    EXPECT_FALSE(PlatPeekMessage(nullptr));  // nothing came of the close
}

TEST_F(Pump, ClosingTheWindowEndsTheGameLikeTheTitlesQuit) {
    gQuit = 0;
    EXPECT_EQ(WindowProc(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(gQuit, 1) << "the tick loop ends and the game leaves by its exit path";
    EXPECT_FALSE(PlatPeekMessage(nullptr)) << "no window message of its own";
    gQuit = 0;
}

// WM_DESTROY is handed to the procedure directly, so the window itself still exists. Only the quit
// it posts matters, and that makes the pump return false.
TEST_F(Pump, DestroyPostsQuitAndQuitEndsThePump) {
    EXPECT_EQ(WindowProc(window, WM_DESTROY, 0, 0), 1);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(WindowProc(window, WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(WindowProc(window, MM_MCINOTIFY, 4, 0), 1);
}

// The window's close button: the window goes and the pump ends, so the game quits with 0.
TEST_F(Pump, ClosingTheWindowEndsThePump) {
    PlatPostMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(PumpMessages());
    // The close destroys the window, which sends WM_DESTROY, and that posts the quit. The quit
    // itself ends the pump without going to the window procedure, so it is not in the list.
    EXPECT_EQ(gSeen, (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
}

int gPresents = 0;
void CountPresent() { gPresents++; }

// The logo's wait keeps pumping, and so presenting, and a close during it quits with 0.
TEST_F(Pump, WaitsPumpAndPresentAndAQuitEndsTheGame) {
    // With the fake clock the five seconds pass without real waiting, and the sleeps can be added
    // up: the short waits between pumps must total exactly 5000 ms.
    FakeClock clock;
    PlatUseFakeClock(&clock);
    gPresents = 0;
    gPlatPresentHook = CountPresent;
    WaitPumping(5000);
    EXPECT_GE(gPresents, 100) << "a picture at least every tenth of a second";
    EXPECT_EQ(clock.sleptTotalMs, 5000u);
    gPlatPresentHook = nullptr;
    // The fake clock is a local object, so it is taken out before the exit check, which then runs
    // on the normal clock.
    PlatSetClock(nullptr);
    GTEST_FLAG_SET(death_test_style, "fast");
    // The close is posted inside the child process, so the parent keeps its window and an empty
    // queue. The wait must notice the quit and leave with kExitQuit instead of returning.
    EXPECT_EXIT(
        {
            PlatPostMessage(window, WM_CLOSE, 0, 0);
            WaitPumping(5000);
        },
        testing::ExitedWithCode(kExitQuit), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

}  // namespace
