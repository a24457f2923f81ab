// Starting and stopping the timers, building the bar panel, and the developer keys' tick.
#include "core/timers.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/gamestate.h"
#include "platform/plat_clock.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"

// Measures stretches of work against a performance counter, lays the results out as a panel of
// rectangles and texts, and handles the developer keys. InitTimers has to find a counter frequency
// before StartTimer and StopTimer do anything, and both also wait for the panel to be shown. Each
// start/stop pair turns a slot from start readings into differences, which BuildTimerPanel scales
// into bars. DebugKeys switches the panel on and off, and also steps the display scale and feeds
// the typed overlay.
uint32_t gStateChanges = 0;
uint32_t gTriangleCount = 0;
uint64_t gTimerFrequency = 0;
TimerSlot gTimers[MAX_TIMERS];
std::atomic<uint8_t> gTimersShown{0};
TimerPanel gTimerPanel;
double gDisplayScaleSetting = 0.4875;
double gDisplayScale = 1.0;
std::atomic<uint8_t> gSwSmooth{1};
std::atomic<uint8_t> gSwQuality{1};
uint8_t gDebugOverlay = 0;
char gDebugText[kDebugLines][kDebugColumns] = {"BRISKO PC VERSION", " CONSOLE DISPLAY"};
int gDebugLine = 3;
int gDebugColumn = 1;

namespace {
bool gHaveCounter = false;
int gCtrlDelay = 0;

constexpr uint32_t kGrey = 0xFFB2B2B2, kCyan = 0xFF00FFFF, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF,
                   kYellow = 0xFFFFFF00, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kLightBlue = 0xFF8080FF,
                   kDarkBlue = 0xFF000080;
constexpr uint32_t kStackColours[4] = {0xFF004CFF, 0xFFFF0000, 0xFFFFFF00, 0xFF00FFFF};

bool SlotOk(int slot) {
    if (slot >= 0 && slot < MAX_TIMERS) return true;
    DebugPrintf("Timer started with bigger value than MAX_TIMERS");
    return false;
}

}  // namespace

bool TimersActive() { return gHaveCounter && gTimersShown.load(); }

bool InitTimers() {
    gTimerFrequency = PlatCounterFrequency();
    gHaveCounter = gTimerFrequency != 0;
    // Zeroed slots count as unused: the panel's stacked bar and its texts skip a slot whose value
    // is 0.
    memset(gTimers, 0, sizeof gTimers);
    if (gHaveCounter)
        DebugPrintf("High resolution timer found with a resolution of %lu:%lu ticks per second",
                    (unsigned long)(gTimerFrequency >> 32), (unsigned long)(gTimerFrequency & 0xFFFFFFFFu));
    else
        DebugPrintf("No high resolution timer is available");
    return gHaveCounter;
}

void StartTimer(int slot, const char* name) {
    if (!TimersActive() || !SlotOk(slot)) return;
    TimerSlot& t = gTimers[slot];
    snprintf(t.name, sizeof t.name, "%s", name ? name : "");
    t.value = PlatQueryCounter();
    t.stateChanges = gStateChanges;
    t.triangles = gTriangleCount;
}

void StopTimer(int slot) {
    if (!TimersActive() || !SlotOk(slot)) return;
    TimerSlot& t = gTimers[slot];
    // The same fields change meaning here, from start reading to elapsed amount, so a slot needs a
    // fresh StartTimer before each stop.
    t.value = PlatQueryCounter() - t.value;
    t.stateChanges = gStateChanges - t.stateChanges;
    t.triangles = gTriangleCount - t.triangles;
}

// The rectangle and text arrays are sized for exactly the worst case, all 20 slots in use: 65
// rectangles and 65 texts. The helpers append without a bounds check, so drawing one more item
// means enlarging the arrays in TimerPanel.
void BuildTimerPanel(TimerPanel* p, uint64_t frameTime, uint64_t panelTime) {
    p->rectCount = p->textCount = 0;
    // A frequency of 1 stands in for a missing counter, so the divisions below never divide by
    // zero.
    const uint64_t freq = gTimerFrequency ? gTimerFrequency : 1;
    // One second spans 6000 pixels: at 10,000,000 counts a second, 50,000 counts (5 ms) give a bar
    // 30 pixels long.
    auto length = [freq](uint64_t count) { return (float)((double)count * 6000.0 / (double)freq); };
    auto rect = [p](float l, float t, float r, float b, uint32_t top, uint32_t bottom) {
        p->rects[p->rectCount++] = {l, t, r, b, top, bottom};
    };
    auto text = [p](float x, float y, float sx, float sy, uint32_t colour, const char* fmt, auto... args) {
        PanelText& t = p->texts[p->textCount++];
        t = {x, y, sx, sy, colour, {}};
        snprintf(t.text, sizeof t.text, fmt, args...);
    };
    for (float x : {97.0f, 197.0f, 297.0f, 397.0f}) rect(x, 50, x + 2, 413, kGrey, kGrey);
    for (int s = 0; s < MAX_TIMERS; s++) {
        float len = length(gTimers[s].value);
        rect(100, 52.0f + 18 * s, 100 + len, 65.0f + 18 * s, kLightBlue, kDarkBlue);
        rect(100 + len, 52.0f + 18 * s, 102 + len, 65.0f + 18 * s, kCyan, kCyan);
    }
    float x = 101;
    int used = 0;
    uint32_t changes = 0, triangles = 0;
    for (int s = 0; s < MAX_TIMERS; s++) {
        const TimerSlot& t = gTimers[s];
        if (!t.value) continue;
        float len = length(t.value);
        // Colours go by order among the used slots, not by slot number, so neighbours in the stack
        // always differ.
        uint32_t c = kStackColours[used++ % 4];
        rect(x, 430, x + len, 443, c, c);
        x += len;
        changes += t.stateChanges;
        triangles += t.triangles;
    }
    float stacked = x - 101;
    rect(101, 448, 101 + length(panelTime), 461, kMagenta, kMagenta);
    for (int s = 0; s < MAX_TIMERS; s++) {
        const TimerSlot& t = gTimers[s];
        if (!t.value) continue;
        text(5, 54.0f + 18 * s, 0.9f, 0.5f, kWhite, "%12.12s", t.name);
        text(5, 64.0f + 18 * s, 0.9f, 0.5f, kYellow, "%05lu", (unsigned long)t.stateChanges);
        text(50, 64.0f + 18 * s, 0.9f, 0.5f, kRed, "%05lu", (unsigned long)t.triangles);
    }
    text(570, 10, 1.0f, 1.0f, kYellow, "%02lu FPS", (unsigned long)(frameTime ? freq / frameTime : 0));
    // Padding to twelve characters leaves blanks in front of the word, where the two-digit count
    // is drawn at the same position.
    text(5, 432, 0.9f, 0.5f, kGreen, "%12s", "FRAME");
    // 100 pixels are one sixtieth of a second.
    unsigned long sixtieths = (unsigned long)((stacked + 99.0f) / 100.0f);
    text(5, 432, 0.9f, 0.5f, kGreen, "%02lu", sixtieths);
    text(5, 442, 0.9f, 0.5f, kYellow, "%05lu", (unsigned long)changes);
    text(50, 442, 0.9f, 0.5f, kRed, "%05lu", (unsigned long)triangles);
}

namespace {
// Following the Win32 GetAsyncKeyState convention, the low bit reports a press since the last
// query and the top bit a key held now.
bool Pressed(int vk) { return (PlatGetAsyncKeyState(vk) & 1) != 0; }
bool Down(int vk) { return (PlatGetAsyncKeyState(vk) & 0x8000) != 0; }

void StepDisplayScale() {
    double& s = gDisplayScaleSetting;
    // Steps are finer below one half. The step is fixed before either key is looked at.
    double step = s < 0.5 ? 0.0125 : 0.025;
    if (gFKeyHeld[8] && s < 1.0 - step) {
        s += step;
        static constexpr double kSteps[17] = {0.55,  0.575, 0.6,  0.625, 0.65,  0.675, 0.7,  0.725, 0.75,
                                              0.775, 0.8,   0.825, 0.85, 0.875, 0.9,   0.925, 0.95};
        // Snaps a value within 0.001 of a table entry to that entry, so that repeated additions
        // don't build up rounding error.
        for (int i = 0; i <= 16; i++)
            if (s > 0.549 + 0.025 * i && s <= 0.551 + 0.025 * i) s = kSteps[i];
        // One half itself is never kept: going up, 0.4875 becomes 0.5 and then 0.55, while going
        // down 0.525 lands on 0.4875.
        if (s > 0.499 && s < 0.501) s = 0.55;
    }
    if (gFKeyHeld[7] && s > 0.1) {
        s -= step;
        if (s > 0.499 && s < 0.501) s = 0.4875;
    }
}

void TypeIntoOverlay() {
    char* line = gDebugText[gDebugLine];
    auto append = [line](char c) {
        // The line keeps its terminator; a full line takes no more.
        if (gDebugColumn >= kDebugColumns - 1) return;
        line[gDebugColumn++] = c;
        line[gDebugColumn] = 0;
    };
    // Virtual key codes of letters and digits equal their ASCII codes, so the code is appended as
    // the character, always in upper case.
    for (int vk = 'A'; vk <= 'Z'; vk++)
        if (Pressed(vk)) append((char)vk);
    for (int vk = '0'; vk <= '9'; vk++)
        if (Pressed(vk)) append((char)vk);
    if (Pressed(VK_SPACE)) append(' ');
    // Stops at column 1, so the prompt column can't be erased.
    if (Pressed(VK_BACK) && gDebugColumn >= 2) line[--gDebugColumn] = 0;
    if (Pressed(VK_RETURN)) {
        line[0] = ')';
        // On the last line Return stays there and only resets the column; the next character typed
        // then cuts off the old text.
        if (gDebugLine < kDebugLines - 1) gDebugLine++;
        gDebugColumn = 1;
    }
}
}  // namespace

void DebugKeys() {
    StepDisplayScale();
    if (gFKeyPressed[6]) gSwSmooth = !gSwSmooth.load();
    if (gFKeyPressed[5]) gSwQuality = !gSwQuality.load();
    // Outside levels the picture runs at full size; the chosen setting is left untouched.
    if (gGameState == GS_MENU || gGameState == GS_LEVEL_SELECT || gGameState == GS_TITLE || gGameState == GS_ERROR)
        gDisplayScale = 1.0;

    // Down reports a held key on every call, so after a toggle the next five calls ignore the Ctrl
    // keys. Keeping them held toggles again on the sixth.
    if (gCtrlDelay > 0) {
        gCtrlDelay--;
    } else if (Down(VK_CONTROL)) {
        if (Down('T')) {
            gTimersShown = !gTimersShown.load();
            gCtrlDelay = 5;
        } else if (Down('D')) {
            gDebugOverlay = !gDebugOverlay;
            gCtrlDelay = 5;
        }
    }
    if (gDebugOverlay) TypeIntoOverlay();
}
