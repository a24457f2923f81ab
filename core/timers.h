// Profiling timers read from the performance counter and drawn as a bar panel (Ctrl+T), and
// the developer keys: the software display scale (F7, F8), the software renderer's options
// (F5, F6), the typed note overlay (Ctrl+D) and the in-level developer step.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int MAX_TIMERS = 20;
constexpr int kTimerClear = 4;         // around the buffer clear of the flip
constexpr int kTimerDrawGraphics = 6;  // one drawn frame
constexpr int kDebugLines = 20;
constexpr int kDebugColumns = 100;

struct TimerSlot {
    char name[128];
    uint64_t value;  // the start reading while running, the elapsed count once stopped
    uint32_t stateChanges;
    uint32_t triangles;
};

// The panel as drawn: flat or shaded rectangles in screen pixels and FixedSys texts.
struct PanelRect {
    float left, top, right, bottom;
    uint32_t colourTop, colourBottom;
};
struct PanelText {
    float x, y, scaleX, scaleY;
    uint32_t colour;
    char text[32];
};
struct TimerPanel {
    PanelRect rects[4 + 2 * MAX_TIMERS + MAX_TIMERS + 1];
    int rectCount;
    PanelText texts[3 * MAX_TIMERS + 5];
    int textCount;
};

// The device counts these for the panel; both restart at each flip.
extern uint32_t gStateChanges;   // render-state calls since the last flip
extern uint32_t gTriangleCount;  // triangles since the last flip
extern uint64_t gTimerFrequency;  // counter units a second; 0 without a high-resolution timer
extern TimerSlot gTimers[MAX_TIMERS];
extern std::atomic<uint8_t> gTimersShown;  // Ctrl+T
extern TimerPanel gTimerPanel;             // the panel last built

extern double gDisplayScaleSetting;  // the software picture's size in levels
extern double gDisplayScale;         // the size in force; 1.0 outside levels
// Set by the developer keys, read by the software renderer on the render thread.
extern std::atomic<uint8_t> gSwSmooth;   // F6: the presented picture is smoothed
extern std::atomic<uint8_t> gSwQuality;  // F5: opaque triangles take the curved filler
extern uint8_t gDebugOverlay;  // Ctrl+D
extern char gDebugText[kDebugLines][kDebugColumns];
extern int gDebugLine;
extern int gDebugColumn;

bool InitTimers();
void StartTimer(int slot, const char* name);
void StopTimer(int slot);
// The counter exists and Ctrl+T has the panel shown.
bool TimersActive();
// Lays the panel out from the slots and the frame time (counter units).
void BuildTimerPanel(TimerPanel* panel, uint64_t frameTime, uint64_t panelTime);
void DebugKeys();
