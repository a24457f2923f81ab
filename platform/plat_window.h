// The window, its message queue and the keyboard as the game uses them. Messages carry
// Windows message numbers; SDL events become those messages when the queue is pumped.
// Without a video back end (tests) the same queue and key table work in memory.
#pragma once
#include <cstdint>

constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;

using PlatWindow = uintptr_t;  // 0 = none

struct PlatMsg {
    PlatWindow window;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
};

using PlatWndProc = int64_t (*)(PlatWindow, uint32_t, uint64_t, int64_t);

// Starts SDL video for a real window (SDL's dummy driver when headless). Tests never call it.
bool PlatInitVideo();
bool PlatVideoActive();
void PlatShutdownVideo();

bool PlatRegisterClass(const char* className, PlatWndProc proc);
PlatWindow PlatCreateWindow(const char* className, const char* title, int x, int y, int w, int h);
void PlatDestroyWindow(PlatWindow window);
void PlatShowCursor(bool show);
void* PlatSdlWindow(PlatWindow window);  // SDL_Window*, null without video

// The message queue (any thread may post).
bool PlatPeekMessage(PlatMsg* msg);      // true when a message waits; nothing removed
int PlatGetMessage(PlatMsg* msg);        // 0 for WM_QUIT, else 1
void PlatTranslateMessage(const PlatMsg* msg);
int64_t PlatDispatchMessage(const PlatMsg* msg);
void PlatPostMessage(PlatWindow window, uint32_t message, uint64_t wParam, int64_t lParam);
void PlatPostQuitMessage(int code);
int64_t PlatDefWindowProc(PlatWindow window, uint32_t message, uint64_t wParam, int64_t lParam);
void PlatClearMessages();

// Called on the main thread whenever the queue is pumped: shows the last published frame.
extern void (*gPlatPresentHook)();

// Keyboard by Windows virtual-key code: bit 0x8000 down now, bit 0x0001 pressed since the
// last ask for that key.
int16_t PlatGetAsyncKeyState(int vk);
void PlatSetKey(int vk, bool down);  // what a key event does; tests call it directly
bool PlatAnyKeyDown();
void PlatResetKeys();

// Message boxes only log (standard error).
void PlatMessageBox(const char* text, const char* caption);
