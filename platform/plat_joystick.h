// Joystick 0 as the multimedia joystick call sees it, over SDL joystick 0: axes 0..65535,
// a 32-bit button word, the same result codes.
#pragma once
#include <cstdint>

constexpr uint32_t JOYERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_NODRIVER = 6;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;
constexpr uint32_t JOYERR_PARMS = 165;
constexpr uint32_t JOYERR_NOCANDO = 166;
constexpr uint32_t JOYERR_UNPLUGGED = 167;

constexpr uint32_t JOY_RETURNX = 0x01;
constexpr uint32_t JOY_RETURNY = 0x02;
constexpr uint32_t JOY_RETURNBUTTONS = 0x80;
constexpr uint32_t JOY_RETURNALL = 0xFF;

struct JoyInfoEx {
    uint32_t size;  // 52
    uint32_t flags;
    uint32_t xPos, yPos, zPos, rPos, uPos, vPos;
    uint32_t buttons;
    uint32_t buttonNumber;
    uint32_t pov;
    uint32_t reserved1, reserved2;
};
static_assert(sizeof(JoyInfoEx) == 52);

uint32_t PlatJoyGetPosEx(uint32_t id, JoyInfoEx* info);

// Tests answer in place of SDL (null restores SDL).
using PlatJoyHook = uint32_t (*)(uint32_t id, JoyInfoEx* info);
void PlatSetJoystickHook(PlatJoyHook hook);
