// The SDL window, the message queue fed from SDL's events, the key table from SDL's scancodes,
// and message boxes that only log.
#include "platform/plat_window.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "platform/plat_keys.h"

// Optional: PlatPeekMessage skips it while it is null.
void (*gPlatPresentHook)() = nullptr;

namespace {

struct WindowClass {
    std::string name;
    PlatWndProc proc = nullptr;
};

// sdl stays null when the window was created without video; the handle and proc work all the same.
struct Window {
    PlatWndProc proc = nullptr;
    SDL_Window* sdl = nullptr;
};

// PlatDestroyWindow empties this table, so classes must be registered again before the next window
// is created.
constexpr int kMaxClasses = 4;
WindowClass gClasses[kMaxClasses];
int gClassCount = 0;
Window gWindow;  // the game has one window
bool gWindowExists = false;
bool gVideo = false;

std::mutex gQueueMutex;
std::deque<PlatMsg> gQueue;

// Key table: bit 0 down now, bit 1 pressed since last asked.
std::atomic<uint8_t> gKeys[256];

// The handle is the address of gWindow, or 0 while no window exists, so events pumped before
// creation carry window 0.
PlatWindow Handle() { return gWindowExists ? (PlatWindow)&gWindow : 0; }

// Returns 0 for a key the game has no code for. The ranges rely on SDL numbering these scancodes
// consecutively: SDL_SCANCODE_C is 2 past A and gives 'C'.
int VkFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    // SDL places 0 after 9, on the main row and on the keypad, so both zeros are handled in the
    // switch instead of by a range.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_LEFT: return VK_LEFT;
        case SDL_SCANCODE_RIGHT: return VK_RIGHT;
        case SDL_SCANCODE_UP: return VK_UP;
        case SDL_SCANCODE_DOWN: return VK_DOWN;
        case SDL_SCANCODE_INSERT: return VK_INSERT;
        case SDL_SCANCODE_DELETE: return VK_DELETE;
        case SDL_SCANCODE_HOME: return VK_HOME;
        case SDL_SCANCODE_END: return VK_END;
        case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
        case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
        case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
        case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
        case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
        case SDL_SCANCODE_LALT: return VK_LMENU;
        case SDL_SCANCODE_RALT: return VK_RMENU;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        default: return 0;
    }
}

// Takes gQueueMutex, which is not recursive, so a caller must not hold it already.
void Post(const PlatMsg& m) {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gQueue.push_back(m);
}

// Drains every waiting SDL event. It posts through Post, so it has to be called without the queue
// lock.
void PumpSdl() {
    if (!gVideo) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // The window's close button closes it, and the game quits through WM_DESTROY;
                // only the system menu's close is swallowed by the game.
                Post({Handle(), WM_CLOSE, 0, 0});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    Post({Handle(), WM_ACTIVATEAPP, 0, 0});
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    Post({Handle(), WM_ACTIVATEAPP, 1, 0});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int vk = VkFromScancode(e.key.keysym.scancode);
                if (!vk) break;
                bool down = e.type == SDL_KEYDOWN;
                // Auto-repeat still posts WM_KEYDOWN but leaves the key table alone. Otherwise a
                // key held across PlatResetKeys would be marked down and pressed again by its next
                // repeat.
                if (!(down && e.key.repeat)) PlatSetKey(vk, down);
                Post({Handle(), down ? WM_KEYDOWN : WM_KEYUP, (uint64_t)vk, 0});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // The left button reaches the game through the key table only; no message is
                // posted for it.
                if (e.button.button == SDL_BUTTON_LEFT) PlatSetKey(VK_LBUTTON, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            default:
                break;
        }
    }
}

// A press sets both bits, but only from the up state; a release clears just bit 0. A quick tap
// thus goes 0, 3, 2, and the next PlatGetAsyncKeyState still reports the press although the key is
// up again. Codes outside 1 to 255 are ignored.
void SetOne(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    if (down) {
        if (!(gKeys[vk].load() & 1)) gKeys[vk].fetch_or(3);
    } else {
        gKeys[vk].fetch_and(~uint8_t(1));
    }
}

bool Down(int vk) { return gKeys[vk].load() & 1; }

}  // namespace

bool PlatInitVideo() {
    if (gVideo) return true;
    // Without this hint SDL catches SIGINT and SIGTERM and turns them into SDL_QUIT. It must be
    // set before SDL starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    gVideo = true;
    return true;
}

bool PlatVideoActive() { return gVideo; }

// Destroys the SDL window before its subsystem goes. gWindowExists is left as it was, so the
// handle, the queue and the window procedure go on working in memory.
void PlatShutdownVideo() {
    if (!gVideo) return;
    if (gWindow.sdl) SDL_DestroyWindow(gWindow.sdl);
    gWindow.sdl = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    gVideo = false;
}

bool PlatRegisterClass(const char* className, PlatWndProc proc) {
    if (!className || !proc || gClassCount >= kMaxClasses) return false;
    gClasses[gClassCount].name = className;
    gClasses[gClassCount].proc = proc;
    gClassCount++;
    return true;
}

// Position and size are not used. Without video the call still succeeds, with no SDL window behind
// the handle.
PlatWindow PlatCreateWindow(const char* className, const char* title, int x, int y, int w, int h) {
    PlatWndProc proc = nullptr;
    // The loop does not stop at a match, so of two classes with the same name the later one wins.
    for (int i = 0; i < gClassCount; i++)
        if (gClasses[i].name == className) proc = gClasses[i].proc;
    if (!proc || gWindowExists) return 0;
    gWindow.proc = proc;
    if (gVideo) {
        // The game asks for a full-screen pop-up; here it is a resizable window that keeps
        // the 640 x 480 picture scaled to fit.
        gWindow.sdl = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                       480, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        // gWindowExists is still false here, so after a failure the handle stays 0 and creation
        // can be tried again.
        if (!gWindow.sdl) {
            fprintf(stderr, "SDL window: %s\n", SDL_GetError());
            return 0;
        }
        // The presenter's renderer is made with the window: made at the first picture, it would
        // have SDL destroy the window and make it again.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!(driver && strcmp(driver, "dummy") == 0)) SDL_CreateRenderer(gWindow.sdl, -1, 0);
    }
    gWindowExists = true;
    return Handle();
}

void PlatDestroyWindow(PlatWindow window) {
    // With no window Handle() is 0 and a window argument of 0 would match it, hence the second
    // test.
    if (window != Handle() || !gWindowExists) return;
    if (gWindow.sdl) SDL_DestroyWindow(gWindow.sdl);
    gWindow = Window{};
    gWindowExists = false;
    gClassCount = 0;
}

void PlatShowCursor(bool show) {
    if (gVideo) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void* PlatSdlWindow(PlatWindow window) { return window == Handle() ? gWindow.sdl : nullptr; }

bool PlatPeekMessage(PlatMsg* msg) {
    // Pumping and presenting come before the lock: PumpSdl posts under the same mutex, and the
    // hook runs without holding up threads that post.
    PumpSdl();
    if (gPlatPresentHook) gPlatPresentHook();
    std::lock_guard<std::mutex> lock(gQueueMutex);
    if (gQueue.empty()) return false;
    if (msg) *msg = gQueue.front();
    return true;
}

// Blocks until a message arrives and removes it, unlike PlatPeekMessage.
int PlatGetMessage(PlatMsg* msg) {
    PlatMsg m{};
    for (;;) {
        {
            // The lock ends with this inner block, since PumpSdl below takes it again for each
            // event it posts.
            std::lock_guard<std::mutex> lock(gQueueMutex);
            if (!gQueue.empty()) {
                m = gQueue.front();
                gQueue.pop_front();
                break;
            }
        }
        PumpSdl();
        // Sleeps a millisecond per round so that an idle wait does not use a whole processor core;
        // messages from other threads are seen on the next round.
        SDL_Delay(1);
    }
    if (msg) *msg = m;
    return m.message == WM_QUIT ? 0 : 1;
}

// For these keys the virtual-key code equals the ASCII code, so letters arrive as capitals whether
// or not Shift is down. WM_CHAR goes to the back of the queue, behind messages already waiting.
void PlatTranslateMessage(const PlatMsg* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return;
    int vk = (int)msg->wParam;
    char c = 0;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN ||
        vk == VK_BACK || vk == VK_ESCAPE)
        c = (char)vk;
    if (c) Post({msg->window, WM_CHAR, (uint64_t)(unsigned char)c, 0});
}

int64_t PlatDispatchMessage(const PlatMsg* msg) {
    // WM_QUIT is posted with window 0, so it never reaches the window procedure.
    if (!msg || !gWindowExists || msg->window != Handle() || !gWindow.proc) return 0;
    return gWindow.proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void PlatPostMessage(PlatWindow window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Post({window, message, wParam, lParam});
}

// Widened through int64_t to keep the sign: -1 is stored as all ones and casts back to -1.
void PlatPostQuitMessage(int code) { Post({0, WM_QUIT, (uint64_t)(int64_t)code, 0}); }

// Closing takes two steps: the system menu's close only posts WM_CLOSE, and when that comes back
// here the window procedure is called directly with WM_DESTROY. gWindow itself stays until
// PlatDestroyWindow.
int64_t PlatDefWindowProc(PlatWindow window, uint32_t message, uint64_t wParam, int64_t) {
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
    // counts as SC_CLOSE.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        Post({window, WM_CLOSE, 0, 0});
    else if (message == WM_CLOSE) {
        // Destroying the window sends WM_DESTROY to it.
        if (gWindowExists && gWindow.proc) gWindow.proc(window, WM_DESTROY, 0, 0);
    }
    return 0;
}

// Each new window gets the same handle, so messages left over from an earlier window would be
// dispatched to it.
void PlatClearMessages() {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gQueue.clear();
}

int16_t PlatGetAsyncKeyState(int vk) {
    if (vk <= 0 || vk > 255) return 0;
    bool down;
    bool pressed;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        int l = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // The right-hand code is the left-hand one plus 1. The side keys are read without
        // clearing, so asking for VK_SHIFT does not use up the pressed bit of VK_LSHIFT or
        // VK_RSHIFT.
        uint8_t a = gKeys[l].load(), b = gKeys[l + 1].load(), c = gKeys[vk].fetch_and(1);
        down = (a & 1) || (b & 1) || (c & 1);
        pressed = (c & 2) || (a & 2) || (b & 2);
    } else {
        // Reads the old value and clears the pressed bit in one atomic step, so a press arriving
        // from another thread in between is not lost.
        uint8_t k = gKeys[vk].fetch_and(1);
        down = k & 1;
        pressed = k & 2;
    }
    // A new press still held gives 0x8001 and the next ask 0x8000; both are negative as int16_t,
    // so a sign test also means down.
    return (int16_t)((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

void PlatSetKey(int vk, bool down) { SetOne(vk, down); }

bool PlatAnyKeyDown() {
    for (int vk = 1; vk < 256; vk++)
        if (Down(vk)) return true;
    return false;
}

// Clears both bits. A key that is physically held then counts as up until it is released and
// pressed again.
void PlatResetKeys() {
    for (auto& k : gKeys) k.store(0);
}

void PlatMessageBox(const char* text, const char* caption) {
    fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
}
