#include "core/keyboard.h"

void ReadControls() {}
