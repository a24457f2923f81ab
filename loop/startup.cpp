// Start-up in its fixed order: the log, the install folder, the window, the configuration, the
// display, sound, pictures, fonts and timers; then the game itself.
#include "loop/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "core/config.h"
#include "level/tips.h"
#include "world/banks.h"
#include "frontend/states.h"
#include "core/exit.h"
#include "core/install.h"
#include "loop/gameloop.h"
#include "core/log.h"
#include "core/timers.h"
#include "platform/plat_registry.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/pictures.h"
#include "render/texbank.h"
#include "world/banks.h"
#include "render/tuvo.h"


namespace {
constexpr int kRelease = 4;
}

bool CommandLineIsLog(const char* commandLine) {
    return commandLine && strcmp(commandLine, "log") == 0;
}

void FindInstallFolder() {
    const char* keyName = "Software\\Quillmoor\\BskDem";
    gInstallDir[0] = 0;
    PlatRegKey key;
    if (PlatRegOpenKey(kRegLocalMachine, keyName, &key) != kRegOk) {
        DebugPrintf("RegOpenKeyEx FAILED");
        return;
    }
    DebugPrintf("RegOpenKeyEX OK\n");
    PlatRegCloseKey(key);
    if (PlatRegOpenKey(kRegLocalMachine, keyName, &key) != kRegOk) return;

    char value[sizeof gInstallDir];
    uint32_t size = sizeof value;
    int32_t rc = PlatRegQueryValue(key, "whereami", value, &size);
    PlatRegCloseKey(key);
    if (rc == kRegMoreData) {
        DebugPrintf("Install folder too long (%u bytes), ignored", (unsigned)size);
        return;
    }
    // An unterminated value is refused, never read past its end.
    if (rc != kRegOk || size == 0 || size > sizeof value || memchr(value, 0, size) == nullptr) return;

    char* cut = strrchr(value, '\\');
    if (!cut) return;  // no backslash: no folder in it
    cut[1] = 0;
    memcpy(gInstallDir, value, strlen(value) + 1);
    DebugPrintf("Brisko was found... installed to %s.", gInstallDir);
}

const char* LoadFontsOrExplain() {
    const char* error = LoadFonts();
    if (!error) return nullptr;
    static char text[640];
    snprintf(text, sizeof text, "%s\n%s\nSet BRISKO_DIR to the folder the game is installed in%s.", error,
             gFontMissingFile, gInstallDir[0] ? "" : " (it is not set)");
    return text;
}

const char* CreateWindowClass() {
    if (!PlatRegisterClass("briskoClass", WindowProc)) return "Could not create window class.";
    return nullptr;
}

const char* CreateMainWindow() {
    gMainWindow = PlatCreateWindow("briskoClass", "Brisko", 0, 0, 639, 479);
    if (!gMainWindow) return "Could not create window.";
    return nullptr;
}

int64_t WindowProc(PlatWindow window, uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case WM_SETCURSOR:
            PlatShowCursor(false);
            return 1;
        case WM_DESTROY:
            PlatPostQuitMessage(0);
            return 1;
        case WM_CHAR:
            return 1;
        case WM_SYSCOMMAND:
            // Closing the window ends the game the way the title's quit does.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                RequestQuit();
                return 0;
            }
            return PlatDefWindowProc(window, message, wParam, lParam);
        case MM_MCINOTIFY:
            if (wParam == MCI_NOTIFY_SUCCESSFUL) PlayCDaudio(-1);
            return 1;
        default:
            return PlatDefWindowProc(window, message, wParam, lParam);
    }
}

// "Brisko.cfg", then what its render mode chooses for the first menu page, the hand and ball
// models, the software picture's size and the clipping rectangle.
void ReadConfiguration() {
    gBindingsReadHook = TipsFixGlyphs;
    if (!LoadConfig()) return;
    switch (gRenderMode & 0xFF) {
        case 0:
            gMenuPage = 0;
            gTitleBanksLoaded = 1;
            break;
        case 1:
            gLowDetailHand = 1;
            gSpriteBall = 1;
            break;
        case 2:
            gSpriteBall = 1;
            break;
        case 3:
            gLowDetailHand = 0;
            gSpriteBall = 0;
            gDisplayScaleSetting = 0.975;
            break;
    }
    if (gRenderMode & 0xFF) {
        gClipLeft = 1.0f;
        gClipRight = 638.0f;
        gClipTop = 1.0f;
        gClipBottom = 478.0f;
    }
}

int BriskoMain(int argc, char** argv) {
    // The game's whole command line is the one argument after the program name.
    std::string commandLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    if (CommandLineIsLog(commandLine.c_str())) gLogEnabled = 1;

    DebugPrintf("------=============[ Brisko - Debugging PC Version release %i ]==============-----",
                kRelease);
    DebugPrintf("%s", std::string(80, '-').c_str());
    DebugPrintf("\n\nProgram Started\n");

    FindInstallFolder();
    TUVO_Init();
    InitBankServices();
    if (!PlatInitVideo()) ErrorBox("Could not create window.", 0);
    PlatShowCursor(false);
    ErrorBox(CreateWindowClass(), 0);
    ErrorBox(CreateMainWindow(), 0);

    // Run in reverse at exit: sound is released before the display.
    atexit([] { ReleaseDisplay(); });
    atexit(ReleaseDirectSound);

    ReadConfiguration();
    ErrorBox(InitDisplay(2, gMainWindow), 0);
    InitSoundEffects();
    // The CD's play notices go to the main window, which exists by now.
    InitCDaudio();
    atexit(ReleaseCDaudio);
    if (gRenderMode == 0) ChoosePixelFormatFromPrimary();
    LoadPauseScreen();
    ErrorBox(LoadFontsOrExplain(), 0);
    InitTimers();
    GameMain();
    return 0;
}
