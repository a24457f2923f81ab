// Joystick 0: found and centred on the first tick, read once a tick.
#pragma once
#include <cstdint>

#include "platform/plat_joystick.h"

extern JoyInfoEx gJoyInfo;
extern float gJoyCentreX;
extern float gJoyCentreY;
extern uint8_t gJoystickPresent;

uint8_t InitJoystick();
void PollJoystick();
