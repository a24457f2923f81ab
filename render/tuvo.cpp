#include "render/tuvo.h"

void TUVO_Init() {}
