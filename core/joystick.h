#pragma once
#include <cstdint>

extern uint8_t gJoystickPresent;
uint8_t InitJoystick();
void PollJoystick();
