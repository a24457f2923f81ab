// Pad 0 from the keyboard and the joystick through twelve key bindings, and the edges of the
// fixed keys (F1..F12, Delete, Enter, Escape) the front end and the developer keys use.
#pragma once
#include <cstdint>

constexpr int kKeyBindings = 12;
// Binding order.
enum : int {
    kBindStickLeft, kBindStickRight, kBindStickUp, kBindStickDown, kBindA, kBindB, kBindR, kBindZ,
    kBindCUp, kBindCDown, kBindCLeft, kBindCRight
};

struct KeyBinding {
    char name[16];
    uint8_t isJoystick;  // 1: a joystick button 0..31; 0: a virtual key
    uint8_t key;
};

extern KeyBinding gKeyBindings[kKeyBindings];

extern uint8_t gFKeyHeld[13];     // by function-key number 1..12
extern uint8_t gFKeyPressed[13];
extern uint8_t gKeyDeleteHeld;
extern uint8_t gKeyDeletePressed;
extern uint8_t gKeyEnterHeld;
extern uint8_t gKeyEnterPressed;
extern uint8_t gEnterLock;  // set by the front end once it acted on Enter
extern uint8_t gKeyEscapeHeld;
extern uint8_t gKeyEscapePressed;

int32_t StickX();
int32_t StickY();
bool ButtonDown(int pad, uint16_t mask);
bool AnyKeyDown();
void ReadControls();
