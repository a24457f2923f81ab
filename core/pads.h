// Controller pads: the raw console-style record, the per-pad state all game code reads, and
// the playback of recorded demo input (".moo").
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/gamestate.h"

// Ticks during which the pad input is held off (the hand, cut-scenes and scripts set it).
extern uint32_t gPlayerControlLock;

constexpr int kPads = 4;
constexpr int kPadButtons = 14;

constexpr uint16_t kPadA = 0x8000, kPadB = 0x4000, kPadZ = 0x2000, kPadStart = 0x1000, kPadL = 0x0020,
                   kPadR = 0x0010, kPadDLeft = 0x0200, kPadDRight = 0x0100, kPadDUp = 0x0800,
                   kPadDDown = 0x0400, kPadCLeft = 0x0002, kPadCRight = 0x0001, kPadCUp = 0x0008,
                   kPadCDown = 0x0004;
// Index of each button in every per-button array.
enum : int {
    kButA, kButB, kButZ, kButStart, kButL, kButR, kButDLeft, kButDRight, kButDUp, kButDDown,
    kButCLeft, kButCRight, kButCUp, kButCDown
};
extern const uint16_t gPadButtonMasks[kPadButtons];

struct ControllerPad {
    uint16_t buttons;
    int8_t stickX;
    int8_t stickY;
};

struct Pad {
    int16_t stickX, stickY;  // -79..79, y up
    float magnitude;
    float angle;  // 0 stick up, pi / 2 right; kept while the stick rests
    float prevAngles[3];
    uint8_t held[kPadButtons];
    uint8_t prevHeld[kPadButtons];
    uint8_t pressed[kPadButtons];
    uint8_t latch[kPadButtons];  // swallows a press until the button is let go
    uint32_t stateTicks[kPadButtons];
    uint32_t lastStateTicks[kPadButtons];
    uint32_t ticksSincePress[kPadButtons];
    uint32_t connected;
    float prevMagnitudes[2];
};

extern ControllerPad gPadInput[kPads];
extern Pad gPads[kPads];
extern int8_t gActivePad;
extern uint8_t gControllerConnected;
extern uint16_t* gDemoBuffer;
extern uint32_t gDemoWords;  // words in gDemoBuffer
extern uint32_t gDemoCursor;

int8_t InitPads();
void ReadPad(int pad);
void UpdatePad(int pad);
bool AnyButtonHeld(int8_t pad);
bool AnyButtonPressed(int8_t pad);
// The active pad: pad 0, or null, while gActivePad names none.
inline Pad& ActivePad() { return gPads[gActivePad >= 0 && gActivePad < kPads ? gActivePad : 0]; }
inline Pad* ActivePadOrNull() { return gActivePad >= 0 && gActivePad < kPads ? &gPads[gActivePad] : nullptr; }
// Reads "data\records\<level name>.moo" into a pool block; null (logged) when missing or bad.
uint16_t* LoadRecording(const char* levelName);
// Checks a record's words; false (logged) when it has no end marker inside its data.
bool CheckRecording(const uint16_t* words, uint32_t count);
// Frees the loaded record and ends playback.
void StopDemo();
