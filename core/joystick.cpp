#include "core/joystick.h"

uint8_t gJoystickPresent = 0;
uint8_t InitJoystick() { return 0; }
void PollJoystick() {}
